#pragma once
// The projection of the HOLO and DIVE window: the map at true scale around the viewport centre,
// seen straight down through the board window.

#include "Interaction/Command/IViewProjection.h"
#include "View/ViewFrame.h"

#include <memory>

namespace Duskvane::Interaction
{

class WindowProjection final : public IViewProjection
{
public:
    // Raises ArgumentNullError naming "layout" without a layout, and ArgumentOutOfRangeError
    // naming "mapWidthMm" with "logical map size must be positive" when either size is not
    // above 0. Without a frame the default frame is used.
    WindowProjection(std::shared_ptr<BoardLayout> layout, int32_t mapWidthMm, int32_t mapDepthMm);
    WindowProjection(std::shared_ptr<BoardLayout> layout, int32_t mapWidthMm, int32_t mapDepthMm,
                     const View::ViewFrame& frame);

    // The default frame with the whole board as its window (an empty window without a layout)
    // and the centre at the map's middle.
    static View::ViewFrame DefaultFrame(const BoardLayout* layout, int32_t mapWidthMm, int32_t mapDepthMm) noexcept;

    // Copies the frame unchanged.
    void SetFrame(const View::ViewFrame& frame) noexcept { _frame = frame; }
    const View::ViewFrame& Frame() const noexcept { return _frame; }
    // 0 <= X <= width and 0 <= Z <= depth, bounds included.
    bool OnMap(const LogicalPoint& p) const noexcept;

    // --- IViewProjection --------------------------------------------------------------------
    // True when the point lies in the window and over the map.
    bool TryTableToSim(const TablePoint& point, LogicalPoint& logical) const override;
    // The height is not used: the window is seen straight down.
    TablePoint SimToTable(const LogicalPoint& logical, double anchorHeight) const override;
    void TableToSimMeters(double u, double v, double& xM, double& zM) const override;
    double MetersPerLogicalMeterU() const override;
    double MetersPerLogicalMeterV() const override;
    const std::shared_ptr<BoardLayout>& Layout() const override { return _layout; }
    int32_t MapWidthMm() const override { return _mapWidthMm; }
    int32_t MapDepthMm() const override { return _mapDepthMm; }
    // In the window, bounds included.
    bool ContainsTable(const TablePoint& point) const override;
    // On the map and inside the window.
    bool IsVisible(const LogicalPoint& logical) const override;

private:
    View::ViewFrame _frame;
    std::shared_ptr<BoardLayout> _layout;
    int32_t _mapWidthMm;
    int32_t _mapDepthMm;
};

} // namespace Duskvane::Interaction

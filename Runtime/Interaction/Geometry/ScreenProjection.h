#pragma once
// The projection of the SCREEN picture: the map flattened and oblique in the board window.
// Table points go back to the map by marching the view ray over the terrain; map points reach
// the table through the flattening, always fully flat whatever the frame's rise.

#include "Interaction/Command/IViewProjection.h"
#include "View/ViewFrame.h"
#include "View/ViewMat4.h"

#include <memory>

namespace Duskvane::View
{
class IHeightField;
}

namespace Duskvane::Interaction
{

class ScreenProjection final : public IViewProjection
{
public:
    // Raises ArgumentNullError naming "layout" without a layout, and ArgumentOutOfRangeError
    // naming "mapWidthMm" with "logical map size must be positive" when either size is not
    // above 0. A spacing that is not positive and finite reads 0.25; the field may be absent.
    // Without a frame the window projection's default frame is used.
    ScreenProjection(std::shared_ptr<BoardLayout> layout, int32_t mapWidthMm, int32_t mapDepthMm,
                     const View::IHeightField* field, double sampleSpacingL);
    ScreenProjection(std::shared_ptr<BoardLayout> layout, int32_t mapWidthMm, int32_t mapDepthMm,
                     const View::IHeightField* field, double sampleSpacingL, const View::ViewFrame& frame);

    // Copies the frame with Rise and Dive at 0 and recomputes the flattening.
    void SetFrame(const View::ViewFrame& frame) noexcept;
    const View::ViewFrame& Frame() const noexcept { return _frame; }
    const View::ViewMat4& Flatten() const noexcept { return _flatten; }
    const View::IHeightField* Field() const noexcept { return _field; }
    double SampleSpacingL() const noexcept { return _sampleSpacingL; }
    // 0 <= X <= width and 0 <= Z <= depth, bounds included.
    bool OnMap(const LogicalPoint& p) const noexcept;

    // --- IViewProjection --------------------------------------------------------------------
    // True only when the inverse found the ground, the point lies in the window and on the map.
    bool TryTableToSim(const TablePoint& point, LogicalPoint& logical) const override;
    // The map point at anchorHeight above its terrain, drawn fully flattened.
    TablePoint SimToTable(const LogicalPoint& logical, double anchorHeight) const override;
    // The inverse's hit; where it fails, the flat window mapping.
    void TableToSimMeters(double u, double v, double& xM, double& zM) const override;
    double MetersPerLogicalMeterU() const override;
    double MetersPerLogicalMeterV() const override;
    const std::shared_ptr<BoardLayout>& Layout() const override { return _layout; }
    int32_t MapWidthMm() const override { return _mapWidthMm; }
    int32_t MapDepthMm() const override { return _mapDepthMm; }
    // In the window, bounds included.
    bool ContainsTable(const TablePoint& point) const override;
    // On the map and drawn inside the window.
    bool IsVisible(const LogicalPoint& logical) const override;

private:
    View::ViewFrame _frame;       // the current frame, Rise and Dive forced to 0
    View::ViewMat4 _flatten;      // the flattening of that frame
    std::shared_ptr<BoardLayout> _layout;
    int32_t _mapWidthMm;
    int32_t _mapDepthMm;
    const View::IHeightField* _field; // may be absent
    double _sampleSpacingL;       // logical metres between height samples of the inverse
};

} // namespace Duskvane::Interaction

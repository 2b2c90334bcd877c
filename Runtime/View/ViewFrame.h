#pragma once
// How the logical map is laid into the board window for one view state: the SCREEN picture's
// angle and relief, the scene's board heights, zoom, window, rise and dive, and the viewport
// centre. A plain value rebuilt every frame. Fields keep whatever was stored; every operation
// reads them through safe rules (a non-finite window bound, centre or height reads 0, a bad
// zoom or base scale its default, an angle outside (0, 90] reads 55) and never writes the
// corrected value back.
//
// Spaces: logical metres (map x, z and heights), model metres (logical x KBase, the world
// root's space) and board metres (the board root on the table, model x Zeta plus an offset).

#include "View/ViewMat4.h"
#include "View/ViewVec3.h"

#include <array>
#include <cstdint>

namespace Duskvane::View
{

class IHeightField;
class MapViewport;

struct ViewFrame
{
    static constexpr double DefaultThetaDeg = 55.0;
    static constexpr double DefaultL0Mm = 1.0;
    static constexpr double DefaultLrMm = 4.0;
    static constexpr double DefaultZeta = 1.44;
    static constexpr double DefaultKBase = 0.025;

    double ThetaDeg = DefaultThetaDeg; // angle of the SCREEN view's oblique picture, degrees
    double L0Mm = DefaultL0Mm;         // lift of the SCREEN picture's lowest point, mm
    double LrMm = DefaultLrMm;         // height range of the SCREEN picture's relief, mm
    double Y0 = 0.0;                   // board height of the plain, m
    double YMin = 0.0;                 // lowest board height of the scene, m
    double YMax = 0.0;                 // highest board height of the scene, m
    double Zeta = DefaultZeta;         // board metres per model metre
    double KBase = DefaultKBase;       // model metres per logical metre
    double WindowMinX = 0.0;           // the window, board metres
    double WindowMinZ = 0.0;
    double WindowMaxX = 0.0;
    double WindowMaxZ = 0.0;
    double Rise = 1.0;                 // SCREEN-to-HOLO progress, 0..1
    double Dive = 0.0;                 // HOLO-to-DIVE progress, 0..1
    double CentreX = 0.0;              // viewport centre, logical metres
    double CentreZ = 0.0;
    double YOffset = 0.0;              // board height of logical height 0, m
    double WaveWidth = 0.35;           // rise-wave width as a share of the window depth

    static ViewFrame CreateDefault() noexcept { return ViewFrame(); }

    // Field by field under NaN-equals-NaN and +0-equals--0, as a value record compares; the
    // hash agrees with it.
    bool Equals(const ViewFrame& other) const noexcept;
    int32_t GetHashCode() const noexcept;

    // --- Safe readings ----------------------------------------------------------------------
    double SafeThetaDeg() const noexcept;
    // 0 at 90 degrees, else 1 / tan(angle).
    double Cot() const noexcept;
    double SinTheta() const noexcept;
    // Exactly 0 at 90 degrees.
    double CosTheta() const noexcept;
    // (0, -sin, cos): the direction along which the SCREEN picture is viewed.
    ViewVec3 VcDirection() const noexcept;
    // Safe Zeta x safe KBase.
    double BoardPerLogical() const noexcept;
    double WindowCentreX() const noexcept;
    double WindowCentreZ() const noexcept;
    // How far along +z the highest point is pushed in the SCREEN picture, at least 0.
    double BoundsMargin() const noexcept;
    double SafeZeta() const noexcept;
    double SafeKBase() const noexcept;

    // --- Transforms -------------------------------------------------------------------------
    ViewVec3 LogicalToBoard(double xL, double heightL, double zL) const noexcept;
    ViewVec3 ModelToBoard(const ViewVec3& modelPoint) const noexcept;
    ViewVec3 BoardToLogical(const ViewVec3& board) const noexcept;
    // The matrix of ModelToBoard.
    ViewMat4 WorldMatrix() const noexcept;
    // Depth of a board point along the viewing direction; smaller is nearer the eye.
    double VcDepth(const ViewVec3& boardTrue) const noexcept;
    // Within the window grown about its centre (growth read as 1 unless positive and finite),
    // bounds included, height ignored.
    bool InWindow(const ViewVec3& board, double growth) const noexcept;

    // --- Placing a point as the view shows it -----------------------------------------------
    // The rise wave's value at a board depth.
    double WaveS(double boardZ) const noexcept;
    // The true board point blended toward its flattened picture by the wave at pivotBoardZ.
    ViewVec3 ForwardBoardFromBoard(const ViewMat4& flatten, const ViewVec3& boardTrue, double pivotBoardZ) const noexcept;
    ViewVec3 ForwardBoard(const ViewVec3& modelPoint) const noexcept;
    ViewVec3 ForwardBoard(const ViewMat4& flatten, const ViewVec3& modelPoint) const noexcept;
    // The wave taken at the pivot's board depth, so a whole piece rises with its pivot.
    ViewVec3 ForwardBoard(const ViewVec3& modelPoint, const ViewVec3& modelPivot) const noexcept;
    ViewVec3 ForwardBoard(const ViewMat4& flatten, const ViewVec3& modelPoint, const ViewVec3& modelPivot) const noexcept;

    // --- Building a frame -------------------------------------------------------------------
    // The defaults, with the viewport's zoom, centre and window (0, 0)-(width, depth) when one
    // is given, the given board offset (0 when not finite), then SetHeights and SetLambda.
    static ViewFrame FromViewport(const MapViewport* viewport, double lambda, double yOffset, double plainHeightL,
                                  double minHeightL, double maxHeightL, double tallestModelM) noexcept;
    // The same with the lowest and highest heights of the field (both the plain without one).
    static ViewFrame FromViewport(const MapViewport* viewport, double lambda, double yOffset,
                                  const IHeightField* field, double plainHeightL, double tallestModelM);
    // Board heights of the plain and of the scene's bottom and top; the tallest piece is in
    // model metres and counts only when positive and finite.
    void SetHeights(double plainHeightL, double minHeightL, double maxHeightL, double tallestModelM) noexcept;
    // Rise and Dive from a view lambda (0 SCREEN, 1 HOLO, 2 DIVE); NaN counts as 0.
    void SetLambda(double lambda) noexcept;
    // The board offset that lays the lowest terrain on the table top; +0 for a zero result.
    static double GroundedYOffset(double zeta, double minHeightL) noexcept;

private:
    std::array<double, 18> Fields() const noexcept;
};

} // namespace Duskvane::View

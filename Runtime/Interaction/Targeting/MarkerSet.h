#pragma once
// One touch target for every entity of the running battle, rebuilt once per frame from the
// simulation view and the projection of the current view, and the picks under a fingertip.
// Over the SCREEN picture the targets are image targets: anchored above the terrain, with
// structures as the bounds of their projected footprint box, and the nearest to the eye wins;
// a unit drawn behind a nearer structure cannot be picked through it. The arrays are reused, so
// rebuilding and picking allocate nothing once the battle's size is reached.

#include "Interaction/Command/IViewProjection.h"
#include "Interaction/Geometry/BoardMapping.h"
#include "Interaction/Targeting/CommandTarget.h"
#include "Interaction/Targeting/TargetPick.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Duskvane
{
class ISimulationView;
struct EntityView;
} // namespace Duskvane

namespace Duskvane::View
{
class IHeightField;
}

namespace Duskvane::Interaction
{

class BoardMappingProjection;
class ScreenProjection;

class MarkerSet
{
public:
    static constexpr double DefaultUnitRadiusM = 0.016;
    static constexpr double DefaultStructureMarginM = 0.008;
    static constexpr int32_t MaxCandidates = 4;

    MarkerSet(double unitRadiusM = DefaultUnitRadiusM, double structureMarginM = DefaultStructureMarginM);
    ~MarkerSet();

    double UnitRadiusM = DefaultUnitRadiusM;
    double ImageUnitRadiusM = DefaultUnitRadiusM;
    double StructureMarginM = DefaultStructureMarginM;

    int32_t Count() const noexcept { return _count; }
    bool ImageTargets() const noexcept { return _imageTargets; }

    // Raise argument-null errors naming "sim", "projection" or "mapping".
    void Rebuild(const ISimulationView* sim, const IViewProjection* projection);
    void Rebuild(const ISimulationView* sim, const std::shared_ptr<const BoardMapping>& mapping);

    TargetPick Pick(const TablePoint& p, TargetFilter accept) const noexcept;
    // Raises an argument-out-of-range error naming "index" outside 0 .. Count - 1.
    const CommandTarget& Get(int32_t index) const;
    bool TryGet(int32_t entityId, CommandTarget& target) const noexcept;
    bool HiddenAt(int32_t index, const TablePoint& p) const noexcept;

    static void RadiusToLogical(const BoardMapping* mapping, double radiusM, double& xMm, double& zMm);
    static void RadiusToLogical(const IViewProjection* projection, double radiusM, double& xMm, double& zMm);
    // The terrain height, 0 without a field or for a height that is not finite.
    static double GroundAt(const View::IHeightField* field, double x, double z);
    // (d, id) before (d', id') when d < d', or d == d' and id < id'.
    static bool Before(double distance, int32_t id, double otherDistance, int32_t otherId) noexcept;

private:
    CommandTarget FlatTarget(const IViewProjection& projection, const EntityView& e, int32_t cellMm, double xMm,
                             double zMm) const;
    CommandTarget ImageTarget(const ScreenProjection& projection, const EntityView& e, int32_t cellMm, double xMm,
                              double zMm) const;

    std::vector<CommandTarget> _targets;
    int32_t _count = 0;
    bool _imageTargets = false;
    mutable std::array<int32_t, MaxCandidates> _bestIndex{};
    mutable std::array<double, MaxCandidates> _bestDistance{};
    std::unique_ptr<BoardMappingProjection> _mappingAdapter;
};

} // namespace Duskvane::Interaction

#pragma once
// Recycles the entity visuals: separate free stacks for units and structures, created up front
// (prewarm) so that a battle normally creates no scene objects, and a popped visual bound to the
// look of its entity's type and side. The pool owns the visual records; their scene objects live
// under the miniature root, whose teardown is the presenter's.

#include "Contracts/Enums.h"
#include "Presentation/EntityVisual.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Duskvane
{
class Ruleset;
}

namespace Duskvane::Presentation
{

class EntityVisualPool
{
public:
    static constexpr int32_t UnitCapacity = 24;
    static constexpr int32_t StructureCapacity = 8;
    static constexpr int32_t UnitWreckCapacity = 16;
    static constexpr int32_t StructureWreckCapacity = 8;
    static const std::vector<Platform::Material*> NoMaterials;

    // The look index of a type and side: type x 2 + 1 for a side other than the player.
    static constexpr int32_t MeshIndex(EntityType type, Side side) noexcept
    {
        return static_cast<int32_t>(type) * 2 + (side != Side::Player ? 1 : 0);
    }
    static void CapacityFor(const Ruleset* rules, bool wrecks, int32_t& units, int32_t& structures);

    // The looks are the presenter's array, shared, not copied.
    EntityVisualPool(Platform::SceneNode* parent, std::span<const MiniatureLook> looksByTypeAndSide,
                     Platform::Material* material);

    void Prewarm(int32_t units, int32_t structures, bool unitTurrets = false, bool structureTurrets = false);
    // Takes a new visual into the pool onto its stack and counts it.
    void Push(std::unique_ptr<EntityVisual> visual);
    int32_t PrewarmFigures(FigureLook* figure);
    // A bound, active visual for the entity.
    EntityVisual* Acquire(int32_t entityId, EntityType type, Side side);
    void Release(EntityVisual* visual);

    int32_t FreeUnits() const noexcept { return static_cast<int32_t>(_units.size()); }
    int32_t FreeStructures() const noexcept { return static_cast<int32_t>(_structures.size()); }
    int32_t CreatedCount() const noexcept { return _createdCount; }

private:
    EntityVisual* Create(bool unit);

    std::vector<EntityVisual*> _units;
    std::vector<EntityVisual*> _structures;
    Platform::SceneNode* _parent;
    std::span<const MiniatureLook> _looks;
    Platform::Material* _material;
    std::vector<std::unique_ptr<EntityVisual>> _owned;
    int32_t _createdCount = 0;
};

} // namespace Duskvane::Presentation

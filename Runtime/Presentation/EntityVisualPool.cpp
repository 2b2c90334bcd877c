/*
 * Hands out visuals from two free stacks and takes them back, creating one only when the matching
 * stack is empty. The stacks hold plain pointers, while _owned keeps every record alive whether
 * free or in use. Prewarm fills the stacks ahead of time, Acquire pops and binds, and Release
 * hides and pushes back.
 */
#include "Presentation/EntityVisualPool.h"

#include "Contracts/Balance.h"
#include "Contracts/Ruleset.h"
#include "Platform/Scene/SceneNode.h"

#include <algorithm>

namespace Duskvane::Presentation
{

const std::vector<Platform::Material*> EntityVisualPool::NoMaterials;

// The caps are per side, so they are doubled, and the constants act as a minimum. A unit cap of 20
// gives max(24, 40) = 40, or 56 with wrecks.
void EntityVisualPool::CapacityFor(const Ruleset* rules, bool wrecks, int32_t& units, int32_t& structures)
{
    units = UnitCapacity;
    structures = StructureCapacity;
    if (rules != nullptr)
    {
        units = std::max(UnitCapacity, 2 * rules->UnitCapPerSide());
        structures = std::max(StructureCapacity, 2 * rules->StructureCapPerSide());
    }
    if (wrecks)
    {
        units += UnitWreckCapacity;
        structures += StructureWreckCapacity;
    }
}

EntityVisualPool::EntityVisualPool(Platform::SceneNode* parent, std::span<const MiniatureLook> looksByTypeAndSide,
                                   Platform::Material* material)
    : _parent(parent), _looks(looksByTypeAndSide), _material(material)
{
    _units.reserve(UnitCapacity);
    _structures.reserve(StructureCapacity);
}

// The new visual is on no free stack yet; the caller pushes it or hands it out. Its address stays
// valid when _owned grows, because the vector holds pointers.
EntityVisual* EntityVisualPool::Create(bool unit)
{
    _owned.push_back(std::make_unique<EntityVisual>(unit, _parent, _material));
    ++_createdCount;
    return _owned.back().get();
}

void EntityVisualPool::Prewarm(int32_t units, int32_t structures, bool unitTurrets, bool structureTurrets)
{
    // Negative counts are raised to 0 first, since the cast to an unsigned size would make them
    // huge.
    _units.reserve(static_cast<std::size_t>(std::max(units, 0)));
    _structures.reserve(static_cast<std::size_t>(std::max(structures, 0)));
    _owned.reserve(_owned.size() + static_cast<std::size_t>(std::max(units, 0) + std::max(structures, 0)));
    // The count is a target for free visuals, not a number to add: asking for 24 with 10 free
    // creates 14.
    while (FreeUnits() < units)
    {
        _units.push_back(Create(true));
    }
    while (FreeStructures() < structures)
    {
        _structures.push_back(Create(false));
    }
    if (unitTurrets)
    {
        for (EntityVisual* visual : _units)
        {
            visual->PrewarmTurret();
        }
    }
    if (structureTurrets)
    {
        for (EntityVisual* visual : _structures)
        {
            visual->PrewarmTurret();
        }
    }
}

void EntityVisualPool::Push(std::unique_ptr<EntityVisual> visual)
{
    if (visual == nullptr)
    {
        return;
    }
    EntityVisual* raw = visual.get();
    _owned.push_back(std::move(visual));
    ++_createdCount;
    (raw->PooledAsUnit ? _units : _structures).push_back(raw);
}

// Reaches only the free units, and counts those that already had a figure as well as the new ones.
int32_t EntityVisualPool::PrewarmFigures(FigureLook* figure)
{
    if (figure == nullptr)
    {
        return 0;
    }
    int32_t spawned = 0;
    for (EntityVisual* visual : _units)
    {
        spawned += visual->PrewarmFigure(figure) ? 1 : 0;
    }
    return spawned;
}

EntityVisual* EntityVisualPool::Acquire(int32_t entityId, EntityType type, Side side)
{
    const bool unit = Balance::IsUnit(type);
    std::vector<EntityVisual*>& stack = unit ? _units : _structures;
    EntityVisual* visual = nullptr;
    if (!stack.empty())
    {
        visual = stack.back();
        stack.pop_back();
    }
    else
    {
        visual = Create(unit);
    }
    // Activated before Bind, so a figure spawned while binding gets an active parent.
    if (visual->SceneObject != nullptr)
    {
        visual->SceneObject->SetActive(true);
    }
    // A type with value 3 on the opposing side has index 7. An index outside the looks binds no
    // mesh and no materials, so the visual carries the entity's state but draws nothing.
    const int32_t index = MeshIndex(type, side);
    if (index >= 0 && static_cast<std::size_t>(index) < _looks.size())
    {
        visual->Bind(entityId, type, side, _looks[static_cast<std::size_t>(index)]);
    }
    else
    {
        visual->Bind(entityId, type, side, nullptr, NoMaterials);
    }
    return visual;
}

// Release each acquired visual once; a second release would put it on the stack twice and let two
// entities share it. PooledAsUnit picks the stack, not the bound type.
void EntityVisualPool::Release(EntityVisual* visual)
{
    if (visual == nullptr)
    {
        return;
    }
    visual->ResetParts();
    if (visual->SceneObject != nullptr)
    {
        visual->SceneObject->SetActive(false);
    }
    visual->Selected = false;
    visual->Candidate = false;
    visual->EntityId = 0;
    (visual->PooledAsUnit ? _units : _structures).push_back(visual);
}

} // namespace Duskvane::Presentation

/*
 * Keeps two parallel vectors, where index i pairs a watched base material with the owned clone
 * that has the clip keyword on. ClipOf looks up or creates a pair and drops pairs whose base has
 * died, while InteriorOf goes the opposite way. Clones do not follow later edits to their base
 * until SyncAll runs.
 */
#include "Presentation/View/ViewClipMaterials.h"

#include "Presentation/RenderSetup.h"

namespace Duskvane::Presentation
{

ViewClipMaterials::ViewClipMaterials()
{
    _bases.reserve(8);
    _clones.reserve(8);
}

ViewClipMaterials::~ViewClipMaterials()
{
    Destroy();
}

Platform::Material* ViewClipMaterials::ClipOf(Platform::Material* base)
{
    if (base == nullptr)
    {
        return nullptr;
    }
    for (size_t i = 0; i < _bases.size(); ++i)
    {
        // A dead base reads as null here and so cannot match the non-null argument, even at a
        // reused address.
        if (_bases[i].Get() == base)
        {
            return _clones[i].get();
        }
    }
    // An entry whose base died (and whose address a new material may now hold) is replaced.
    for (size_t i = 0; i < _bases.size(); ++i)
    {
        if (_bases[i].Get() == nullptr)
        {
            // The clone is destroyed before its slot is erased, and both vectors lose the same
            // index to stay paired.
            RenderSetup::DestroySafe(_clones[i]);
            _clones.erase(_clones.begin() + static_cast<std::ptrdiff_t>(i));
            _bases.erase(_bases.begin() + static_cast<std::ptrdiff_t>(i));
            // Steps back because the next pair has moved into this slot; at index 0 the unsigned
            // wrap is undone by the loop's increment.
            --i;
        }
    }
    auto clone = std::make_unique<Platform::Material>(*base);
    clone->SetName(base->Name() + ".Clip");
    RenderSetup::MarkGenerated(clone.get());
    clone->EnableKeyword(Keyword);
    _bases.emplace_back(base);
    _clones.push_back(std::move(clone));
    return _clones.back().get();
}

bool ViewClipMaterials::IsClip(const Platform::Material* material) const noexcept
{
    if (material == nullptr)
    {
        return false;
    }
    for (const auto& clone : _clones)
    {
        if (clone.get() == material)
        {
            return true;
        }
    }
    return false;
}

Platform::Material* ViewClipMaterials::InteriorOf(Platform::Material* material) const noexcept
{
    for (size_t i = 0; i < _clones.size(); ++i)
    {
        if (_clones[i].get() == material && material != nullptr)
        {
            Platform::Material* base = _bases[i].Get();
            // With the base gone, the clone itself is returned, so the caller still has a material
            // to draw with.
            return base != nullptr ? base : material;
        }
    }
    return material;
}

void ViewClipMaterials::SyncAll()
{
    for (size_t i = 0; i < _clones.size(); ++i)
    {
        Platform::Material* base = _bases[i].Get();
        Platform::Material* clone = _clones[i].get();
        if (base == nullptr || clone == nullptr)
        {
            continue;
        }
        clone->CopyPropertiesFrom(*base);
        // The base normally lacks the keyword, so it is checked again after the copy; without it
        // the clone would stop clipping.
        if (!clone->IsKeywordEnabled(Keyword))
        {
            clone->EnableKeyword(Keyword);
        }
        if (clone->RenderQueue() != base->RenderQueue())
        {
            clone->SetRenderQueue(base->RenderQueue());
        }
    }
}

// Pointers handed out by ClipOf are invalid after this, so renderers must be switched back first.
// A later ClipOf starts afresh.
void ViewClipMaterials::Destroy()
{
    for (auto& clone : _clones)
    {
        RenderSetup::DestroySafe(clone);
    }
    _clones.clear();
    _bases.clear();
}

void ViewClipMaterials::SetKeyword(Platform::Material* material, bool on)
{
    if (material == nullptr || material->IsKeywordEnabled(Keyword) == on)
    {
        return;
    }
    material->SetKeyword(Keyword, on);
}

} // namespace Duskvane::Presentation

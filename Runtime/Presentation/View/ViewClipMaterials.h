#pragma once
// Per material, a clone with the window-clip shader keyword: a renderer that straddles the view
// window's edge switches to the clone, the others keep their cheaper material. The clones are
// owned here; the base materials belong to their creators and may die first.

#include "Platform/Render/Material.h"
#include "Platform/Render/RenderObject.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace Duskvane::Presentation
{

class ViewClipMaterials
{
public:
    static constexpr std::string_view Keyword = "DV_CLIP_WINDOW";

    ViewClipMaterials();
    ~ViewClipMaterials();
    ViewClipMaterials(const ViewClipMaterials&) = delete;
    ViewClipMaterials& operator=(const ViewClipMaterials&) = delete;

    int32_t Count() const noexcept { return static_cast<int32_t>(_clones.size()); }
    // The clip clone of a base material, made on first request; null for null.
    Platform::Material* ClipOf(Platform::Material* base);
    bool IsClip(const Platform::Material* material) const noexcept;
    // The base of a clone; any other material unchanged.
    Platform::Material* InteriorOf(Platform::Material* material) const noexcept;
    // Brings every clone whose base is alive up to its base's properties and render queue.
    void SyncAll();
    void Destroy();
    // Switches the clip keyword on one material; nothing for null or an unchanged state.
    static void SetKeyword(Platform::Material* material, bool on);

private:
    std::vector<Platform::RenderRef<Platform::Material>> _bases;
    std::vector<std::unique_ptr<Platform::Material>> _clones;
};

} // namespace Duskvane::Presentation

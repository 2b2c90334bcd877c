#pragma once
// The small panoramic globe of the harbour that stands on top of the prompt card in the gift
// greeting and on the results screen: a textured sphere on two brass rings.

#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Scene/Component.h"

#include <memory>
#include <string_view>
#include <vector>

namespace Duskvane::App
{

class HarbourGlobe final : public Platform::Component
{
public:
    static constexpr std::string_view PanoramaResource = "World/harbour_pano";
    static constexpr std::string_view VistaShader = "Duskvane/Vista";
    static constexpr float Radius = 0.055f;

    // Builds the sphere and its rings, or deactivates the globe's own object for good when the
    // panorama or its shader is missing (silently).
    void Initialize();
    // (De)activates the globe's object; nothing while unavailable or already in that state.
    void SetVisible(bool visible);
    bool Available() const noexcept { return _available; }

    // The unit sphere of `rings` bands and `segments` columns (the seam column twice).
    static std::unique_ptr<Platform::Mesh> BuildSphere(int32_t rings, int32_t segments);
    // A closed flat cylinder standing on its origin.
    static std::unique_ptr<Platform::Mesh> BuildDisc(float radius, float height, int32_t segments);

private:
    void AddRing(std::string_view name, float radiusFactor, float height, float y, Platform::Color color);

    Platform::SceneNode* _globe = nullptr;
    bool _available = false;
    // The meshes and materials made here live as long as the globe.
    std::vector<std::unique_ptr<Platform::Mesh>> _meshes;
    std::vector<std::unique_ptr<Platform::Material>> _materials;
};

} // namespace Duskvane::App

#pragma once
// The cut faces where a raised view window clips the layered terrain: one fixed strip mesh per
// window edge drawn with the terrain shader's curtain variant, shaped in the shader by the edge
// height profiles uploaded as a small 16-bit texture. It fades in over the last tenth of the
// window's rise, hides the faces that lie on the map's own border, and while shown pins the
// terrain tiles along the shown edges at full detail through the terrain view. Main thread.

#include "Platform/Math/Color.h"
#include "Platform/Math/Rect.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Scene/Component.h"
#include "Platform/Scene/SceneRef.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace Duskvane::Platform
{
class Material;
class Mesh;
class MeshRenderer;
class SceneNode;
class Texture2D;
} // namespace Duskvane::Platform

namespace Duskvane::Presentation
{

class TerrainCurtainProfile;
class TerrainField;
class TerrainView;

class TerrainCurtain : public Platform::Component
{
public:
    using FieldPtr = std::shared_ptr<const TerrainField>;

    static constexpr int32_t SegmentsPerFace = 64;
    static constexpr int32_t ProfileSamples = 512;
    static constexpr float CutToleranceBoardM = 0.0005f;
    static constexpr float EdgeLineBoardM = 0.0015f;
    static constexpr float TopMarginM = 0.05f;
    static constexpr std::string_view CurtainKeyword = "DV_TERRAIN_CURTAIN";
    static constexpr double MapViewportDefaultZeta = 1.44;
    static constexpr Platform::Color CutColorLinear{0.3f, 0.95f, 1.0f, 1.0f};

    static inline const int32_t CurtainId = Platform::ShaderProperty::ToId("_Curtain");
    static inline const int32_t CurtainProfileId = Platform::ShaderProperty::ToId("_CurtainProfile");
    static inline const int32_t CurtainRectId = Platform::ShaderProperty::ToId("_CurtainRect");
    static inline const int32_t CurtainYId = Platform::ShaderProperty::ToId("_CurtainY");
    static inline const int32_t CurtainDecodeId = Platform::ShaderProperty::ToId("_CurtainDecode");
    static inline const int32_t CurtainFacesId = Platform::ShaderProperty::ToId("_CurtainFaces");
    static inline const int32_t CurtainLiftId = Platform::ShaderProperty::ToId("_CurtainLift");
    static inline const int32_t CurtainEdgeId = Platform::ShaderProperty::ToId("_CurtainEdge");
    static inline const int32_t CurtainFadeId = Platform::ShaderProperty::ToId("_CurtainFade");
    static inline const int32_t CutColorId = Platform::ShaderProperty::ToId("_DvCutColor");

    TerrainCurtain();
    ~TerrainCurtain() override;

    // A null view raises ArgumentNullError("view"); a view without a field
    // InvalidOperationError "[Duskvane.Terrain] build the TerrainView before its curtain".
    void Init(TerrainView* view);
    // A null field raises ArgumentNullError("field"); a scale that is not positive and finite
    // ArgumentOutOfRangeError("metersPerLogicalMeter"). A missing terrain shader leaves the
    // curtain unavailable, silently.
    void Init(FieldPtr field, float metersPerLogicalMeter);

    // Logical metres; board is the board's root (may be null).
    void SetWindow(double minX, double minZ, double maxX, double maxZ, double zeta,
                   const Platform::SceneNode* board);
    void SetWindow(const Platform::Rect& rect, double zeta, const Platform::SceneNode* board);
    void SetRise(double rise);
    void SetKeyLight(Platform::Vector3 direction);
    void Clear();

    // --- State --------------------------------------------------------------------------------
    const FieldPtr& Field() const noexcept { return _field; }
    float MetersPerLogicalMeter() const noexcept { return _metersPerLogicalMeter; }
    TerrainCurtainProfile* Profile() const noexcept { return _profile.get(); }
    Platform::Material* Material() const noexcept { return _material.get(); }
    Platform::MeshRenderer* Renderer() const noexcept { return _renderer.Get(); }
    Platform::Mesh* Mesh() const noexcept { return _mesh.get(); }
    Platform::Texture2D* ProfileTexture() const noexcept { return _texture.get(); }
    float Fade() const noexcept { return _fade; }
    bool Available() const noexcept { return _material != nullptr; }
    bool Visible() const noexcept;
    bool PinsSet() const noexcept { return _pinsSet; }

    // --- Steps ----------------------------------------------------------------------------------
    static std::unique_ptr<Platform::Mesh> BuildMesh();
    void SetBottom(float bottomY);
    float Shown(int32_t face) const noexcept;
    void UpdateVisibility();
    void UpdatePins(bool shown);
    void ReleasePins();

protected:
    void OnDestroy() override;

private:
    bool ViewHasOurField() const noexcept;

    FieldPtr _field;
    float _metersPerLogicalMeter = 0.0f;
    std::unique_ptr<TerrainCurtainProfile> _profile;
    std::unique_ptr<Platform::Material> _material;
    std::unique_ptr<Platform::Mesh> _mesh;
    std::unique_ptr<Platform::Texture2D> _texture;
    Platform::SceneRef<Platform::MeshRenderer> _renderer;
    Platform::SceneRef<Platform::SceneNode> _object;
    Platform::SceneRef<TerrainView> _view;
    float _fade = 0.0f;
    bool _pinsSet = false;
    bool _pinsDirty = false;
    bool _filled = false;
    double _lastMinX, _lastMinZ, _lastMaxX, _lastMaxZ;
    float _lastBottom;
};

} // namespace Duskvane::Presentation

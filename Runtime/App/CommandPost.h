#pragma once
// The command post the player stands on in DIVE: a flagstone platform with low stone parapets
// and a brass railing on a stone pier that reaches down into the terrain, built from code (no
// asset files). Its local unit is the logical metre, its origin the vantage on the walking
// surface, y up, +z towards the viewport centre.

#include "Platform/Math/Color.h"
#include "Platform/Math/Rect.h"
#include "Platform/Math/Vector2.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Math/Vector4.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Render/Texture2D.h"
#include "Platform/Scene/Component.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace Duskvane::Platform
{
class SceneNode;
}

namespace Duskvane::App
{

class CommandPost final : public Platform::Component
{
public:
    // --- Measures (logical metres) ---------------------------------------------------------------
    static constexpr float WidthL = 3.0f;
    static constexpr float DepthL = 2.0f;
    static constexpr float FrontL = 0.5f;
    static constexpr float HeightL = 0.1f;
    static constexpr float FootingL = 1.0f;
    static constexpr float ParapetL = 0.035f;
    static constexpr float ParapetThicknessL = 0.06f;
    static constexpr float RailHeightL = 0.085f;
    static constexpr float SlabL = 0.04f;
    static constexpr float FlagTileL = 1.0f;
    static constexpr float AshlarTileL = 0.72f;
    static constexpr int32_t TextureSize = 128;
    static constexpr int32_t SubmeshFlags = 0;
    static constexpr int32_t SubmeshBrass = 1;
    static constexpr int32_t SubmeshAshlar = 2;
    static constexpr int32_t PierVertexCount = 16;
    static constexpr std::string_view PieceShaderName = "Duskvane/PieceLit";
    static constexpr std::string_view FallbackShaderName = Platform::ShaderLibrary::StandardLitShaderName;
    // The scale used when Place is given none.
    static constexpr float DefaultModelPerLogical = 0.025f;
    static constexpr uint32_t FlagstoneSeed = 20261004u;
    static constexpr uint32_t AshlarSeed = 20261005u;

    // The stone of the terrain's deck top, and polished brass.
    static Platform::Color StoneColor() noexcept;
    static Platform::Color BrassColor() noexcept { return {0.82f, 0.63f, 0.32f, 1.0f}; }

    CommandPost();
    ~CommandPost() override;

    // --- Making and placing ----------------------------------------------------------------------
    // A new inactive "CommandPost" node under the world root with the post built on it; null
    // without a world root.
    static CommandPost* Create(Platform::SceneNode* worldRoot);
    // At the vantage, unrotated, scaled by modelPerLogical (0.025 when not > 0), with the pier
    // reaching footingDepthL below the ground (1 when not > 0).
    void Place(Platform::Vector3 vantageLocal, float modelPerLogical, float footingDepthL);
    // Shows or hides the node; also re-activates a node someone else deactivated.
    void SetVisible(bool visible);
    // Resizes the pier for a footing depth; nothing for NaN, the same footing, or no pier.
    void SetFooting(float footingDepthL);

    // --- State -----------------------------------------------------------------------------------
    bool Visible() const noexcept { return _visible; }
    Platform::Mesh* Mesh() const noexcept { return _mesh.get(); }
    Platform::Mesh* Pier() const noexcept { return _pier.get(); }
    float PierDepthL() const noexcept;
    // Null when no shader was found (the post then stays an empty object).
    Platform::Material* StoneMaterial() const noexcept { return _stone.get(); }
    Platform::Material* BrassMaterial() const noexcept { return _brass.get(); }
    Platform::Material* AshlarMaterial() const noexcept { return _ashlar.get(); }
    Platform::Texture2D* StoneTexture() const noexcept { return _stoneTex.get(); }
    Platform::Texture2D* AshlarTexture() const noexcept { return _ashlarTex.get(); }
    Platform::Texture2D* BrassMask() const noexcept { return _brassMask.get(); }

    // --- Geometry rules --------------------------------------------------------------------------
    // The bottom of the pier for a footing: -(max(footing, 0) + 0.1).
    static float PierBottomL(float footingDepthL) noexcept;
    // The pier's footprint: x from -1.48 to 1.48, z from -1.48 to 0.48.
    static Platform::Rect PierRect() noexcept;
    static Platform::Color ToColor(uint8_t r, uint8_t g, uint8_t b) noexcept;

    // The builder of box meshes with three sub-meshes; the texture of each face runs on across
    // neighbouring boxes.
    class BoxMesh
    {
    public:
        BoxMesh();
        // Six faces of the box from minimum to maximum into a sub-mesh, textured every tile metres.
        void AddBox(int32_t subMesh, Platform::Vector3 minimum, Platform::Vector3 maximum, float tile);
        // One face about a box's centre c with half sizes e, outward normal n and up u.
        void AddFace(int32_t subMesh, Platform::Vector3 c, Platform::Vector3 e, Platform::Vector3 n,
                     Platform::Vector3 u, float tile);
        // Fills a mesh with the three sub-meshes and recalculated bounds.
        void Fill(Platform::Mesh& mesh) const;
        int32_t VertexCount() const noexcept { return static_cast<int32_t>(_v.size()); }
        // The texture coordinate of a point on a face.
        static Platform::Vector2 Uv(Platform::Vector3 point, Platform::Vector3 right, Platform::Vector3 up,
                                    float tile) noexcept;

    private:
        std::vector<Platform::Vector3> _v;
        std::vector<Platform::Vector3> _n;
        std::vector<Platform::Vector4> _t;
        std::vector<Platform::Vector2> _uv;
        std::array<std::vector<int32_t>, 3> _tris;
    };

    // --- Procedural pieces (built by the post; open for tests) -----------------------------------
    // Uploaded, and then released from main memory unless kept readable.
    static std::unique_ptr<Platform::Mesh> BuildPlatformMesh(bool keepReadable = false);
    static std::unique_ptr<Platform::Texture2D> BuildFlagstoneTexture(bool keepReadable = false);
    static std::unique_ptr<Platform::Texture2D> BuildAshlarTexture(bool keepReadable = false);
    static std::unique_ptr<Platform::Texture2D> BuildBrassMask(bool keepReadable = false);

protected:
    void OnDestroy() override;

private:
    void Build();
    void FillPier(float bottom);

    std::unique_ptr<Platform::Mesh> _mesh;
    std::unique_ptr<Platform::Mesh> _pier;
    std::unique_ptr<Platform::Material> _stone;
    std::unique_ptr<Platform::Material> _brass;
    std::unique_ptr<Platform::Material> _ashlar;
    std::unique_ptr<Platform::Texture2D> _stoneTex;
    std::unique_ptr<Platform::Texture2D> _ashlarTex;
    std::unique_ptr<Platform::Texture2D> _brassMask;
    Platform::SceneNode* _pierTransform = nullptr;
    std::array<Platform::Vector3, PierVertexCount> _pierVerts{};
    std::array<Platform::Vector2, PierVertexCount> _pierUvs{};
    float _footingDepthL = -1.0f;
    bool _visible = false;
};

} // namespace Duskvane::App

#pragma once
// The raised band, 12 mm wide and 5 mm high, around the flat screen picture lying on the table,
// built from the two authored bezel pieces and kept as one engine mesh "ScreenBezel". The
// picture can be resized and the band's inner glow swept across it while the screen powers up;
// both rewrite only what changed. The screen frame draws it with the lit UI material, tinted
// ceramic as shell, GlassColor as accent and GlowColor as emission.
//
// The two parsed pieces are cached for the process: a missing, broken or ill-fitting piece is
// warned about once and the screen has no bezel from then on.

#include "Platform/Math/Color.h"
#include "UI/BezelGeometry.h"
#include "UI/DvmsMesh.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace Duskvane::Platform
{
class Mesh;
}

namespace Duskvane::UI
{

class BezelMesh
{
public:
    // --- The pieces and the band (metres) ------------------------------------------------------
    static constexpr std::string_view CornerResource = "UiMeshes/bezel_corner";
    static constexpr std::string_view EdgeResource = "UiMeshes/bezel_edge";
    static constexpr float BandWidth = 0.012f;
    static constexpr float BandHeight = 0.005f;
    static constexpr float EdgeLength = 1.0f;
    // The picture widths the width-only forms accept, and their 16:9 depth.
    static constexpr float MinImageWidth = 0.664f;
    static constexpr float MaxImageWidth = 1.107f;
    static constexpr float HeightPerWidth = 0.5625f;
    // The u value authors give glow vertices, and how far behind the front the glow fades in.
    static constexpr float ZoneGlow = 3.0f;
    static constexpr float GlowSweepSoftness = 0.08f;

    // --- Colours the screen frame tints the band with -------------------------------------------
    static constexpr Platform::Color GlassColor{0.03f, 0.046f, 0.052f, 1.0f};
    static constexpr Platform::Color GlowColor{0.16f, 0.72f, 0.67f, 1.0f};

    // --- Making ----------------------------------------------------------------------------------
    // The bezel for a picture of ClampWidth(imageWidth) x HeightPerWidth of that.
    static std::unique_ptr<BezelMesh> Create(float imageWidth, bool nearTrim);
    // The bezel for that picture with its glow fully lit, or null when the pieces are unavailable
    // or the size cannot be laid out (warned about).
    static std::unique_ptr<BezelMesh> Create(float imageWidth, float imageHeight, bool nearTrim);
    // NaN gives MinImageWidth; otherwise the width clamped to MinImageWidth .. MaxImageWidth.
    static float ClampWidth(float width) noexcept;

    ~BezelMesh();
    BezelMesh(const BezelMesh&) = delete;
    BezelMesh& operator=(const BezelMesh&) = delete;

    // --- Changing --------------------------------------------------------------------------------
    // ClampWidth, then SetImageSize for the 16:9 picture of that width.
    void SetImageWidth(float width);
    // Re-lays the band for a new picture (no clamping); a size that cannot be laid out, or a
    // destroyed mesh, leaves everything as it was.
    void SetImageSize(float width, float height);
    // Moves the glow front (0 all dark .. 1 all lit); uploads colours only when a byte changed.
    void SetGlowFront(float front01);
    // Destroys the mesh: at once outside play, else at the end of the frame.
    void Destroy();

    // --- Readers ---------------------------------------------------------------------------------
    // Null once destroyed.
    Platform::Mesh* Mesh() const noexcept { return _mesh.get(); }
    float ImageWidth() const noexcept { return _geometry.Width(); }
    float ImageHeight() const noexcept { return _geometry.Height(); }
    float OuterWidth() const noexcept { return ImageWidth() + 2.0f * BandWidth; }
    float OuterDepth() const noexcept { return ImageHeight() + 2.0f * BandWidth; }
    float GlowFront() const noexcept { return _geometry.GlowFront(); }
    int32_t VertexCount() const noexcept { return static_cast<int32_t>(_geometry.Positions().size()); }
    int32_t TriangleCount() const noexcept { return static_cast<int32_t>(_geometry.Indices().size() / 3); }

    // --- The cached pieces -----------------------------------------------------------------------
    // Loads and validates both pieces on the first call only; true when they are available.
    static bool LoadPieces();
    // Forgets the cached pieces and that they were tried, so the next load reads the resources
    // again (for tests and tools that switch the resource root).
    static void ForgetPieces() noexcept;

private:
    explicit BezelMesh(BezelGeometry geometry);
    void UploadColors();

    BezelGeometry _geometry;
    std::unique_ptr<Platform::Mesh> _mesh;

    static inline std::shared_ptr<const DvmsMesh> s_corner;
    static inline std::shared_ptr<const DvmsMesh> s_edge;
    static inline bool s_tried = false;
};

} // namespace Duskvane::UI

#pragma once
// Dresses the board as a screen lying on the table: the bezel around the picture, a dark backing
// under it, a glow along the picture's edge with a soft halo outside it, a faint sheen, a scan
// bar that can sweep across the picture and a black shutter that covers it while the screen
// powers on. The power-on is a one-second animation on unscaled time; the component does
// per-frame work only while it runs.
//
// The frame's object sits on the board root with its origin at the centre of the picture (the
// board root's origin is the picture's near-left corner); x right, y up, z away from the player.

#include "Platform/Math/Color.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Render/PropertyBlock.h"
#include "Platform/Scene/Component.h"
#include "UI/BezelMesh.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace Duskvane::Platform
{
class Material;
class Mesh;
class MeshRenderer;
class SceneNode;
} // namespace Duskvane::Platform

namespace Duskvane::App
{

class ScreenFrame final : public Platform::Component
{
public:
    // --- Timing and proportions (seconds and metres) --------------------------------------------
    static constexpr float PowerOnSeconds = 1.0f;
    // The most one frame may advance the power-on, so a hitch never skips the animation.
    static constexpr float MaxPowerOnStep = 0.05f;
    static constexpr float RailClearance = 0.001f;
    static constexpr float BackingHeight = 0.0003f;
    static constexpr float BackingMargin = 0.004f;
    static constexpr float InnerGlowWidth = 0.006f;
    static constexpr float HaloStart = 0.008f;
    static constexpr float HaloWidth = 0.018f;
    static constexpr float OverlayHeight = 0.0053f;
    static constexpr float ScanHalfWidth = 0.006f;
    static constexpr float HighlightGain = 1.8f;

    // --- Colours (linear) ------------------------------------------------------------------------
    static constexpr Platform::Color BackingColor{0.01f, 0.014f, 0.017f, 1.0f};
    static constexpr Platform::Color EdgeGlowColor{0.30f, 0.92f, 0.86f, 0.55f};
    static constexpr Platform::Color SheenColor{0.80f, 0.95f, 1.0f, 0.06f};
    static constexpr Platform::Color ScanColor{0.55f, 1.0f, 0.95f, 0.85f};

    // --- Making and placing ----------------------------------------------------------------------
    // A new object "ScreenFrame" under the board root with the component, placed for the picture.
    static ScreenFrame* Create(Platform::SceneNode& board, float imageWidth, float imageDepth,
                               float nearClearM);
    // Sizes every part for a picture of imageWidth x imageDepth whose near edge lies nearClearM in
    // front of the rail; a side not above 1 cm (or not finite) leaves the frame as it was, with a
    // warning.
    void Place(float imageWidth, float imageDepth, float nearClearM);

    // --- Power and look --------------------------------------------------------------------------
    // Starts the power-on from a closed shutter and a dark edge.
    void PowerOn();
    // Ends any power-on and shows the screen fully on.
    void PowerOnInstant();
    void SetVisible(bool visible);
    // Brightens the edge glow, up to HighlightGain times at 1; clamped to 0..1.
    void SetHighlight(float highlight01);
    // The requested scan bar: front 0 at the near edge .. 1 at the far edge; both clamped to 0..1.
    void SetScan(float front01, float strength);
    void SetSheen(float strength01);

    // --- Rules -------------------------------------------------------------------------------------
    // How far the picture's near side is pulled back so that the bezel keeps 13 mm clear of the
    // rail: 0 from 13 mm of clearance on; a negative or unknown clearance counts as none.
    static float NearInsetFor(float nearClearM) noexcept;
    // x clamped to 0..1 and eased: x x (3 - 2x).
    static float Smooth01(float x) noexcept;

    // --- Readers -----------------------------------------------------------------------------------
    float ImageWidth() const noexcept { return _width; }
    float ImageHeight() const noexcept { return _height; }
    float NearInset() const noexcept { return _nearInset; }
    bool IsPoweringOn() const noexcept { return _powering; }
    float Power01() const noexcept { return _power; }
    bool IsVisible() const noexcept;
    // Null when the bezel pieces are unavailable.
    UI::BezelMesh* Bezel() const noexcept { return _bezel.get(); }
    float Highlight01() const noexcept { return _highlight; }

protected:
    // --- Component hooks -----------------------------------------------------------------------
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Build();
    Platform::MeshRenderer* AddPart(const char* name, Platform::Mesh* mesh, Platform::Material* material,
                                    int32_t sortingOrder);
    void LayoutGlow();
    void LayoutScan();
    void ApplyPower(float t);
    void ApplyGlow();
    void ApplyScan(float t);
    void SetTint(Platform::MeshRenderer* renderer, float amount, Platform::Color colour, float& shown);
    void LogPlacement() const;

    // The bezel and the parts' renderers and transforms (null when left out).
    std::unique_ptr<UI::BezelMesh> _bezel;
    Platform::MeshRenderer* _bezelRenderer = nullptr;
    Platform::MeshRenderer* _backing = nullptr;
    Platform::MeshRenderer* _glow = nullptr;
    Platform::MeshRenderer* _sheen = nullptr;
    Platform::MeshRenderer* _scan = nullptr;
    Platform::MeshRenderer* _shutter = nullptr;
    Platform::SceneNode* _bezelT = nullptr;
    Platform::SceneNode* _backingT = nullptr;
    Platform::SceneNode* _sheenT = nullptr;
    Platform::SceneNode* _scanT = nullptr;
    Platform::SceneNode* _shutterT = nullptr;

    // The meshes the frame made, and the positions of the two it rewrites.
    std::unique_ptr<Platform::Mesh> _quad;
    std::unique_ptr<Platform::Mesh> _glowMesh;
    std::unique_ptr<Platform::Mesh> _sheenMesh;
    std::unique_ptr<Platform::Mesh> _scanMesh;
    std::array<Platform::Vector3, 32> _glowVerts{};
    std::array<Platform::Vector3, 6> _scanVerts{};
    // Shared by every part's tint.
    Platform::PropertyBlock _block;
    bool _built = false;

    // The placed picture.
    float _width = 0.0f;
    float _height = 0.0f;
    float _nearClear = std::numeric_limits<float>::infinity();
    float _nearInset = 0.0f;

    // Power-on and the requested looks.
    float _power = 1.0f;
    float _powerT = 0.0f;
    bool _powering = false;
    float _scanFront = 0.0f;
    float _scanStrength = 0.0f;
    float _sheenStrength = 1.0f;
    float _halo = 1.0f;
    float _highlight = 0.0f;

    // The last values written (-1: nothing yet, so the first write always happens).
    float _shownScanFront = -1.0f;
    float _shownScanStrength = -1.0f;
    float _shownSheen = -1.0f;
    float _shownGlow = -1.0f;
    float _shownShutter = -1.0f;
};

} // namespace Duskvane::App

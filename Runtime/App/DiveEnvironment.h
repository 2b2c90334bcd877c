#pragma once
// The DIVE world around the headset camera: while the dive amount is above zero it takes the
// camera over (clearing to transparent black so the passthrough shows where nothing is drawn,
// with DIVE's near and far planes) and draws, late in every frame, the panorama sky over the
// room, the desk window that cuts the sky away above the real desk, and the comfort vignette and
// Blink fade; it also publishes the dive fog. When DIVE ends the camera gets back exactly what
// it had.

#include "Platform/Math/Color.h"
#include "Platform/Math/Matrix4x4.h"
#include "Platform/Math/Vector2.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Math/Vector4.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/RenderFrame.h"
#include "Platform/Scene/Component.h"
#include "Platform/Scene/SceneRef.h"
#include "View/DiveStyle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Duskvane::Platform
{
class Material;
class Mesh;
class Scene;
class Texture2D;
} // namespace Duskvane::Platform

namespace Duskvane::App
{

class DiveEnvironment final : public Platform::Component
{
public:
    // --- Tuning ----------------------------------------------------------------------------------
    static constexpr float DiveNear = 0.05f;
    static constexpr float DiveFar = 1500.0f;
    static constexpr int32_t SkyQueue = 2490;
    static constexpr int32_t DeskWindowQueue = 2495;
    static constexpr float DeskWindowDropM = 0.001f;
    static constexpr float DefaultDeskMarginM = 0.03f;
    static constexpr int32_t OverlayQueue = 3055;
    static constexpr float OverlayPlaneDepthM = 1.0f;
    static constexpr float DiveFogDensity = 0.002f;
    static constexpr float DissolveEdgeBias = 0.45f;
    static constexpr float MinVisible = 0.002f;
    static constexpr double SwitchD = 0.55;
    static constexpr double BlinkFadeHalfWidthD = 1.0 / 14.0;
    static constexpr std::string_view SkyShaderName = "Duskvane/Sky";
    static constexpr std::string_view MaskShaderName = "Duskvane/PassthroughMask";
    static constexpr std::string_view OverlayShaderName = "Duskvane/DiveOverlay";
    static constexpr std::string_view PanoResource = "World/dive_pano";
    // A warm dusk haze, in sRGB.
    static Platform::Color DefaultFogColor() noexcept { return {0.78f, 0.68f, 0.58f, 1.0f}; }

    DiveEnvironment();
    ~DiveEnvironment() override;

    // --- Driving ---------------------------------------------------------------------------------
    // The per-frame entry: the dive amount (clamped to [0, 1], NaN as 0), the style and the Blink
    // fade level. Above zero takes the camera over (once), zero gives it back.
    void SetDive(double d, View::DiveStyle style, double blinkFade01);
    // Full dive or none, in the current style, without fade.
    void SetActive(bool on);
    // The camera DIVE drives; refused (with a warning) while DIVE is on. Null: the main camera is
    // looked up at the next activation.
    void Configure(Platform::Camera* camera);

    // --- The desk window -------------------------------------------------------------------------
    // The rectangle over the real desk, spanned from originWorld by uAxis (width sizeM.x) and vAxis
    // (depth sizeM.y), grown by marginM on every side, always facing up, 1 mm below the surface.
    // A degenerate rectangle is refused with a warning and the old window stays.
    void SetDeskWindow(Platform::Vector3 originWorld, Platform::Vector3 uAxis, Platform::Vector3 vAxis,
                       Platform::Vector2 sizeM, float marginM);
    void ClearDeskWindow() noexcept;

    // --- The sky and the fog ---------------------------------------------------------------------
    // The panorama (null: gradient only), its strength (clamped to [0, 1]) and turn.
    void SetPano(Platform::Texture2D* texture, float strength, float yawTurns);
    // The sun stands at its fixed bearing from the table's forward direction.
    void FaceSunFrom(Platform::Vector3 tableForwardWorld);
    // The fog colour in sRGB and its density per metre (negative counts as 0).
    void SetFog(Platform::Color srgb, float densityPerMetre);
    // The fog colour as the shaders take it: linear in a linear colour space, else unchanged.
    static Platform::Color FogLinear(Platform::Color srgb) noexcept;
    // The "_DvFog" value of a full-strength fog: (linear r, g, b, density).
    static Platform::Vector4 FogGlobal(Platform::Color srgb, float densityPerMetre) noexcept;

    // --- The dive curves (with d clamped to [0, 1], NaN as 0) -----------------------------------
    static double SkyAlphaAt(double d) noexcept;
    static double VignetteAt(double d) noexcept;
    static double FogAt(double d) noexcept;
    static double BlinkFadeAt(double d) noexcept;
    static double ScaleBlendAt(double d, View::DiveStyle style) noexcept;
    static double Saturate(double v) noexcept;
    static double SmoothStep(double e0, double e1, double x) noexcept;

    // --- State -----------------------------------------------------------------------------------
    bool IsActive() const noexcept { return _active; }
    double DiveAmount() const noexcept { return _dive; }
    View::DiveStyle Style() const noexcept { return _style; }
    float SkyAlpha() const noexcept { return _skyAlpha; }
    float VignetteStrength() const noexcept { return _vignette; }
    float WhiteFade() const noexcept { return _fade; }
    float FogAmount() const noexcept { return _fog; }
    bool HasDeskWindow() const noexcept { return _hasWindow; }
    Platform::Vector2 DeskWindowSize() const noexcept { return _windowSize; }
    Platform::Camera* TargetCamera() const noexcept { return targetCamera.Get(); }
    const Platform::Matrix4x4& DeskWindowMatrix() const noexcept { return _windowMatrix; }
    Platform::Color FogColor() const noexcept { return _fogColor; }
    // The materials and meshes made here (null until built, or when their shader is missing).
    Platform::Material* SkyMaterial() const noexcept { return _sky.get(); }
    Platform::Material* DeskWindowMaterial() const noexcept { return _window.get(); }
    Platform::Material* OverlayMaterial() const noexcept { return _overlayMat.get(); }
    Platform::Mesh* Triangle() const noexcept { return _triangle.get(); }
    Platform::Mesh* Quad() const noexcept { return _quad.get(); }

    // --- Developer hooks (tools call them; the game does not) -------------------------------------
    // Forwards a dive amount and style to the game host's dive override; answers its status, or
    // false when there is no host (then the environment is driven directly). Filled by the host.
    static std::function<bool(double d, View::DiveStyle style, std::string& status)> DebugDiveOverride;
    // The scene's dive environment, else a new one on the main camera's object configured with
    // that camera; null without a camera.
    static DiveEnvironment* DebugFindOrCreate(Platform::Scene& scene);
    static std::string DebugSetActive(Platform::Scene& scene, bool on);
    static std::string DebugSetDive(Platform::Scene& scene, double d, View::DiveStyle style);
    // The desk window from the rail view's node and size, with the default margin.
    static std::string DebugDeskWindowFromRail(Platform::Scene& scene, const Platform::SceneNode& rail,
                                               Platform::Vector2 railSizeM);

protected:
    // --- Engine lifecycle ------------------------------------------------------------------------
    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Activate();
    void Deactivate();
    void BuildResources();
    void PushLook();
    void ClearFog();
    void LogState() const;
    Platform::Camera* FindCamera() const;
    Platform::DrawSettings MakeDrawSettings(Platform::Material* material) const;

    // The camera DIVE drives.
    Platform::SceneRef<Platform::Camera> targetCamera;

    // What is drawn: three materials (absent when their shader is missing), two meshes and the
    // settings of each draw.
    std::unique_ptr<Platform::Material> _sky;
    std::unique_ptr<Platform::Material> _window;
    std::unique_ptr<Platform::Material> _overlayMat;
    std::unique_ptr<Platform::Mesh> _triangle;
    std::unique_ptr<Platform::Mesh> _quad;
    Platform::DrawSettings _skyParams;
    Platform::DrawSettings _windowParams;
    Platform::DrawSettings _overlayParams;

    // The desk window: unit quad to world, and its width and depth with the margins.
    Platform::Matrix4x4 _windowMatrix = Platform::Matrix4x4::Identity();
    Platform::Vector2 _windowSize{0.0f, 0.0f};
    bool _hasWindow = false;
    bool _active = false;
    bool _resourcesBuilt = false;

    // Failures remembered so each warns once.
    bool _skyShaderMissing = false;
    bool _maskShaderMissing = false;
    bool _overlayShaderMissing = false;
    bool _panoMissing = false;
    bool _warnedNoCamera = false;

    // The look of the current dive, and what was last written to the materials (-1: nothing).
    double _dive = 0.0;
    View::DiveStyle _style = View::DiveStyle::Swoop;
    float _skyAlpha = 1.0f;
    float _vignette = 0.0f;
    float _fade = 0.0f;
    float _fog = 0.0f;
    float _shownSkyAlpha = -1.0f;
    float _shownVignette = -1.0f;
    float _shownFade = -1.0f;

    // The fog in sRGB and as the shaders take it.
    Platform::Color _fogColor = DefaultFogColor();
    Platform::Color _fogLinear = DefaultFogColor();
    float _fogDensity = DiveFogDensity;
    bool _fogWritten = false;

    // What taking the camera over replaced.
    Platform::CameraClear _savedClear = Platform::CameraClear::Sky;
    Platform::Color _savedBackground;
    float _savedNear = 0.0f;
    float _savedFar = 0.0f;
    bool _saved = false;
};

} // namespace Duskvane::App

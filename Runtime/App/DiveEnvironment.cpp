/*
 * Turns one dive amount between 0 and 1 into sky, vignette, fog and fade levels, and runs the
 * camera takeover that goes with them. SetDive computes the levels first, then Activate or
 * Deactivate switches the camera, the component and the _active flag together. While active,
 * LateUpdate publishes the fog and submits the draws; PushLook has by then put the levels into the
 * materials. Materials and meshes are built once, on the first dive or the first call that changes
 * the sky, and a missing shader drops its own layer without stopping the others.
 */
#include "App/DiveEnvironment.h"

#include "Contracts/Text.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/RenderResources.h"
#include "Platform/Render/ShaderGlobals.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Render/Texture2D.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "View/DivePose.h"
#include "View/SkySun.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace Duskvane::App
{

namespace
{

const int32_t PanoId = Platform::ShaderProperty::ToId("_Pano");
const int32_t PanoStrengthId = Platform::ShaderProperty::ToId("_PanoStrength");
const int32_t PanoYawId = Platform::ShaderProperty::ToId("_PanoYaw");
const int32_t SunDirectionId = Platform::ShaderProperty::ToId("_SunDirection");
const int32_t ZTestId = Platform::ShaderProperty::ToId("_ZTest");
const int32_t ZWriteId = Platform::ShaderProperty::ToId("_ZWrite");
const int32_t SkyAlphaId = Platform::ShaderProperty::ToId("_SkyAlpha");
const int32_t DissolveFocusId = Platform::ShaderProperty::ToId("_DissolveFocus");
const int32_t VignetteId = Platform::ShaderProperty::ToId("_Vignette");
const int32_t FadeId = Platform::ShaderProperty::ToId("_Fade");
const int32_t PlaneDepthId = Platform::ShaderProperty::ToId("_PlaneDepth");
const int32_t DvFogId = Platform::ShaderProperty::ToId("_DvFog");

// Half the size of the box every dive draw is culled by: it always contains the camera.
constexpr float DrawBoundsHalfM = 5000.0f;
// A full edge length, equal to twice DrawBoundsHalfM, so the mesh's own bounds match those of the
// draw settings.
constexpr float TriangleBoundsM = 10000.0f;

// [0, 1], NaN as 0.
double Clamp01(double v) noexcept
{
    // NaN is tested first because std::clamp would hand it back unchanged.
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
}

// The shader when it is described and the backend can draw it, else null.
std::shared_ptr<const Platform::Shader> UsableShader(std::string_view name)
{
    auto shader = Platform::ShaderLibrary::Find(name);
    return shader != nullptr && shader->IsSupported() ? shader : nullptr;
}

// Sets both planes in the order that never puts the near plane past the far one on the way.
void SetPlanes(Platform::Camera& camera, float nearPlane, float farPlane)
{
    // Expects nearPlane below farPlane. With a current far plane of 10 and new planes 20 and 100,
    // writing near first would pass through 20 and 10, so far goes first; in the other case the
    // new near already fits under the old far.
    if (nearPlane < camera.FarPlane())
    {
        camera.SetNearPlane(nearPlane);
        camera.SetFarPlane(farPlane);
    }
    else
    {
        camera.SetFarPlane(farPlane);
        camera.SetNearPlane(nearPlane);
    }
}

std::string Three(float v)
{
    return Fixed(static_cast<double>(v), 3);
}

} // namespace

std::function<bool(double d, View::DiveStyle style, std::string& status)> DiveEnvironment::DebugDiveOverride;

DiveEnvironment::DiveEnvironment() = default;
DiveEnvironment::~DiveEnvironment() = default;

// --- The dive curves ----------------------------------------------------------------------------------

double DiveEnvironment::Saturate(double v) noexcept
{
    return Clamp01(v);
}

double DiveEnvironment::SmoothStep(double e0, double e1, double x) noexcept
{
    // Saturate also turns a NaN from the division into 0. Halfway between the edges t is 0.5 and
    // the result is 0.25 * 2 = 0.5, with a flat slope at both ends.
    const double t = Saturate((x - e0) / (e1 - e0));
    return t * t * (3.0 - 2.0 * t);
}

double DiveEnvironment::SkyAlphaAt(double d) noexcept
{
    // The sky is complete early in the dive: 0.5 at d = 0.15 and 1 from d = 0.3 on.
    return SmoothStep(0.0, 0.3, Clamp01(d));
}

double DiveEnvironment::VignetteAt(double d) noexcept
{
    // One sine hump over d from 0.25 to 0.85. It peaks at 0.6 for d = 0.55, the same point as
    // SwitchD, and is 0 outside, so a finished dive has no vignette.
    const double x = (Clamp01(d) - 0.25) / 0.6;
    return x > 0.0 && x < 1.0 ? 0.6 * std::sin(std::numbers::pi * x) : 0.0;
}

double DiveEnvironment::FogAt(double d) noexcept
{
    // Fog comes in over the last part of the dive: 0 up to d = 0.7, 0.5 at 0.85, full at 1.
    return SmoothStep(0.7, 1.0, Clamp01(d));
}

double DiveEnvironment::BlinkFadeAt(double d) noexcept
{
    // Works on the distance from SwitchD: full fade at d = 0.55, down to 0 once d is 1/14 (about
    // 0.071) away on either side, so roughly from 0.479 to 0.621.
    return 1.0 - SmoothStep(0.0, BlinkFadeHalfWidthD, std::fabs(Clamp01(d) - SwitchD));
}

double DiveEnvironment::ScaleBlendAt(double d, View::DiveStyle style) noexcept
{
    return View::DivePose::ScaleBlend(Clamp01(d), style);
}

// --- The fog ----------------------------------------------------------------------------------------

Platform::Color DiveEnvironment::FogLinear(Platform::Color srgb) noexcept
{
    if (Platform::Graphics::ActiveColorSpace() != Platform::ColorSpace::Linear)
    {
        return srgb;
    }
    return {Platform::Color::GammaToLinear(srgb.r), Platform::Color::GammaToLinear(srgb.g),
            Platform::Color::GammaToLinear(srgb.b), srgb.a};
}

Platform::Vector4 DiveEnvironment::FogGlobal(Platform::Color srgb, float densityPerMetre) noexcept
{
    const Platform::Color linear = FogLinear(srgb);
    return {linear.r, linear.g, linear.b, densityPerMetre};
}

void DiveEnvironment::SetFog(Platform::Color srgb, float densityPerMetre)
{
    _fogColor = srgb;
    // Converted once here so that LateUpdate can publish it without repeating the conversion. A
    // change made during a dive shows from the next LateUpdate.
    _fogLinear = FogLinear(srgb);
    // NaN compares false and so counts as no fog.
    _fogDensity = densityPerMetre > 0.0f ? densityPerMetre : 0.0f;
}

void DiveEnvironment::ClearFog()
{
    // The fog vector is a shader global, so it is zeroed just when this component has written it.
    // A dive that ends before its first LateUpdate leaves the global untouched.
    if (!_fogWritten)
    {
        return;
    }
    Platform::ShaderGlobals::SetVector(DvFogId, {0.0f, 0.0f, 0.0f, 0.0f});
    _fogWritten = false;
}

// --- Driving ---------------------------------------------------------------------------------------

void DiveEnvironment::SetDive(double d, View::DiveStyle style, double blinkFade01)
{
    // The levels must be stored before the switch below, because Activate passes them to the
    // materials through PushLook. The Blink fade comes from the caller and is not derived from d
    // or the style here.
    _dive = Clamp01(d);
    _style = style;
    _skyAlpha = static_cast<float>(SkyAlphaAt(_dive));
    _vignette = static_cast<float>(VignetteAt(_dive));
    _fog = static_cast<float>(FogAt(_dive));
    _fade = static_cast<float>(Clamp01(blinkFade01));
    if (_dive > 0.0)
    {
        Activate();
    }
    else
    {
        Deactivate();
    }
}

void DiveEnvironment::SetActive(bool on)
{
    // A full dive gives sky 1, fog 1 and vignette 0.
    SetDive(on ? 1.0 : 0.0, _style, 0.0);
}

void DiveEnvironment::Configure(Platform::Camera* camera)
{
    // The saved clear mode, colour and planes belong to the camera in use. Changing it mid-dive
    // would restore them onto the wrong camera and leave the first one taken over.
    if (_active)
    {
        Platform::Log::Warning("[Dive] Configure ignored while DIVE is on");
        return;
    }
    targetCamera = camera;
}

Platform::Camera* DiveEnvironment::FindCamera() const
{
    // The headset's centre eye is the main camera of the scene.
    return Platform::Camera::Main();
}

void DiveEnvironment::Activate()
{
    // SetDive comes here on every call above zero. Once the camera is taken, just the changed
    // levels need passing on; saving it again would record DIVE's own settings as the ones to
    // restore.
    if (_active)
    {
        PushLook();
        return;
    }
    if (targetCamera.Get() == nullptr)
    {
        targetCamera = FindCamera();
    }
    Platform::Camera* camera = targetCamera.Get();
    if (camera == nullptr)
    {
        // _active stays false, so a later SetDive tries again and can succeed once a camera
        // exists. The flag keeps those retries from repeating the warning.
        if (!_warnedNoCamera)
        {
            Platform::Log::Warning("[Dive] no XR camera: DIVE stays off");
            _warnedNoCamera = true;
        }
        return;
    }
    // Must come before the camera is put into the draw settings below, since a first build
    // replaces those settings whole.
    BuildResources();
    if (!_saved)
    {
        _savedClear = camera->Clear();
        _savedBackground = camera->ClearColor();
        _savedNear = camera->NearPlane();
        _savedFar = camera->FarPlane();
        _saved = true;
    }
    camera->SetClear(Platform::CameraClear::SolidColor);
    camera->SetClearColor({0.0f, 0.0f, 0.0f, 0.0f});
    SetPlanes(*camera, DiveNear, DiveFar);
    // The settings are built once, but Configure may have chosen another camera since then, so
    // they are pointed at the current one on every activation.
    _skyParams.Camera = camera;
    _windowParams.Camera = camera;
    _overlayParams.Camera = camera;
    if (_sky != nullptr)
    {
        // The dissolve focus is the view direction at the moment the dive begins. It is not
        // updated afterwards, so it does not follow the head.
        const Platform::Vector3 forward = camera->Forward();
        _sky->SetVector(DissolveFocusId, {forward.x, forward.y, forward.z, DissolveEdgeBias});
    }
    _active = true;
    SetEnabled(true);
    PushLook();
    LogState();
}

void DiveEnvironment::Deactivate()
{
    if (!_active)
    {
        return;
    }
    // Cleared before SetEnabled, so that an OnDisable raised by it finds the dive already over and
    // returns at once.
    _active = false;
    SetEnabled(false);
    Platform::Camera* camera = targetCamera.Get();
    // If the camera has gone there is nothing to give back, but the saved values are still dropped
    // below so that they cannot reach another camera.
    if (_saved && camera != nullptr)
    {
        camera->SetClear(_savedClear);
        camera->SetClearColor(_savedBackground);
        SetPlanes(*camera, _savedNear, _savedFar);
    }
    // The next dive saves the camera as it is then.
    _saved = false;
    ClearFog();
    LogState();
}

void DiveEnvironment::PushLook()
{
    // Writes a level when it differs from the last one written. The levels lie in [0, 1], so the
    // initial -1 forces the first write. Fog is not handled here; LateUpdate publishes it.
    if (_sky != nullptr && _skyAlpha != _shownSkyAlpha)
    {
        _sky->SetFloat(SkyAlphaId, _skyAlpha);
        _shownSkyAlpha = _skyAlpha;
    }
    if (_overlayMat == nullptr)
    {
        return;
    }
    if (_vignette != _shownVignette)
    {
        _overlayMat->SetFloat(VignetteId, _vignette);
        _shownVignette = _vignette;
    }
    if (_fade != _shownFade)
    {
        _overlayMat->SetFloat(FadeId, _fade);
        _shownFade = _fade;
    }
}

void DiveEnvironment::LogState() const
{
    std::string line = "[Dive] sky=";
    line += _active ? "on" : "off";
    line += " d=" + Trimmed(_dive, 3);
    line += " style=" + View::ToString(_style);
    if (const Platform::Camera* camera = targetCamera.Get())
    {
        line += " near=" + Trimmed(camera->NearPlane(), 3);
        line += " far=" + Trimmed(camera->FarPlane(), 3);
    }
    else
    {
        line += " near=? far=?";
    }
    Platform::Log::Info(line);
}

// --- Resources ---------------------------------------------------------------------------------------

Platform::DrawSettings DiveEnvironment::MakeDrawSettings(Platform::Material* material) const
{
    Platform::DrawSettings settings;
    settings.Material = material;
    settings.Layer = Node().Layer();
    // May be null when the resources are built by SetPano or FaceSunFrom before any dive; Activate
    // fills it in.
    settings.Camera = targetCamera.Get();
    settings.CastShadows = false;
    settings.ReceiveShadows = false;
    settings.WorldBounds = Platform::Bounds(
        Platform::Vector3::Zero(),
        Platform::Vector3(2.0f * DrawBoundsHalfM, 2.0f * DrawBoundsHalfM, 2.0f * DrawBoundsHalfM));
    return settings;
}

// Reached from Activate, SetPano and FaceSunFrom, so the sky can be set up before the first dive.
// Each shader is looked up on its own, and a material that stays null makes LateUpdate skip that
// draw.
void DiveEnvironment::BuildResources()
{
    if (_resourcesBuilt)
    {
        return;
    }
    // Set first: a piece that fails is not tried again.
    _resourcesBuilt = true;

    if (auto shader = UsableShader(SkyShaderName))
    {
        _sky = std::make_unique<Platform::Material>(shader, "Duskvane.DiveSky");
        // The queues fix the layering: sky at 2490, desk window at 2495 so it can cut into the
        // sky, overlay at 3055 on top of both.
        _sky->SetRenderQueue(SkyQueue);
        Platform::Texture2D* pano = Platform::RenderResources::LoadTexture(PanoResource);
        if (pano != nullptr)
        {
            _sky->SetTexture(PanoId, pano);
        }
        else
        {
            _panoMissing = true;
            Platform::Log::Warning("[Dive] panorama 'Resources/World/dive_pano' missing: gradient-only sky");
            // Strength 0 leaves the gradient alone. A later SetPano with a texture sets the
            // strength anew.
            _sky->SetFloat(PanoStrengthId, 0.0f);
        }
    }
    else
    {
        _skyShaderMissing = true;
        Platform::Log::Warning(
            "[Dive] shader 'Duskvane/Sky' missing: DIVE shows no sky (passthrough stays visible)");
    }

    if (auto shader = UsableShader(MaskShaderName))
    {
        _window = std::make_unique<Platform::Material>(shader, "Duskvane.DiveDeskWindow");
        _window->SetRenderQueue(DeskWindowQueue);
        _window->SetFloat(ZTestId, 4.0f);
        _window->SetFloat(ZWriteId, 1.0f);
    }
    else
    {
        _maskShaderMissing = true;
        Platform::Log::Warning("[Dive] shader 'Duskvane/PassthroughMask' missing: no desk window (the real "
                               "desk is hidden in DIVE)");
    }

    if (auto shader = UsableShader(OverlayShaderName))
    {
        _overlayMat = std::make_unique<Platform::Material>(shader, "Duskvane.DiveOverlay");
        _overlayMat->SetRenderQueue(OverlayQueue);
        _overlayMat->SetFloat(PlaneDepthId, OverlayPlaneDepthM);
        _overlayMat->SetFloat(VignetteId, 0.0f);
        _overlayMat->SetFloat(FadeId, 0.0f);
    }
    else
    {
        _overlayShaderMissing = true;
        Platform::Log::Warning(
            "[Dive] shader 'Duskvane/DiveOverlay' missing: no comfort vignette or Blink fade");
    }

    // Taken as clip-space positions, the triangle covers the whole screen.
    _triangle = std::make_unique<Platform::Mesh>("DiveSkyTriangle");
    // The visible square runs from -1 to 1 on both axes. The long side follows x + y = 2 and just
    // touches its corner (1, 1), so one triangle is enough.
    const std::array<Platform::Vector3, 3> corners{Platform::Vector3(-1.0f, -1.0f, 0.0f),
                                                   Platform::Vector3(-1.0f, 3.0f, 0.0f),
                                                   Platform::Vector3(3.0f, -1.0f, 0.0f)};
    const std::array<int32_t, 3> triangle{0, 1, 2};
    _triangle->SetVertices(corners);
    _triangle->SetTriangles(triangle, 0, false);
    // The corners are not world positions, and bounds taken from them would be just 4 units wide,
    // so large bounds are set by hand to keep the triangle from being culled.
    _triangle->SetBounds(Platform::Bounds(
        Platform::Vector3::Zero(), Platform::Vector3(TriangleBoundsM, TriangleBoundsM, TriangleBoundsM)));

    _quad = std::make_unique<Platform::Mesh>("DiveDeskWindow");
    // A unit square in the XZ plane with one corner at the origin, which lets the window matrix
    // carry position, size and direction. The winding goes along z and then x, so it faces +Y, in
    // step with Cross(v, u) in SetDeskWindow.
    const std::array<Platform::Vector3, 4> quad{
        Platform::Vector3(0.0f, 0.0f, 0.0f), Platform::Vector3(0.0f, 0.0f, 1.0f),
        Platform::Vector3(1.0f, 0.0f, 1.0f), Platform::Vector3(1.0f, 0.0f, 0.0f)};
    const std::array<Platform::Vector3, 4> up{Platform::Vector3::Up(), Platform::Vector3::Up(),
                                              Platform::Vector3::Up(), Platform::Vector3::Up()};
    const std::array<int32_t, 6> quadTriangles{0, 1, 2, 0, 2, 3};
    _quad->SetVertices(quad);
    _quad->SetNormals(up);
    _quad->SetTriangles(quadTriangles, 0);

    _skyParams = MakeDrawSettings(_sky.get());
    _windowParams = MakeDrawSettings(_window.get());
    _overlayParams = MakeDrawSettings(_overlayMat.get());
}

// --- The desk window ------------------------------------------------------------------------------

void DiveEnvironment::SetDeskWindow(Platform::Vector3 originWorld, Platform::Vector3 uAxis,
                                    Platform::Vector3 vAxis, Platform::Vector2 sizeM, float marginM)
{
    Platform::Vector3 u = uAxis.Normalized();
    Platform::Vector3 v = vAxis.Normalized();
    // With u along +X and v along +Z this points up. For unit axes its length is the sine of the
    // angle between them, so the 1e-8 limit on the squared length rejects axes within about 0.006
    // degrees of parallel.
    const Platform::Vector3 cross = Platform::Vector3::Cross(v, u);
    // A size that is not > 0 (NaN included) is as degenerate as a missing axis.
    const bool sized = sizeM.x > 0.0f && sizeM.y > 0.0f;
    // Written as "not at least" so that NaN (an axis that was not finite) counts as degenerate.
    if (!(u.LengthSquared() >= 1e-10f) || !(v.LengthSquared() >= 1e-10f) ||
        !(cross.LengthSquared() >= 1e-8f) || !sized ||
        !std::isfinite(originWorld.x + originWorld.y + originWorld.z))
    {
        // The three origin parts are summed for one test: an infinity or NaN in one of them makes
        // the sum non-finite, even when opposite infinities meet.
        Platform::Log::Warning("[Dive] SetDeskWindow: degenerate rect ignored");
        return;
    }
    Platform::Vector3 n = cross.Normalized();
    const float m = marginM > 0.0f ? marginM : 0.0f;
    // The corner moves back by the margin on both axes and the size grows by twice the margin. A
    // 1.0 x 0.3 m desk with 0.03 becomes 1.06 x 0.36 m.
    const Platform::Vector3 origin = originWorld - u * m - v * m;
    float width = sizeM.x + 2.0f * m;
    float depth = sizeM.y + 2.0f * m;
    if (Platform::Vector3::Dot(n, Platform::Vector3::Up()) < 0.0f)
    {
        // Facing down: the same rectangle spanned the other way round faces up.
        n = -n;
        // Cross(v, u) changes sign when the axes trade places, so the swap keeps them in agreement
        // with the flipped normal; flipping n alone would mirror the quad. The origin corner
        // stays, and DeskWindowSize then reports the two lengths exchanged.
        std::swap(u, v);
        std::swap(width, depth);
    }
    const Platform::Vector3 dropped = origin - n * DeskWindowDropM;
    const Platform::Vector3 across = u * width;
    const Platform::Vector3 along = v * depth;
    // The columns are the images of the quad's x, y and z axes and its origin, so corner (1, 0, 1)
    // lands on dropped + across + along. The normal keeps length 1 because the quad is flat.
    _windowMatrix = Platform::Matrix4x4::FromColumns({across.x, across.y, across.z, 0.0f},
                                                     {n.x, n.y, n.z, 0.0f}, {along.x, along.y, along.z, 0.0f},
                                                     {dropped.x, dropped.y, dropped.z, 1.0f});
    _hasWindow = true;
    _windowSize = {width, depth};
    Platform::Log::Info("[Dive] desk window " + Three(width) + " x " + Three(depth) + " m at (" +
                        Three(dropped.x) + ", " + Three(dropped.y) + ", " + Three(dropped.z) + ")");
}

void DiveEnvironment::ClearDeskWindow() noexcept
{
    // The matrix and size keep their last values; this flag alone decides whether LateUpdate draws
    // the window.
    _hasWindow = false;
}

// --- The sky -------------------------------------------------------------------------------------------

void DiveEnvironment::SetPano(Platform::Texture2D* texture, float strength, float yawTurns)
{
    BuildResources();
    if (_sky == nullptr)
    {
        return;
    }
    _sky->SetTexture(PanoId, texture);
    const float clamped = std::isnan(strength) ? 0.0f : std::clamp(strength, 0.0f, 1.0f);
    _sky->SetFloat(PanoStrengthId, texture != nullptr ? clamped : 0.0f);
    // FaceSunFrom writes the same turn, so whichever of the two is called last decides it.
    _sky->SetFloat(PanoYawId, yawTurns);
}

void DiveEnvironment::FaceSunFrom(Platform::Vector3 tableForwardWorld)
{
    BuildResources();
    if (_sky == nullptr)
    {
        return;
    }
    // The sun direction and the panorama's turn both come from this one azimuth, which keeps the
    // two aligned. The height part of the table's forward is ignored.
    const double az = View::SkySun::SunAzimuthDeg(tableForwardWorld.x, tableForwardWorld.z);
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    View::SkySun::Direction(az, x, y, z);
    _sky->SetVector(SunDirectionId,
                    {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0.0f});
    _sky->SetFloat(PanoYawId, static_cast<float>(View::SkySun::PanoYawTurns(az)));
}

// --- Engine lifecycle ---------------------------------------------------------------------------------

void DiveEnvironment::Awake()
{
    // Until now the member holds the default colour unconverted, so a component that never gets a
    // SetFog call still needs this.
    _fogLinear = FogLinear(_fogColor);
    // An idle component switches itself off until Activate enables it again.
    if (!_active)
    {
        SetEnabled(false);
    }
}

void DiveEnvironment::LateUpdate()
{
    if (!_active)
    {
        return;
    }
    Platform::Camera* camera = targetCamera.Get();
    // Puts DIVE's planes back if something else changed them during the dive. The clear mode and
    // colour are not checked again.
    if (camera != nullptr && (camera->NearPlane() != DiveNear || camera->FarPlane() != DiveFar))
    {
        SetPlanes(*camera, DiveNear, DiveFar);
    }
    // The density grows with the dive: at d = 0.85 the default 0.002 is halved to 0.001 per metre.
    // It is written on every active frame, even at zero fog, and the flag tells ClearFog there is
    // something to undo.
    Platform::ShaderGlobals::SetVector(DvFogId,
                                       {_fogLinear.r, _fogLinear.g, _fogLinear.b, _fogDensity * _fog});
    _fogWritten = true;
    const Platform::Matrix4x4 identity = Platform::Matrix4x4::Identity();
    if (_sky != nullptr)
    {
        // The meshes need no null test, since _active is set after BuildResources has run. The
        // materials do, because their shaders may be missing.
        Platform::Graphics::SubmitMesh(_skyParams, *_triangle, 0, identity);
    }
    if (_hasWindow && _window != nullptr)
    {
        Platform::Graphics::SubmitMesh(_windowParams, *_quad, 0, _windowMatrix);
    }
    // At or below 0.002 neither effect would be noticed, so the full-screen draw is saved, as at
    // the end of a dive when both are 0.
    if ((_vignette > MinVisible || _fade > MinVisible) && _overlayMat != nullptr)
    {
        Platform::Graphics::SubmitMesh(_overlayParams, *_triangle, 0, identity);
    }
}

void DiveEnvironment::OnDisable()
{
    // Disabling the component from outside also ends the dive, so the camera is not left with
    // DIVE's settings.
    Deactivate();
}

void DiveEnvironment::OnDestroy()
{
    // Comes first so that the camera is restored and drawing has stopped before the materials
    // named in the draw settings are freed.
    Deactivate();
    // The panorama belongs to the resource cache and stays.
    _sky.reset();
    _window.reset();
    _overlayMat.reset();
    _triangle.reset();
    _quad.reset();
}

// --- Developer hooks ------------------------------------------------------------------------------------

DiveEnvironment* DiveEnvironment::DebugFindOrCreate(Platform::Scene& scene)
{
    if (auto* found = scene.FindFirst<DiveEnvironment>(true))
    {
        return found;
    }
    Platform::Camera* camera = Platform::Camera::Main();
    if (camera == nullptr)
    {
        return nullptr;
    }
    auto* environment = camera->Node().AddComponent<DiveEnvironment>();
    environment->Configure(camera);
    return environment;
}

std::string DiveEnvironment::DebugSetActive(Platform::Scene& scene, bool on)
{
    DiveEnvironment* environment = DebugFindOrCreate(scene);
    if (environment == nullptr)
    {
        return "no dive environment (no camera)";
    }
    environment->SetActive(on);
    // Answers the state reached, not the one asked for, since activation can fail without a
    // camera.
    return std::string("dive environment ") + (environment->IsActive() ? "on" : "off");
}

std::string DiveEnvironment::DebugSetDive(Platform::Scene& scene, double d, View::DiveStyle style)
{
    std::string status;
    if (DebugDiveOverride && DebugDiveOverride(d, style, status))
    {
        return status;
    }
    DiveEnvironment* environment = DebugFindOrCreate(scene);
    if (environment == nullptr)
    {
        return "no dive environment (no camera)";
    }
    // SetDive takes the fade as given, so the Blink curve is applied here and other styles get 0.
    // The reply reads the values back, so a d of 2 is reported as 1.
    environment->SetDive(d, style, style == View::DiveStyle::Blink ? BlinkFadeAt(d) : 0.0);
    return "dive d=" + Trimmed(environment->DiveAmount(), 3) + " style=" + View::ToString(style) +
           " sky=" + Trimmed(environment->SkyAlpha(), 3) +
           " vignette=" + Trimmed(environment->VignetteStrength(), 3) +
           " fade=" + Trimmed(environment->WhiteFade(), 3) + " fog=" + Trimmed(environment->FogAmount(), 3);
}

std::string DiveEnvironment::DebugDeskWindowFromRail(Platform::Scene& scene, const Platform::SceneNode& rail,
                                                     Platform::Vector2 railSizeM)
{
    DiveEnvironment* environment = DebugFindOrCreate(scene);
    if (environment == nullptr)
    {
        return "no dive environment (no camera)";
    }
    // The rail's node sits at the middle of its rectangle.
    const Platform::Vector3 right = rail.Right();
    const Platform::Vector3 forward = rail.Forward();
    // Steps from the middle back to the corner that SetDeskWindow spans from. A 0.6 x 0.2 m rail
    // goes back 0.3 and 0.1 m and ends as a 0.66 x 0.26 m window with the default margin.
    const Platform::Vector3 origin =
        rail.Position() - right * (0.5f * railSizeM.x) - forward * (0.5f * railSizeM.y);
    environment->SetDeskWindow(origin, right, forward, railSizeM, DefaultDeskMarginM);
    if (!environment->HasDeskWindow())
    {
        return "desk window refused";
    }
    const Platform::Vector2 size = environment->DeskWindowSize();
    return "desk window " + Three(size.x) + " x " + Three(size.y) + " m";
}

} // namespace Duskvane::App

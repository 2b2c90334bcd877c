/*
 * Moves the world root between its HOLO pose and a dive pose in which the player stands at a
 * vantage on the map. Latch records the HOLO pose, head, floor, centre and ground, from which it
 * derives the inputs of the blend. Apply then runs every frame and writes the blended pose, and
 * Relatch swaps in a new vantage during a dive. When the blend value drops to zero, Apply calls
 * Release, which puts back the parts nobody else has changed and drops the latch, so the next dive
 * needs a new Latch first.
 */
#include "App/DiveRig.h"

#include "App/CommandPost.h"
#include "App/DiveGround.h"
#include "Contracts/Text.h"
#include "Platform/Math/Matrix4x4.h"
#include "Platform/Render/Camera.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Preferences.h"
#include "Platform/XR/CameraRig.h"
#include "Platform/XR/HeadsetRuntime.h"
#include "View/DivePose.h"

#include <cmath>
#include <numbers>

namespace Duskvane::App
{

namespace
{

View::ViewMat4 ToView(const Platform::Matrix4x4& m) noexcept
{
    View::ViewMat4 r;
    r.M00 = m.At(0, 0);
    r.M01 = m.At(0, 1);
    r.M02 = m.At(0, 2);
    r.M03 = m.At(0, 3);
    r.M10 = m.At(1, 0);
    r.M11 = m.At(1, 1);
    r.M12 = m.At(1, 2);
    r.M13 = m.At(1, 3);
    r.M20 = m.At(2, 0);
    r.M21 = m.At(2, 1);
    r.M22 = m.At(2, 2);
    r.M23 = m.At(2, 3);
    r.M30 = m.At(3, 0);
    r.M31 = m.At(3, 1);
    r.M32 = m.At(3, 2);
    r.M33 = m.At(3, 3);
    return r;
}

View::ViewVec3 ToView(Platform::Vector3 v) noexcept
{
    return {v.x, v.y, v.z};
}

bool UsableScale(double s) noexcept
{
    // NaN fails the first comparison, so it needs no test of its own.
    return s > 0.0 && !std::isinf(s);
}

bool FiniteFloat(double v) noexcept
{
    // Tested after narrowing because the node stores floats: 1e39 is finite as a double but not as
    // a float.
    return std::isfinite(static_cast<float>(v));
}

} // namespace

// Shared by all rigs: -1 means not read yet, 0 Swoop and 1 Blink.
int32_t DiveRig::s_preferredStyle = -1;
// Null stands for the shared preferences. The rig only borrows the store, so it must outlive its
// use here.
Platform::Preferences* DiveRig::s_store = nullptr;

DiveRig::DiveRig(Platform::SceneNode* world, Platform::SceneNode* head, Platform::CameraRig* rig)
    : _world(world), _head(head), _rig(rig)
{
}

DiveRig::~DiveRig() = default;

// --- The preferred style -----------------------------------------------------------------------------

void DiveRig::UsePreferences(Platform::Preferences* store) noexcept
{
    s_store = store;
    // Forgetting the cached style makes the next PreferredStyle read from the new store.
    s_preferredStyle = -1;
}

View::DiveStyle DiveRig::PreferredStyle()
{
    if (s_preferredStyle < 0)
    {
        Platform::Preferences& store = s_store != nullptr ? *s_store : Platform::Preferences::Shared();
        // A stored value other than 1 counts as Swoop, so the cache holds only 0 or 1 after this.
        s_preferredStyle = store.GetInt(StylePrefKey, 0) == 1 ? 1 : 0;
    }
    return s_preferredStyle == 1 ? View::DiveStyle::Blink : View::DiveStyle::Swoop;
}

void DiveRig::SetPreferredStyle(View::DiveStyle style)
{
    const int32_t value = style == View::DiveStyle::Blink ? 1 : 0;
    // Reading first makes the cache the stored value, so an unchanged style writes nothing.
    PreferredStyle();
    if (value == s_preferredStyle)
    {
        return;
    }
    s_preferredStyle = value;
    Platform::Preferences& store = s_store != nullptr ? *s_store : Platform::Preferences::Shared();
    // SetInt saves the file at once.
    store.SetInt(StylePrefKey, value);
}

// --- State -------------------------------------------------------------------------------------------

Platform::Vector3 DiveRig::HoloPos() const noexcept
{
    return {_holoLocal.PosX, _holoLocal.PosY, _holoLocal.PosZ};
}

Platform::Quaternion DiveRig::HoloRot() const noexcept
{
    return {_holoLocal.RotX, _holoLocal.RotY, _holoLocal.RotZ, _holoLocal.RotW};
}

// --- Latching ----------------------------------------------------------------------------------------

void DiveRig::Latch(const LatchInputs& inputs)
{
    // The order of the steps below matters. The centre may be worked out from the HOLO pose and
    // the scale, the vantage needs the centre, and the post needs the vantage. If the world root
    // is gone, the previous state stays untouched.
    Platform::SceneNode* world = _world.Get();
    if (world == nullptr)
    {
        return;
    }
    // 1. The HOLO pose.
    TakeHolo(inputs);
    // 2. The head.
    Platform::Vector3 eye = Platform::Vector3::Zero();
    // With neither a head node nor a main camera, the eye stays at the origin.
    if (Platform::SceneNode* head = _head.Get())
    {
        eye = head->Position();
    }
    else if (Platform::Camera* camera = Platform::Camera::Main())
    {
        eye = camera->Node().Position();
    }
    const View::ViewVec3 e0 = ToView(eye);
    // 3. The real floor.
    const Platform::HeadsetRuntime* headset = Platform::HeadsetRuntime::Current();
    const bool floorOrigin =
        headset != nullptr && (headset->TrackingOrigin() == Platform::TrackingOriginType::FloorLevel ||
                               headset->TrackingOrigin() == Platform::TrackingOriginType::Stage);
    if (_rig != nullptr && floorOrigin)
    {
        // Only with a floor-based origin does the tracking space's own height mark the real floor;
        // otherwise it is estimated from the eye.
        _floorY = _rig->TrackingSpaceNode().position.y;
        _floorSource = "tracking-floor";
    }
    else
    {
        _floorY = e0.Y - DefaultEyeAboveFloorM;
        _floorSource = "eye-" + Trimmed(DefaultEyeAboveFloorM, 2);
    }
    // 4.
    _modelPerLogical = UsableScale(inputs.ModelPerLogical) ? inputs.ModelPerLogical : DefaultModelPerLogical;
    // 5.
    MeasureCentre(inputs);
    MeasureVantage(inputs);
    // 6.
    _inputs.HeadAtDiveStart = e0;
    // Straight below the eye, so that the player's own standing place is what meets the vantage.
    _inputs.FloorPoint = View::ViewVec3(e0.X, _floorY, e0.Z);
    _inputs.VantageModel = ToView(_vantageLocal);
    // Sigma times the model scale is the same at every map scale: halving _modelPerLogical doubles
    // Sigma. LatchLine prints that product as kDive.
    _inputs.Sigma = (DefaultModelPerLogical / _modelPerLogical) * View::DivePose::SigmaFor(KDive);
    // The third column is the world root's forward axis in world space.
    _inputs.YawRad = View::DivePose::LevelledYaw(View::ViewVec3(_holo.M02, _holo.M12, _holo.M22));
    // 7.
    if (_post.Get() == nullptr)
    {
        // Created once and kept; Release only hides it, and later latches move it.
        _post = CommandPost::Create(world);
    }
    PlacePost();
    // 8.
    _latched = true;
    ++_latchCount;
    Platform::Log::Info("[DiveRig] latch " + LatchLine());
}

bool DiveRig::Relatch(const LatchInputs& inputs)
{
    // Outside a dive there is no recorded head or floor to reuse, so the caller gets false and
    // nothing changes.
    if (!_latched || _world.Get() == nullptr)
    {
        return false;
    }
    if (inputs.HasViewWorld)
    {
        // Without a view matrix the recorded HOLO pose must stay. TakeHolo would otherwise read
        // the node, which during a dive holds the rig's own blended pose, and Release would then
        // return to that.
        TakeHolo(inputs);
    }
    if (UsableScale(inputs.ModelPerLogical))
    {
        // An unusable scale keeps the current one here, whereas Latch goes to the default.
        _modelPerLogical = inputs.ModelPerLogical;
    }
    MeasureCentre(inputs);
    MeasureVantage(inputs);
    // The head and floor stay as latched: the player's floor point receives the new vantage.
    _inputs.VantageModel = ToView(_vantageLocal);
    _inputs.Sigma = (DefaultModelPerLogical / _modelPerLogical) * View::DivePose::SigmaFor(KDive);
    _inputs.YawRad = View::DivePose::LevelledYaw(View::ViewVec3(_holo.M02, _holo.M12, _holo.M22));
    // The world root itself is not moved here; the next Apply blends with the new inputs.
    PlacePost();
    ++_relatchCount;
    Platform::Log::Info(std::string("[DiveRig] relatch (vantage jump) H=") +
                        (inputs.HasViewWorld ? "view" : "pre-dive") + " " + LatchLine());
    return true;
}

void DiveRig::TakeHolo(const LatchInputs& inputs)
{
    // Callers must have checked that the world root exists. Two forms are recorded: _holoLocal to
    // write back on release, and _holo in world space as the start of the blend.
    Platform::SceneNode& world = *_world.Get();
    if (inputs.HasViewWorld)
    {
        _holoLocal = DiveLocalPose::FromViewWorldMatrix(inputs.ViewWorldMatrix);
        const View::ViewMat4 local = _holoLocal.LocalMatrix();
        // Built from the float pose rather than the input matrix, so the blend starts from the
        // same values that a write of the HOLO pose stores.
        _holo = world.Parent() != nullptr ? ToView(world.Parent()->LocalToWorldMatrix()) * local : local;
        _holoFromView = true;
        return;
    }
    _holoLocal = ReadLocal(world);
    _holo = ToView(world.LocalToWorldMatrix());
    _holoFromView = false;
}

void DiveRig::MeasureCentre(const LatchInputs& inputs)
{
    // Three sources in falling order of preference: the given centre, the middle of the window,
    // and the middle of the map. _centreSource records which one was used.
    if (inputs.HasCentre && std::isfinite(inputs.CentreX) && std::isfinite(inputs.CentreZ))
    {
        _centreX = inputs.CentreX;
        _centreZ = inputs.CentreZ;
        _centreSource = "viewport";
        return;
    }
    // The scale is a divisor below, so a zero, negative or NaN scale skips this source.
    if (inputs.WindowWidthM > 0.0 && inputs.WindowDepthM > 0.0 && _holoLocal.ScaleX > 1e-9f)
    {
        // The board rectangle's centre, from the board root's space into the world root's.
        const Platform::Vector3 centre(static_cast<float>(inputs.WindowWidthM / 2.0), 0.0f,
                                       static_cast<float>(inputs.WindowDepthM / 2.0));
        // Undoes the HOLO pose in reverse: position, then rotation, then scale, and last the model
        // scale. With no rotation, a window 1.2 wide, position 0.1, scale 0.5 and 0.01 model per
        // logical, x is (0.6 - 0.1) / 0.5 / 0.01 = 100.
        const Platform::Vector3 local = HoloRot().Inverse() * (centre - HoloPos());
        const double x = local.x / static_cast<double>(_holoLocal.ScaleX) / _modelPerLogical;
        const double z = local.z / static_cast<double>(_holoLocal.ScaleX) / _modelPerLogical;
        if (std::isfinite(x) && std::isfinite(z))
        {
            _centreX = x;
            _centreZ = z;
            _centreSource = "window";
            return;
        }
    }
    // The map is taken to start at 0, so half its size is the middle; a size that is not finite
    // gives 0.
    _centreX = std::isfinite(inputs.MapWidthL) ? inputs.MapWidthL / 2.0 : 0.0;
    _centreZ = std::isfinite(inputs.MapDepthL) ? inputs.MapDepthL / 2.0 : 0.0;
    _centreSource = "map";
}

void DiveRig::MeasureVantage(const LatchInputs& inputs)
{
    const double vx = _centreX;
    // The vantage differs from the centre only in z, so the sight line runs along +z.
    const double vz = _centreZ - View::DivePose::VantageBehindL;
    // The whole result is kept because PlacePost needs the drop as well as the ground height.
    _ground = DiveGround::Measure(inputs.Field, inputs.PlainHeightL, _modelPerLogical, vx, vz, _centreX,
                                  _centreZ, GroundLiftModelM, DefaultModelPerLogical);
    _groundL = _ground.GroundL;
    _groundSource = _ground.Source;
    // Everything so far is in logical metres; the world root's local space is in model metres. At
    // 0.01 model per logical, a vx of 60 becomes 0.6.
    _vantageLocal = Platform::Vector3(static_cast<float>(vx * _modelPerLogical),
                                      static_cast<float>((_groundL + PostFloorL) * _modelPerLogical),
                                      static_cast<float>(vz * _modelPerLogical));
}

void DiveRig::PlacePost()
{
    if (CommandPost* post = _post.Get())
    {
        // Position is in model metres, but the footing depth stays logical and is passed beside
        // the scale.
        post->Place(_vantageLocal, static_cast<float>(_modelPerLogical),
                    static_cast<float>(DiveGround::FootingDepthL(_ground)));
    }
}

// --- Every frame -------------------------------------------------------------------------------------

void DiveRig::Apply(double d, View::DiveStyle style)
{
    _style = style;
    // Written as a negation so that NaN also ends the dive instead of reaching the blend.
    if (!(d > 0.0))
    {
        Release();
        return;
    }
    _d = d < 1.0 ? d : 1.0;
    // Without a latch there is no HOLO pose to blend from, so only the style and the clamped value
    // are remembered.
    if (!_latched || _world.Get() == nullptr)
    {
        return;
    }
    _owning = true;
    _e = View::DivePose::ScaleBlend(_d, style);
    if (_e <= 0.0)
    {
        // While the scale blend is still zero, the recorded parts are written directly. Going
        // through the matrices would add rounding, and the board could shift slightly.
        WriteLocal(HoloPos(), HoloRot(), {_holoLocal.ScaleX, _holoLocal.ScaleY, _holoLocal.ScaleZ});
    }
    else
    {
        WriteWorld(View::DivePose::Evaluate(_holo, _inputs, _d, style));
    }
    if (CommandPost* post = _post.Get())
    {
        // Repeated on each applied frame, since a Release may have hidden the post before this
        // latch.
        post->SetVisible(true);
    }
}

void DiveRig::WriteWorld(const View::ViewMat4& world)
{
    Platform::SceneNode& node = *_world.Get();
    // The blend works in world space, but the node takes a local pose, so the parent's transform
    // is removed first.
    const View::ViewMat4 l =
        node.Parent() != nullptr ? ToView(node.Parent()->WorldToLocalMatrix()) * world : world;
    // The determinant of the upper 3x3 part. For a rotation with uniform scale s it is s cubed, so
    // a scale of 2 gives 8 and the cube root brings back 2.
    const double k = l.M00 * (l.M11 * l.M22 - l.M12 * l.M21) - l.M01 * (l.M10 * l.M22 - l.M12 * l.M20) +
                     l.M02 * (l.M10 * l.M21 - l.M11 * l.M20);
    // Zero means a collapsed matrix and a negative value a mirrored one; neither is a rotation
    // with a positive scale. The node then keeps its last pose.
    if (!(k > 0.0) || !std::isfinite(k))
    {
        return;
    }
    const double s = std::cbrt(k);
    // Dividing by the scale leaves the forward axis (third column) and the up axis (second column)
    // at about unit length.
    const double fx = l.M02 / s;
    const double fy = l.M12 / s;
    const double fz = l.M22 / s;
    const double ux = l.M01 / s;
    const double uy = l.M11 / s;
    const double uz = l.M21 / s;
    // All values are checked before the first setter runs, so the node never receives half a pose.
    if (!FiniteFloat(l.M03) || !FiniteFloat(l.M13) || !FiniteFloat(l.M23) || !FiniteFloat(s) ||
        !FiniteFloat(fx) || !FiniteFloat(fy) || !FiniteFloat(fz) || !FiniteFloat(ux) || !FiniteFloat(uy) ||
        !FiniteFloat(uz))
    {
        return;
    }
    // An axis shorter than about 1e-6 gives LookRotation no direction to work with.
    if (fx * fx + fy * fy + fz * fz < 1e-12 || ux * ux + uy * uy + uz * uz < 1e-12)
    {
        return;
    }
    const Platform::Quaternion rotation = Platform::Quaternion::LookRotation(
        Platform::Vector3(static_cast<float>(fx), static_cast<float>(fy), static_cast<float>(fz)),
        Platform::Vector3(static_cast<float>(ux), static_cast<float>(uy), static_cast<float>(uz)));
    const float scale = static_cast<float>(s);
    WriteLocal(
        Platform::Vector3(static_cast<float>(l.M03), static_cast<float>(l.M13), static_cast<float>(l.M23)),
        rotation, Platform::Vector3(scale, scale, scale));
}

void DiveRig::WriteLocal(Platform::Vector3 position, const Platform::Quaternion& rotation,
                         Platform::Vector3 scale)
{
    Platform::SceneNode& node = *_world.Get();
    node.SetLocalPosition(position);
    node.SetLocalRotation(rotation);
    node.SetLocalScale(scale);
    // What the engine stored (it normalises the rotation), so that Release can tell the rig's
    // last write from somebody else's.
    _wroteLocal = ReadLocal(node);
    // Tells Release that _wroteLocal holds a real write to compare against.
    _wrote = true;
}

DiveLocalPose DiveRig::ReadLocal(const Platform::SceneNode& node) noexcept
{
    const Platform::Vector3 p = node.LocalPosition();
    const Platform::Quaternion q = node.LocalRotation();
    const Platform::Vector3 s = node.LocalScale();
    return {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z};
}

void DiveRig::Release()
{
    Platform::SceneNode* world = _world.Get();
    // If nothing was written since the latch, the node was never moved and there is nothing to put
    // back.
    if (_latched && world != nullptr && _wrote)
    {
        const DiveLocalPose current = ReadLocal(*world);
        const DiveLocalPose target = DiveLocalPose::ReleaseTarget(current, _wroteLocal, _holoLocal);
        // A part somebody else changed equals the current one in the target, so its setter is
        // skipped. So is the setter of a part already at its HOLO value.
        if (!target.SamePosition(current))
        {
            world->SetLocalPosition({target.PosX, target.PosY, target.PosZ});
        }
        if (!target.SameRotation(current))
        {
            world->SetLocalRotation({target.RotX, target.RotY, target.RotZ, target.RotW});
        }
        if (!target.SameScale(current))
        {
            world->SetLocalScale({target.ScaleX, target.ScaleY, target.ScaleZ});
        }
    }
    if (CommandPost* post = _post.Get())
    {
        post->SetVisible(false);
    }
    // Apply calls Release on every frame at zero. With the latch cleared, later calls leave the
    // world root alone and only hide the post again.
    _latched = false;
    _owning = false;
    _wrote = false;
    _d = 0.0;
    _e = 0.0;
}

// --- Texts -------------------------------------------------------------------------------------------

std::string DiveRig::LatchLine() const
{
    const double yawDeg = _inputs.YawRad * 180.0 / std::numbers::pi;
    std::string line = "E0=" + _inputs.HeadAtDiveStart.ToString();
    line += " F=" + _inputs.FloorPoint.ToString();
    line += " floor=" + Trimmed(_floorY, 3) + "(" + _floorSource + ")";
    line += " centre=(" + Trimmed(_centreX, 2) + "," + Trimmed(_centreZ, 2) + ")L(" + _centreSource + ")";
    // HighestAt is empty until the first measurement, and the dash stands in for it.
    line += " ground=" + Trimmed(_groundL, 3) + "L(" + std::string(_groundSource) + ":" +
            std::string(_ground.HighestAt.empty() ? DiveGround::AtNone : _ground.HighestAt) + ")";
    line += " low=" + Trimmed(_ground.LowL, 3) + "L";
    line += " footing=" + Trimmed(DiveGround::FootingDepthL(_ground), 3) + "L";
    line += " V=" + _inputs.VantageModel.ToString() + "model";
    line += " sigma=" + Trimmed(_inputs.Sigma, 2);
    line += " kDive=" + Trimmed(_inputs.Sigma * _modelPerLogical, 1);
    line += " modelPerL=" + Trimmed(_modelPerLogical, 5);
    line += " yaw=" + Trimmed(yawDeg, 1) + "deg";
    return line;
}

std::string DiveRig::Status() const
{
    std::string text = std::string("[DiveRig] ") + (_latched ? "latched" : "released");
    text += _owning ? " owning" : "";
    text += " d=" + Trimmed(_d, 3) + " e=" + Trimmed(_e, 3) + " style=" + View::ToString(_style);
    text += " latches=" + std::to_string(_latchCount) + " relatches=" + std::to_string(_relatchCount);
    // The world root can vanish while the rig lives on, so the status must work without it.
    if (const Platform::SceneNode* world = _world.Get())
    {
        const Platform::Vector3 p = world->LocalPosition();
        text += " world=(" + Trimmed(p.x, 4) + "," + Trimmed(p.y, 4) + "," + Trimmed(p.z, 4) +
                ") scale=" + Trimmed(world->LocalScale().x, 4);
    }
    else
    {
        text += " world=none";
    }
    const CommandPost* post = _post.Get();
    // A post that was never created or no longer exists is told apart from a hidden one.
    text += post == nullptr ? " post=none" : (post->Visible() ? " post=shown" : " post=hidden");
    return text;
}

} // namespace Duskvane::App

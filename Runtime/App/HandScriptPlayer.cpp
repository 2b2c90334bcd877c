/*
 * Samples a hand script at the frame's time and writes the result into the hand-tracking service,
 * left hand before right. Apply then walks forward through the script's event list and passes each
 * due event to the headset runtime. Pose keeps no state, so the only thing carried between calls
 * is the index of the next event.
 */
#include "App/HandScriptPlayer.h"

#include "Platform/Scene/Scene.h"
#include "Platform/XR/HeadsetRuntime.h"

namespace Duskvane::App
{

namespace
{

// The service's joint of each script joint, in script order.
constexpr std::array<Platform::HandJointId, ScriptJointCount> ServiceJoints{
    Platform::HandJointId::Wrist,         Platform::HandJointId::Palm,          Platform::HandJointId::ThumbTip,
    Platform::HandJointId::IndexProximal, Platform::HandJointId::LittleProximal, Platform::HandJointId::IndexTip,
    Platform::HandJointId::MiddleTip,     Platform::HandJointId::RingTip,       Platform::HandJointId::LittleTip};

} // namespace

HandScriptPlayer::HandScriptPlayer(const HandScript& script, Platform::HeadsetRuntime& headset,
                                   Platform::Scene* scene) noexcept
    : _script(script), _headset(headset), _scene(scene)
{
}

void HandScriptPlayer::Pose(Platform::HandTrackingService& service, ScriptHand hand, const HandKey& key)
{
    const Platform::XRHand xrHand = hand == ScriptHand::Left ? Platform::XRHand::Left : Platform::XRHand::Right;
    // Starts blank on each call, so joints the script doesn't name, and all joints of an untracked
    // key, overwrite what an earlier key left in the service.
    std::array<Platform::HandJoint, Platform::TrackedHand::JointCount> joints{};
    if (key.Tracked)
    {
        for (std::size_t j = 0; j < ServiceJoints.size(); ++j)
        {
            Platform::HandJoint& joint = joints[static_cast<std::size_t>(Platform::ToIndex(ServiceJoints[j]))];
            joint.HasPose = true;
            joint.pose.position = {static_cast<float>(key.Joints[j].X), static_cast<float>(key.Joints[j].Y),
                                   static_cast<float>(key.Joints[j].Z)};
        }
        // A radius on an untracked key is dropped, as this sits inside the tracked branch.
        if (key.Radius)
        {
            Platform::HandJoint& tip = joints[static_cast<std::size_t>(Platform::ToIndex(Platform::HandJointId::IndexTip))];
            tip.HasRadius = true;
            tip.Radius = static_cast<float>(*key.Radius);
        }
    }
    service.SetJoints(xrHand, joints);
    service.SetTracked(xrHand, key.Tracked);
}

void HandScriptPlayer::Apply(double t)
{
    Platform::HandTrackingService& service = _headset.Hands();
    Pose(service, ScriptHand::Left, _script.Sample(ScriptHand::Left, t));
    Pose(service, ScriptHand::Right, _script.Sample(ScriptHand::Right, t));

    const auto& events = _script.Events();
    // The walk stops at the first event later than t, so the list must be sorted by time. With
    // events at 0.5, 0.5 and 1.0, Apply(0.6) raises the first two in list order and leaves the
    // index at 2.
    while (_nextEvent < events.size() && events[_nextEvent].Time <= t)
    {
        switch (events[_nextEvent].Event)
        {
        case ScriptEvent::FocusLost:
        case ScriptEvent::FocusGained:
        {
            const bool focused = events[_nextEvent].Event == ScriptEvent::FocusGained;
            _headset.SetFocus(focused);
            if (_scene != nullptr)
            {
                _scene->SetApplicationFocus(focused);
            }
            break;
        }
        case ScriptEvent::Unmounted:
            _headset.SetMounted(false);
            break;
        case ScriptEvent::Mounted:
            _headset.SetMounted(true);
            break;
        case ScriptEvent::Recentred:
            _headset.Recenter();
            break;
        }
        // The index only moves forward, so a later call with a smaller t poses the hands again but
        // repeats no event.
        ++_nextEvent;
    }
}

} // namespace Duskvane::App

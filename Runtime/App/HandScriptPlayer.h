#pragma once
// Plays a hand script through the simulated headset: each frame it poses both hands of the
// hand-tracking service at the frame's time and raises the headset events whose time has come
// (focus also reaches the scene's components).

#include "App/HandScript.h"
#include "Platform/XR/HandTrackingService.h"

#include <array>
#include <cstddef>

namespace Duskvane::Platform
{
class HeadsetRuntime;
class Scene;
} // namespace Duskvane::Platform

namespace Duskvane::App
{

class HandScriptPlayer
{
public:
    // The script must outlive the player; scene may be null (focus then reaches only the headset).
    HandScriptPlayer(const HandScript& script, Platform::HeadsetRuntime& headset, Platform::Scene* scene) noexcept;

    // Poses both hands at time t and raises every event due by t that was not raised yet. Times
    // are expected to grow from call to call. Allocates nothing.
    void Apply(double t);

    // Writes one hand key into the service (all 26 joints: the nine of the key with poses, the
    // others without).
    static void Pose(Platform::HandTrackingService& service, ScriptHand hand, const HandKey& key);

private:
    const HandScript& _script;
    Platform::HeadsetRuntime& _headset;
    Platform::Scene* _scene;
    std::size_t _nextEvent = 0;
};

} // namespace Duskvane::App

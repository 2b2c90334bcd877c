/*
 * Checks the scripted headset runtime, the camera rig's transforms and the Subscriptions event
 * list. A runtime registers itself as the current one for as long as it lives, so each test that
 * needs one builds a local instance and lets scope end it. Settings are written through setters
 * and read back, while a fault set for a feature makes its Try reads return false and its requests
 * or setters throw. Event handlers write into local lists, which lets a test compare the order and
 * number of calls.
 */
#include "Platform/XR/HeadsetRuntime.h"

#include "Contracts/Errors.h"
#include "Platform/XR/CameraRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Duskvane::Platform
{
namespace
{

TEST(HeadsetRuntime, OneRuntimeAtATimeIsCurrent)
{
    // Holds only if no runtime is alive from elsewhere, so a runtime kept in a static or leaked by
    // another test would break this one.
    EXPECT_EQ(HeadsetRuntime::Current(), nullptr);
    {
        HeadsetRuntime runtime;
        EXPECT_EQ(HeadsetRuntime::Current(), &runtime);
        // The refused constructor must leave the registration alone. An object whose constructor
        // throws has no destructor run, so nothing afterwards would repair a current pointer it
        // had overwritten.
        EXPECT_THROW(HeadsetRuntime(), InvalidOperationError);
        EXPECT_EQ(HeadsetRuntime::Current(), &runtime);
        EXPECT_TRUE(runtime.Hands().Running());
        EXPECT_TRUE(runtime.IsMounted());
        EXPECT_TRUE(runtime.HasFocus());
    }
    EXPECT_EQ(HeadsetRuntime::Current(), nullptr);
}

TEST(HeadsetRuntime, MountFocusAndRecentreEventsRunOnChangesOnly)
{
    HeadsetRuntime runtime;
    std::vector<std::string> events;
    const SubscriptionId unmounted = runtime.SubscribeUnmounted([&] { events.push_back("unmounted"); });
    runtime.SubscribeMounted([&] { events.push_back("mounted"); });
    runtime.SubscribeFocusChanged([&](bool focused) { events.push_back(focused ? "focus" : "blur"); });
    runtime.Display()->SubscribeRecentered([&] { events.push_back("recentred"); });

    // A runtime starts out mounted, so this sets the value it already has and raises nothing. Of
    // the four calls to SetMounted here, two are changes: down at the second and up at the fourth.
    runtime.SetMounted(true); // already mounted
    runtime.SetMounted(false);
    runtime.SetMounted(false);
    runtime.SetMounted(true);
    runtime.SetFocus(false);
    runtime.SetFocus(true);
    runtime.Recenter();
    EXPECT_EQ(events, (std::vector<std::string>{"unmounted", "mounted", "blur", "focus", "recentred"}));

    EXPECT_TRUE(runtime.UnsubscribeUnmounted(unmounted));
    // The first removal used up the id, so a repeated one reports false instead of failing.
    EXPECT_FALSE(runtime.UnsubscribeUnmounted(unmounted));
    // A real change this time, but its handler is gone and the mounted handler does not react to
    // it, so the event count stays at 5.
    runtime.SetMounted(false);
    EXPECT_EQ(events.size(), 5u);

    // Without a display object there is nothing to recentre and no refresh control.
    runtime.SetDisplayPresent(false);
    EXPECT_EQ(runtime.Display(), nullptr);
    // Must do nothing, without an error, when there is no display to raise the event on.
    runtime.Recenter();
    EXPECT_EQ(events.size(), 5u);
    EXPECT_FALSE(runtime.DisplaySubsystemFoveationLevel().has_value());
    EXPECT_THROW(runtime.SubscribeMounted(nullptr), ArgumentNullError);
}

TEST(HeadsetRuntime, DisplayRefreshIsReadAndRequestedAmongTheOfferedRates)
{
    HeadsetRuntime runtime;
    HeadsetDisplay& display = *runtime.Display();
    float hz = 0.0f;
    ASSERT_TRUE(display.TryGetDisplayFrequency(hz));
    EXPECT_EQ(hz, 72.0f);
    display.RequestDisplayFrequency(90.0f);
    ASSERT_TRUE(display.TryGetDisplayFrequency(hz));
    EXPECT_EQ(hz, 90.0f);
    try
    {
        // Caught by hand instead of with EXPECT_THROW so that the message can be checked. The rate
        // is printed without decimals, as 75.
        display.RequestDisplayFrequency(75.0f);
        FAIL() << "75 Hz accepted";
    }
    catch (const HeadsetError& error)
    {
        EXPECT_STREQ(error.what(), "refresh rate 75 Hz is not offered by the display");
    }
    // The current 90 Hz is not in the new list, so the display falls back to 72.00001f, which is
    // both the first entry and the nearest to 90. The exact comparison below shows that the listed
    // value comes back unrounded.
    display.SetAvailableFrequencies({72.00001f, 120.0f});
    ASSERT_TRUE(display.TryGetDisplayFrequency(hz));
    EXPECT_EQ(hz, 72.00001f);
    // The 90 Hz and the refused 75 Hz requests make 2: a request counts even when it throws, and
    // changing the list is not a request.
    EXPECT_EQ(display.RequestCount(), 2);

    runtime.SetFault(HeadsetFeature::DisplayFrequency, "display service lost");
    EXPECT_FALSE(display.TryGetDisplayFrequency(hz));
    EXPECT_THROW(display.RequestDisplayFrequency(120.0f), HeadsetError);
    runtime.SetFault(HeadsetFeature::DisplayFrequency, std::nullopt);
    // Clearing the fault is enough to recover; the same request that threw two lines earlier now
    // goes through.
    display.RequestDisplayFrequency(120.0f);

    runtime.SetScreenRefreshRate(RefreshRate{120000, 1001});
    // The rate is a fraction: 120000 / 1001 is about 119.88. A zero denominator yields 0 instead
    // of a division by zero.
    EXPECT_NEAR(runtime.ScreenRefreshRate().Value(), 119.88, 1e-2);
    EXPECT_EQ((RefreshRate{60, 0}).Value(), 0.0);
}

TEST(HeadsetRuntime, FoveationSettingsAndTheirFaults)
{
    HeadsetRuntime runtime;
    // Both variables start with values other than the runtime's defaults or the ones set later, or
    // start where a missed write would show. `High` must be overwritten by `Off` for the first
    // check to pass.
    FoveationLevel level = FoveationLevel::High;
    bool dynamic = true;
    ASSERT_TRUE(runtime.TryGetFoveationLevel(level));
    EXPECT_EQ(level, FoveationLevel::Off);
    runtime.SetFoveationLevel(FoveationLevel::Medium);
    runtime.SetDynamicFoveation(true);
    ASSERT_TRUE(runtime.TryGetFoveationLevel(level));
    ASSERT_TRUE(runtime.TryGetDynamicFoveation(dynamic));
    EXPECT_EQ(level, FoveationLevel::Medium);
    EXPECT_TRUE(dynamic);
    // The argument is checked before any fault comes into play, so an undefined level gives a
    // range error, not a headset error.
    EXPECT_THROW(runtime.SetFoveationLevel(static_cast<FoveationLevel>(5)), ArgumentOutOfRangeError);

    runtime.SetFault(HeadsetFeature::Foveation, "foveation unsupported");
    EXPECT_FALSE(runtime.TryGetFoveationLevel(level));
    EXPECT_FALSE(runtime.TryGetDynamicFoveation(dynamic));
    try
    {
        runtime.SetFoveationLevel(FoveationLevel::High);
        FAIL() << "no error";
    }
    catch (const HeadsetError& error)
    {
        // The text given to SetFault is passed on unchanged as the error's message.
        EXPECT_STREQ(error.what(), "foveation unsupported");
    }
    EXPECT_THROW(runtime.SetDynamicFoveation(false), HeadsetError);

    EXPECT_EQ(ToString(FoveationLevel::HighTop), "HighTop");
    // A value without a name is printed as its number, so logging an unexpected level cannot fail.
    EXPECT_EQ(ToString(static_cast<FoveationLevel>(9)), "9");
    EXPECT_EQ(ToString(TrackingOriginType::Stage), "Stage");
}

TEST(HeadsetRuntime, DeviceFactsAndMetricsAsScripted)
{
    HeadsetRuntime runtime;
    EXPECT_FALSE(runtime.ApplicationCpuTimeMs().has_value());
    EXPECT_FALSE(runtime.ApplicationGpuTimeMs().has_value());
    runtime.SetApplicationCpuTimeMs(6.5f);
    // Comparing an optional with a plain value is true only if it holds that value, so this also
    // proves the time is present. The GPU time is separate and stays empty.
    EXPECT_EQ(runtime.ApplicationCpuTimeMs(), 6.5f);
    EXPECT_FALSE(runtime.ApplicationGpuTimeMs().has_value());
    EXPECT_EQ(runtime.TrackingOrigin(), TrackingOriginType::FloorLevel);
    runtime.SetTrackingOrigin(TrackingOriginType::EyeLevel);
    EXPECT_EQ(runtime.TrackingOrigin(), TrackingOriginType::EyeLevel);
    EXPECT_FALSE(runtime.DeviceName().empty());
    runtime.SetDeviceName("Bench headset");
    EXPECT_EQ(runtime.DeviceName(), "Bench headset");
    EXPECT_EQ(runtime.EyeTexture().MsaaSamples, 4);
    EXPECT_TRUE(runtime.PassthroughEnabled());
    // Present and zero while the display exists, as opposed to the empty result after the display
    // is removed.
    EXPECT_EQ(runtime.DisplaySubsystemFoveationLevel(), 0.0f);
}

TEST(CameraRig, TrackingSpaceAndCentreEyeInTheWorld)
{
    CameraRig rig;
    rig.SetTrackingSpace(TrackingSpace{Vector3(1.0f, 2.0f, 3.0f), Quaternion::AngleAxis(90.0f, Vector3::Up()),
                                       Vector3(2.0f, 2.0f, 2.0f)});
    const TrackingSpace& space = rig.TrackingSpaceNode();
    // Scale, then turn, then move: (0, 0.5, 1) doubles to (0, 1, 2), turns to (2, 1, 0), and
    // adding (1, 2, 3) gives (3, 3, 3). Another order would give a different point.
    const Vector3 world = space.TransformPoint(Vector3(0.0f, 0.5f, 1.0f));
    EXPECT_NEAR(world.x, 3.0f, 1e-5f); // +Z turns onto +X, doubled
    EXPECT_NEAR(world.y, 3.0f, 1e-5f);
    EXPECT_NEAR(world.z, 3.0f, 1e-5f);
    const Vector3 back = space.InverseTransformPoint(world);
    EXPECT_NEAR(back.y, 0.5f, 1e-5f);
    EXPECT_NEAR(back.z, 1.0f, 1e-5f);
    const Vector3 direction = space.TransformDirection(Vector3::Forward());
    EXPECT_NEAR(direction.x, 1.0f, 1e-5f); // no scale on directions
    EXPECT_NEAR(space.Up().y, 1.0f, 1e-5f);
    EXPECT_EQ(space.LossyScale().x, 2.0f);

    rig.SetCenterEyeLocalPose(Pose(Vector3(0.0f, 0.8f, 0.0f), Quaternion::AngleAxis(-90.0f, Vector3::Up())));
    // The eye's local height is scaled with the rest of the space: 2 + 2 * 0.8 = 3.6.
    EXPECT_NEAR(rig.CenterEyePosition().y, 3.6f, 1e-5f);
    const Vector3 forward = rig.CenterEyeForward(); // the two turns cancel
    EXPECT_NEAR(forward.z, 1.0f, 1e-5f);
    EXPECT_NEAR(rig.CenterEyeUp().y, 1.0f, 1e-5f);
}

TEST(Subscriptions, HandlersAddedOrRemovedDuringAnInvocation)
{
    Subscriptions<int> event;
    std::vector<std::string> calls;
    SubscriptionId second = 0;
    event.Subscribe(
        [&](int value)
        {
            calls.push_back("first " + std::to_string(value));
            // Both edits happen while the list is being invoked. The removed handler must not run
            // although its turn was still to come, and the added one must wait for the next
            // Invoke.
            event.Unsubscribe(second);
            event.Subscribe([&](int v) { calls.push_back("added " + std::to_string(v)); });
        });
    second = event.Subscribe([&](int) { calls.push_back("second"); });
    // A null handler is ignored here and gets id 0, unlike the runtime's own subscribe calls,
    // which throw. It also leaves no entry, as the count below shows.
    EXPECT_EQ(event.Subscribe(nullptr), 0u);
    event.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1"}));
    // Three handlers were subscribed and one removed, leaving the first one and the one it added.
    EXPECT_EQ(event.Count(), 2);
    calls.clear();
    event.Invoke(2);
    // This pass adds yet another handler, which again stays silent. Removing `second` a second
    // time has no effect.
    EXPECT_EQ(calls, (std::vector<std::string>{"first 2", "added 2"}));
}

} // namespace
} // namespace Duskvane::Platform

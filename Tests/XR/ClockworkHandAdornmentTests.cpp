/*
 * Tests the plates that ClockworkHandAdornment shows on the backs of tracked hands, from their
 * JSON files to their place in the scene. The first tests call the static pieces alone: decoding a
 * plate, deciding whether a hand may show one, and checking joint and tracking-space poses. The
 * fixture then runs the whole component, where a frame means the scene first, the hand service
 * second and UpdateVisuals last. A plate needs fresh data from both the service and the passed
 * sample, and each test spoils one condition and looks at which plates disappear.
 */
#include "XR/ClockworkHandAdornment.h"

#include "Contracts/Errors.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"
#include "Platform/XR/CameraRig.h"
#include "Platform/XR/HeadsetRuntime.h"
#include "XRTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace Duskvane::XR
{
namespace
{

using Interaction::HandPoseSample;
using Platform::Quaternion;
using Platform::Vector3;
using Platform::XRHand;
using Adornment = ClockworkHandAdornment;

// --- Plate files ------------------------------------------------------------------------------

// A plate of `vertices` vertices in a row and one triangle, as JSON; `edit` changes it first.
std::string PlateJson(int vertices = 3, const std::function<void(nlohmann::json&)>& edit = {})
{
    // Vertices lie 0.01 apart in x and alternate between z = 0 and z = 0.01, so three of them give
    // (0,0,0), (0.01,0,0.01) and (0.02,0,0). The single triangle uses the first three whatever the
    // count, which keeps a plate of 20001 vertices well formed except for its size.
    nlohmann::json plate;
    plate["version"] = 1;
    std::vector<double> positions;
    std::vector<double> normals;
    std::vector<double> colors;
    for (int v = 0; v < vertices; ++v)
    {
        positions.insert(positions.end(), {0.01 * v, 0.0, 0.01 * (v % 2)});
        normals.insert(normals.end(), {0.0, 1.0, 0.0});
        colors.insert(colors.end(), {1.0, 0.5, 0.0, 1.0});
    }
    plate["positions"] = positions;
    plate["normals"] = normals;
    plate["colors"] = colors;
    plate["triangles"] = std::vector<int>{0, 1, 2};
    if (edit)
    {
        edit(plate);
    }
    return plate.dump();
}

std::string DecodeFailure(std::string_view json)
{
    try
    {
        // Only InvalidOperationError is turned into text. Any other exception, such as one from
        // the JSON library, escapes and fails the test, so malformed text must reach callers as
        // this one error type.
        Adornment::DecodeMesh(json, "Plate");
    }
    catch (const InvalidOperationError& failure)
    {
        return failure.what();
    }
    return "decoded";
}

TEST(ClockworkPlateDecoding, AWellFormedPlateBecomesAVertexColouredMesh)
{
    const auto mesh = Adornment::DecodeMesh(PlateJson(3, [](nlohmann::json& p) { p["comment"] = "ignored"; }),
                                            "ClockworkPlate.Left");
    EXPECT_EQ(mesh->Name(), "ClockworkPlate.Left");
    ASSERT_EQ(mesh->VertexCount(), 3);
    Tests::ExpectNear(mesh->Vertices()[1], Vector3(0.01f, 0.0f, 0.01f));
    Tests::ExpectNear(mesh->Normals()[2], Vector3::Up());
    // 0.5 * 255 is 127.5, which rounds up to 128; cutting off the fraction would give 127.
    EXPECT_EQ(mesh->Colors()[0], Platform::Color32(255, 128, 0, 255));
    EXPECT_EQ(mesh->IndexCount(0), 3);
    Tests::ExpectNear(mesh->Bounds().Max(), Vector3(0.02f, 0.0f, 0.01f));
    // 20000 vertices is the most a plate may have.
    EXPECT_EQ(DecodeFailure(PlateJson(20000, [](nlohmann::json&) {})), "decoded");
}

TEST(ClockworkPlateDecoding, EachMalformedPlateIsRefusedWithItsReason)
{
    const std::string streams(Adornment::InvalidStreams);
    const std::string nonfinite(Adornment::NonfiniteMesh);
    const std::string index(Adornment::InvalidIndex);
    struct Case
    {
        const char* what;
        std::string json;
        std::string reason;
    };
    // Each edit starts from a valid three-vertex plate, so the change made by the case is the only
    // reason for refusal.
    const auto edited = [](const std::function<void(nlohmann::json&)>& edit) { return PlateJson(3, edit); };
    // Cases come in three groups by the reason expected. Wrong shape, count or type gives the
    // stream error, including the index 1.5. Numbers that are finite as doubles but not as floats,
    // such as 1e39 against a float limit near 3.4e38, give the nonfinite error, as does a normal
    // of length 0.17. Whole-number indices outside 0 to 2 give the index error; 5000000000 must be
    // refused before it is narrowed, or it could wrap into a smaller number.
    const Case cases[] = {
        {"no record", "null", streams},
        {"not an object", "[1, 2, 3]", streams},
        {"not JSON", "{\"version\": 1,", streams},
        {"empty text", "", streams},
        {"a field of the wrong type", edited([](auto& p) { p["positions"] = "many"; }), streams},
        {"no version", edited([](auto& p) { p.erase("version"); }), streams},
        {"version 2", edited([](auto& p) { p["version"] = 2; }), streams},
        {"no positions", edited([](auto& p) { p.erase("positions"); }), streams},
        {"positions not in threes", edited([](auto& p) { p["positions"].push_back(0.0); }), streams},
        {"20001 vertices", PlateJson(20001), streams},
        {"a normal short", edited([](auto& p) { p["normals"].erase(p["normals"].size() - 1); }), streams},
        {"a colour short", edited([](auto& p) { p["colors"].erase(p["colors"].size() - 1); }), streams},
        {"no triangles", edited([](auto& p) { p["triangles"] = nlohmann::json::array(); }), streams},
        {"triangles not in threes", edited([](auto& p) { p["triangles"].push_back(0); }), streams},
        {"a fractional index", edited([](auto& p) { p["triangles"][1] = 1.5; }), streams},
        {"a position past single precision", edited([](auto& p) { p["positions"][4] = 1e39; }), nonfinite},
        {"a colour past single precision", edited([](auto& p) { p["colors"][7] = -1e300; }), nonfinite},
        {"a short normal", edited([](auto& p) { p["normals"] = {0, 1, 0, 0.1, 0.1, 0.1, 0, 1, 0}; }), nonfinite},
        {"an index equal to the vertex count", edited([](auto& p) { p["triangles"][2] = 3; }), index},
        {"a negative index", edited([](auto& p) { p["triangles"][0] = -1; }), index},
        {"an index past 32 bits", edited([](auto& p) { p["triangles"][0] = 5000000000LL; }), index},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(DecodeFailure(c.json), c.reason) << c.what;
    }
}

TEST(ClockworkPlateDecoding, ThePackedPlatesDecodeAndMirrorEachOther)
{
    const auto resources = Tests::RepositoryResources();
    const auto left = resources->LoadText("ClockworkHand/clockwork_plate_left");
    const auto right = resources->LoadText("ClockworkHand/clockwork_plate_right");
    ASSERT_TRUE(left && right);
    const auto leftMesh = Adornment::DecodeMesh(left->Text(), Adornment::LeftLabel);
    const auto rightMesh = Adornment::DecodeMesh(right->Text(), Adornment::RightLabel);
    // Guards the loop below, which would pass without checking anything if both plates were empty.
    ASSERT_GT(leftMesh->VertexCount(), 100);
    ASSERT_EQ(leftMesh->VertexCount(), rightMesh->VertexCount());
    for (int32_t v = 0; v < leftMesh->VertexCount(); ++v)
    {
        const Vector3 l = leftMesh->Vertices()[static_cast<std::size_t>(v)];
        // The plates must list their vertices in the same order, since vertex v is compared with
        // vertex v, mirrored in x.
        Tests::ExpectNear(rightMesh->Vertices()[static_cast<std::size_t>(v)], Vector3(-l.x, l.y, l.z));
    }
    // Authored in the joint's frame: on the back of the hand (above the joint), a few centimetres
    // across, forward of the joint toward the knuckles.
    const Platform::Bounds bounds = leftMesh->Bounds();
    EXPECT_GT(bounds.Min().y, 0.005f);
    EXPECT_LT(bounds.Size().x, 0.08f);
    EXPECT_GT(bounds.center.z, 0.0f);
}

// --- The pieces --------------------------------------------------------------------------------

TEST(ClockworkHandPieces, CanShowOnlyFreshRealUnsuppressedHands)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(Adornment::CanShow(true, true, false, false, 0.0));
    EXPECT_TRUE(Adornment::CanShow(true, true, false, false, 0.15));
    // The accepted ages run from 0 to 0.15 s, both ends included. A negative age means data from
    // the future, and NaN fails every ordered comparison, so the age must be tested for lying
    // inside the range and not for lying outside it.
    for (double age : {0.16, -0.01, nan, inf, -inf})
    {
        EXPECT_FALSE(Adornment::CanShow(true, true, false, false, age)) << age;
    }
    EXPECT_FALSE(Adornment::CanShow(false, true, false, false, 0.0));
    EXPECT_FALSE(Adornment::CanShow(true, false, false, false, 0.0));
    EXPECT_FALSE(Adornment::CanShow(true, true, true, false, 0.0));
    EXPECT_FALSE(Adornment::CanShow(true, true, false, true, 0.0));
}

TEST(ClockworkHandPieces, WorldPoseNeedsAUnitRotationAndAUniformScale)
{
    // Scaling the four components by the square root makes the squared length equal lengthSq. The
    // cases below accept 1.0009 and refuse 1.002, so small drift from a unit rotation is
    // tolerated.
    const auto scaled = [](const Quaternion& q, float lengthSq)
    {
        const float s = std::sqrt(lengthSq);
        return Quaternion(q.x * s, q.y * s, q.z * s, q.w * s);
    };
    const Quaternion turn = Quaternion::AngleAxis(30.0f, Vector3::Up());
    Vector3 position;
    Quaternion rotation;
    float scale = 0.0f;
    EXPECT_TRUE(Adornment::TryWorldPose(Platform::Pose(Vector3(1, 2, 3), scaled(turn, 1.0009f)), nullptr, position,
                                        rotation, scale));
    // Without a tracking space the pose is taken as world space already, at scale 1.
    EXPECT_EQ(scale, 1.0f);
    EXPECT_FALSE(Adornment::TryWorldPose(Platform::Pose(Vector3(), scaled(turn, 1.002f)), nullptr, position, rotation,
                                         scale));
    EXPECT_FALSE(Adornment::TryWorldPose(Platform::Pose(Vector3(std::nanf(""), 0, 0), turn), nullptr, position,
                                         rotation, scale));

    Platform::TrackingSpace node{Vector3(0.0f, 1.0f, 0.0f), Quaternion::AngleAxis(90.0f, Vector3::Up()),
                                 Vector3(2.0f, 2.0f, 2.0f)};
    // The point (0, 0, 1) is scaled to (0, 0, 2), turned by 90 degrees about up to (2, 0, 0), and
    // moved up to (2, 1, 0). Doing these steps in another order would give another point.
    ASSERT_TRUE(Adornment::TryWorldPose(Platform::Pose(Vector3(0, 0, 1), turn), &node, position, rotation, scale));
    Tests::ExpectNear(position, Vector3(2.0f, 1.0f, 0.0f));
    EXPECT_NEAR(Quaternion::Angle(rotation, node.rotation * turn), 0.0f, 0.05f);
    EXPECT_EQ(scale, 2.0f);
    // One case for each way to be unfit: axes that differ by 0.001, a mirroring negative scale,
    // zero, and NaN. The first three axes-equal checks alone would not catch the negative and zero
    // ones.
    for (const Vector3& bad : {Vector3(1.0f, 1.0f, 1.001f), Vector3(-1.0f, -1.0f, -1.0f), Vector3(0.0f, 0.0f, 0.0f),
                               Vector3(1.0f, std::nanf(""), 1.0f)})
    {
        node.scale = bad;
        EXPECT_FALSE(Adornment::TryWorldPose(Platform::Pose(Vector3(), turn), &node, position, rotation, scale));
    }
}

TEST(ClockworkHandPieces, TheJointMustPointAtTheKnuckleWithItsUpOutOfTheBack)
{
    const Vector3 joint(0.0f, 1.0f, 0.0f);
    const Vector3 distal = joint + Vector3(0.0f, 0.0f, 0.04f);
    struct Case
    {
        float yawDegrees; // the joint turned away from the knuckle
        Vector3 back;
        bool matches;
    };
    // Two directions are compared: the joint's forward with the way to the knuckle, and its up
    // with the back normal. The back is normalised first: (0, 0.7, 0.7) has length 0.99, and 0.7 /
    // 0.99 is 0.707. A vector of length 0.7 is refused even though it points straight up, because
    // its length shows that it is no real normal.
    const Case cases[] = {
        {0.0f, Vector3::Up(), true},
        {30.0f, Vector3::Up(), true},   // forward . d = 0.87
        {40.0f, Vector3::Up(), false},  // 0.77
        {0.0f, Vector3::Down(), false}, // palm up
        {0.0f, Vector3(0.0f, 0.7f, 0.7f), true},   // up . back = 0.707
        {0.0f, Vector3(0.0f, 0.6f, 0.8f), false},  // 0.6
        {0.0f, Vector3(0.0f, 0.7f, 0.0f), false},  // too short to be a back normal
        {0.0f, Vector3(0.0f, std::nanf(""), 0.0f), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Adornment::MatchesJointConvention(joint, Quaternion::AngleAxis(c.yawDegrees, Vector3::Up()), distal,
                                                    c.back),
                  c.matches)
            << c.yawDegrees << " " << c.back.x << "," << c.back.y << "," << c.back.z;
    }
    // The knuckle is only 0.00005 from the joint, too close to give a dependable direction, so the
    // pose is refused although it points the right way.
    EXPECT_FALSE(Adornment::MatchesJointConvention(joint, Quaternion::Identity(), joint + Vector3(0, 0, 5e-5f),
                                                   Vector3::Up()));
}

// --- The component -----------------------------------------------------------------------------

class ClockworkHandAdornmentTest : public Tests::XRTest
{
protected:
    void SetUp() override
    {
        XRTest::SetUp();
        adornment = scene.CreateNode("ClockworkHandAdornment")->AddComponent<Adornment>();
        // Raised and turned, so a plate placed in tracking space instead of world space would fail
        // the position and rotation checks.
        rig.SetTrackingSpace(Platform::TrackingSpace{Vector3(0.0f, 0.8f, 0.0f), Quaternion::AngleAxis(30.0f, Vector3::Up()),
                                                     Vector3::One()});
        adornment->Configure(&rig.TrackingSpaceNode(), 0.0f);
        for (XRHand hand : {XRHand::Left, XRHand::Right})
        {
            runtime.Hands().SetJoints(hand, Tests::FlatHand(hand == XRHand::Left, Vector3(0.0f, 0.0f, 0.3f)));
            runtime.Hands().SetTracked(hand, true);
        }
    }

    // A sample that meets the conditions for showing a plate at the given time, so tests can
    // change one field and know what hid the plate.
    static HandPoseSample Sample(bool left, double time)
    {
        HandPoseSample s;
        s.Tracked = true;
        s.HasPalmPose = true;
        s.IsLeft = left;
        s.BackNormal = Interaction::SampleVector3(0.0f, 1.0f, 0.0f);
        s.FrameTime = time;
        return s;
    }

    // A frame: the scene, the service's regular update (unless it stalls), then the orchestration's
    // call with fresh samples.
    void Frame(float seconds = 1.0f / 72.0f, bool serviceUpdates = true)
    {
        // The order matters. RunFrame advances the clock and leaves the plates hidden unless
        // UpdateVisuals follows, the service then delivers its joints, and the time is read after
        // both so that default samples have age 0. With serviceUpdates false the joints keep the
        // age of the last delivery.
        scene.RunFrame(seconds);
        if (serviceUpdates)
        {
            runtime.Hands().Update(Platform::HandsUpdateType::Regular);
        }
        const double now = Platform::Time::UnscaledTimeAsDouble();
        adornment->UpdateVisuals(true, left.value_or(Sample(true, now)), right.value_or(Sample(false, now)), now);
    }

    Platform::SceneNode* Plate(std::string_view label) const
    {
        return adornment->Node().FindChild(label);
    }

    Platform::Log::Capture capture;
    Platform::HeadsetRuntime runtime;
    Platform::Scene scene;
    Platform::CameraRig rig;
    // Owned by the scene; this is only a way to reach it.
    Adornment* adornment = nullptr;
    // When set, these replace the fresh default sample in each Frame until they are reset.
    std::optional<HandPoseSample> left;
    std::optional<HandPoseSample> right;
};

TEST_F(ClockworkHandAdornmentTest, PlatesSitOnTheMiddleMetacarpalOfEachFreshHand)
{
    Frame(); // loads and binds
    Frame(); // the first service update reaches the component
    ASSERT_TRUE(adornment->Loaded());
    EXPECT_TRUE(adornment->LeftVisible());
    EXPECT_TRUE(adornment->RightVisible());
    EXPECT_TRUE(capture.Texts(Platform::LogLevel::Warning).empty());

    Platform::SceneNode* plate = Plate(Adornment::LeftLabel);
    ASSERT_NE(plate, nullptr);
    const Tests::HandJoints hand = Tests::FlatHand(true, Vector3(0.0f, 0.0f, 0.3f));
    const Vector3 joint = hand[static_cast<std::size_t>(Platform::ToIndex(Platform::HandJointId::MiddleMetacarpal))]
                              .pose.position;
    // The service reports joints in tracking space, so the expected place is the joint carried
    // through the rig's node.
    Tests::ExpectNear(plate->Position(), rig.TrackingSpaceNode().TransformPoint(joint));
    EXPECT_NEAR(Quaternion::Angle(plate->Rotation(), rig.TrackingSpaceNode().rotation), 0.0f, 0.05f);
    auto* renderer = plate->GetComponent<Platform::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_FALSE(renderer->CastShadows());
    EXPECT_FALSE(renderer->ReceiveShadows());
    EXPECT_EQ(renderer->SharedMaterial()->Name(), "ClockworkHandVertex");
    EXPECT_EQ(renderer->DrawnMesh()->Name(), "ClockworkPlate.Left");
    EXPECT_EQ(Plate(Adornment::RightLabel)->GetComponent<Platform::MeshRenderer>()->DrawnMesh()->Name(),
              "ClockworkPlate.Right");

    // A frame in which the orchestration calls nothing still ends with both plates hidden.
    scene.RunFrame(0.01f);
    EXPECT_FALSE(adornment->LeftVisible());
    EXPECT_FALSE(adornment->RightVisible());
    Frame();
    EXPECT_TRUE(adornment->LeftVisible());
    adornment->Hide();
    EXPECT_FALSE(adornment->LeftVisible());
}

TEST_F(ClockworkHandAdornmentTest, StaleOrUnfitHandDataHidesThatHandsPlate)
{
    Frame();
    Frame();
    ASSERT_TRUE(adornment->LeftVisible());

    // The service's last update is 0.16 s old, though the sample itself is fresh.
    Frame(0.16f, false);
    // The sample and the joints are aged separately: 0.16 s without a service update passes the
    // 0.15 s limit and hides the plate, while 0.1 s after a fresh update, below, does not.
    EXPECT_FALSE(adornment->LeftVisible());
    Frame();
    Frame(0.1f, false);
    EXPECT_TRUE(adornment->LeftVisible());

    struct Case
    {
        const char* what;
        std::function<void(HandPoseSample&, double now)> change;
    };
    const Case cases[] = {
        {"from the future", [](HandPoseSample& s, double now) { s.FrameTime = now + 0.01; }},
        {"stale", [](HandPoseSample& s, double now) { s.FrameTime = now - 0.2; }},
        {"synthetic", [](HandPoseSample& s, double) { s.Synthetic = true; }},
        {"no palm pose", [](HandPoseSample& s, double) { s.HasPalmPose = false; }},
        {"palm up", [](HandPoseSample& s, double) { s.BackNormal = Interaction::SampleVector3(0.0f, -1.0f, 0.0f); }},
        {"no back normal", [](HandPoseSample& s, double) { s.BackNormal = Interaction::SampleVector3(); }},
        {"time not a number", [](HandPoseSample& s, double) { s.FrameTime = std::nan(""); }},
    };
    for (const Case& c : cases)
    {
        // The sample must be stamped before Frame moves the clock, so this predicts the time that
        // Frame will reach with its default step of 1/72 s. With the present time instead, the
        // samples would already be one frame old.
        const double next = Platform::Time::UnscaledTimeAsDouble() + 1.0 / 72.0;
        HandPoseSample s = Sample(true, next);
        c.change(s, next);
        left = s;
        Frame();
        EXPECT_FALSE(adornment->LeftVisible()) << c.what;
        // The right hand is the control: it shows that the bad sample affects its own hand alone
        // and that the rest of the frame worked.
        EXPECT_TRUE(adornment->RightVisible()) << c.what;
    }
    left.reset();

    // A suppressed hand hides both plates; so does not being permitted.
    HandPoseSample suppressed = Sample(false, Platform::Time::UnscaledTimeAsDouble() + 1.0 / 72.0);
    // Unlike the faults above, suppression on one hand counts for both, so the left plate goes too
    // although its sample is fresh.
    suppressed.AimSuppressed = true;
    right = suppressed;
    Frame();
    EXPECT_FALSE(adornment->LeftVisible());
    EXPECT_FALSE(adornment->RightVisible());
    right.reset();
    Frame();
    EXPECT_TRUE(adornment->RightVisible());
    adornment->UpdateVisuals(false, Sample(true, 0.0), Sample(false, 0.0), 0.0);
    EXPECT_FALSE(adornment->RightVisible());

    // A hand the service no longer tracks.
    runtime.Hands().SetTracked(XRHand::Right, false);
    // Both samples are still good here. The right plate goes because the service itself has lost
    // the hand, so the sample's word is not enough.
    Frame();
    EXPECT_FALSE(adornment->RightVisible());
    EXPECT_TRUE(adornment->LeftVisible());
}

TEST_F(ClockworkHandAdornmentTest, ATrackingSpaceThatIsNotUniformlyScaledShowsNothing)
{
    // Configure is not called again, so the component has to read the tracking space afresh each
    // frame through the node it was given.
    rig.SetTrackingSpace(Platform::TrackingSpace{Vector3(), Quaternion::Identity(), Vector3(1.0f, 1.0f, 1.001f)});
    Frame();
    Frame();
    EXPECT_FALSE(adornment->LeftVisible());
    rig.SetTrackingSpace(Platform::TrackingSpace{Vector3(), Quaternion::Identity(), Vector3(1.5f, 1.5f, 1.5f)});
    Frame();
    ASSERT_TRUE(adornment->LeftVisible());
    // The plate takes over the tracking space's scale, so it keeps its proportion to the hand.
    Tests::ExpectNear(Plate(Adornment::LeftLabel)->LocalScale(), Vector3(1.5f, 1.5f, 1.5f));
}

TEST_F(ClockworkHandAdornmentTest, AStoppedServiceHidesThePlatesUntilItRunsAgain)
{
    Frame();
    Frame();
    ASSERT_TRUE(adornment->LeftVisible());
    runtime.Hands().Stop();
    Frame();
    EXPECT_FALSE(adornment->LeftVisible());
    runtime.Hands().Start();
    Frame(); // bound again; the joints arrive with the next update
    Frame();
    EXPECT_TRUE(adornment->LeftVisible());
    adornment->SetEnabled(false);
    EXPECT_FALSE(adornment->LeftVisible());
    // Disabling must also give up the subscription, or the service would go on calling a component
    // that is switched off.
    EXPECT_EQ(runtime.Hands().HandsUpdatedSubscriberCount(), 0);
}

TEST_F(ClockworkHandAdornmentTest, DepthBiasIsClampedAndReachesTheMaterial)
{
    struct Case
    {
        float given;
        float stored;
    };
    // Values are held between 0 and 0.012. Infinity becomes 0 and not the upper limit, so
    // non-finite input has to be caught before the clamp.
    for (const Case& c : {Case{0.02f, 0.012f}, Case{-0.01f, 0.0f}, Case{std::nanf(""), 0.0f},
                          Case{std::numeric_limits<float>::infinity(), 0.0f}, Case{0.005f, 0.005f}})
    {
        adornment->Configure(&rig.TrackingSpaceNode(), c.given);
        EXPECT_EQ(adornment->DepthBiasM(), c.stored) << c.given;
    }
    // The first frame builds the material, which must pick up the last bias configured before it
    // existed, 0.005. The Configure call after it then has to reach the existing material at once,
    // with no frame in between.
    Frame();
    const int32_t bias = Platform::ShaderProperty::ToId(Adornment::DepthBiasProperty);
    const Platform::Material* material =
        Plate(Adornment::LeftLabel)->GetComponent<Platform::MeshRenderer>()->SharedMaterial();
    EXPECT_FLOAT_EQ(material->GetFloat(bias), 0.005f);
    adornment->Configure(&rig.TrackingSpaceNode(), 0.02f);
    EXPECT_FLOAT_EQ(material->GetFloat(bias), 0.012f);
}

using Files = std::vector<std::pair<std::string, std::string>>;

// A resource root holding only the given plate files, the default root while it lives.
class PlateFolder
{
public:
    // The process id keeps test processes that run at the same time out of each other's folders.
    // Anything left under that name is deleted first, so no old plate can stand in for a missing
    // one.
    explicit PlateFolder(const Files& files)
        : _root(std::filesystem::temp_directory_path() / ("duskvane-plates-" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(_root);
        std::filesystem::create_directories(_root / "ClockworkHand");
        for (const auto& [name, text] : files)
        {
            // The stream is a temporary, so the file is closed and complete when the statement
            // ends.
            std::ofstream(_root / "ClockworkHand" / (name + ".json")) << text;
        }
        Platform::Resources::SetDefaultRoot(_root);
    }
    ~PlateFolder() { std::filesystem::remove_all(_root); }

private:
    std::filesystem::path _root;
};

TEST_F(ClockworkHandAdornmentTest, AResourceProblemDisablesTheFeatureForGoodWithOneWarning)
{
    struct Case
    {
        const char* what;
        // Sets up the problem and returns the folder that must stay in place while the case runs,
        // or null when no plate files are needed.
        std::function<std::unique_ptr<PlateFolder>()> prepare;
        std::string_view reason;
    };
    const Case cases[] = {
        {"shader", []
         {
             Platform::ShaderLibrary::Remove(Adornment::ShaderName);
             return nullptr;
         },
         Adornment::ShaderMissing},
        {"right plate", [] { return std::make_unique<PlateFolder>(Files{{"clockwork_plate_left", PlateJson()}}); },
         Adornment::PlateDataMissing},
        {"malformed plate",
         []
         {
             return std::make_unique<PlateFolder>(
                 Files{{"clockwork_plate_left", PlateJson(3, [](nlohmann::json& p) { p["version"] = 2; })},
                       {"clockwork_plate_right", PlateJson()}});
         },
         Adornment::InvalidStreams},
    };
    for (const Case& c : cases)
    {
        // Clears what the case before changed, such as the removed shader. The log is emptied as
        // well, because the check below compares the full list of warnings.
        ResetAll();
        capture.Clear();
        const std::unique_ptr<PlateFolder> folder = c.prepare();
        // A new component for each case, since a failure is final for the one that met it.
        auto* component = scene.CreateNode("ClockworkHandAdornment")->AddComponent<Adornment>();
        // Several frames, so that a component which tried again or repeated its warning would be
        // caught.
        for (int i = 0; i < 3; ++i)
        {
            scene.RunFrame(0.01f);
            runtime.Hands().Update(Platform::HandsUpdateType::Regular);
            const double now = Platform::Time::UnscaledTimeAsDouble();
            component->UpdateVisuals(true, Sample(true, now), Sample(false, now), now);
        }
        EXPECT_TRUE(component->Failed()) << c.what;
        EXPECT_FALSE(component->LeftVisible()) << c.what;
        EXPECT_FALSE(component->RightVisible()) << c.what;
        // No plate node may be left behind, even when one plate was good and only the other was
        // missing.
        EXPECT_EQ(component->Node().ChildCount(), 0) << c.what;
        EXPECT_EQ(capture.Texts(Platform::LogLevel::Warning),
                  (std::vector<std::string>{std::string(Adornment::DisabledWarning) + std::string(c.reason)}))
            << c.what;
        scene.Destroy(&component->Node());
    }
}

} // namespace
} // namespace Duskvane::XR

/*
 * Runs the saved-table lookup against a simulated headset and checks how it ends: the status text,
 * surfaces, log line and anchor handles. Tests put anchors and rooms into the runtime's room data,
 * set the permission, start the source and step frames until it stops loading. The source and the
 * headset's answers move on one shared clock, so time limits are tested by the length of the
 * steps. Fetch scripts have to be set before the lookup they should affect. The last tests call
 * the static label and batch helpers without a scene.
 */
#include "XR/SceneTableSource.h"

#include "Contracts/Errors.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Services/Log.h"
#include "Platform/XR/CameraRig.h"
#include "Platform/XR/HeadsetRuntime.h"
#include "XRTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Duskvane::XR
{
namespace
{

using Platform::AnchorFetchKind;
using Platform::AnchorUuid;
using Platform::PermissionAnswer;
using Platform::Quaternion;
using Platform::SavedAnchor;
using Platform::Vector3;
using Texts = SceneTableSource::Texts;

constexpr std::string_view Permission = SceneTableSource::ScenePermission;

// The first half is the same for each id, so n alone tells anchors apart, and a test can rebuild
// an id from its number, as with Id(1) for the room that Save adds.
AnchorUuid Id(uint64_t n)
{
    return AnchorUuid{0x7AB1E, n};
}

// A level table top: a plane anchor whose local Z points up (its local -Y forward).
SavedAnchor Table(uint64_t id, const std::string& labels = "TABLE", float height = 0.75f)
{
    SavedAnchor table;
    table.Uuid = Id(id);
    table.Labels = Platform::AnchorLabels{true, labels};
    table.Locatable = true;
    // The remainder spreads the tables along x: id 10 gives 3 and x = 0.3, id 11 gives 4 and x =
    // 0.4. Ids seven apart share a centre.
    table.Pose.Position = Vector3(0.1f * static_cast<float>(id % 7), height, 0.6f);
    table.Pose.Rotation = Quaternion::AngleAxis(-90.0f, Vector3::Right());
    // The rectangle runs from -0.6 to 0.6 and from -0.4 to 0.4, so it is centred on the anchor.
    // The surface's centre therefore lies at the anchor's own height, with a width of 1.2 and a
    // depth of 0.8.
    table.PlaneBounds = Platform::AnchorPlaneBounds{true, Platform::Rect(-0.6f, -0.4f, 1.2f, 0.8f)};
    return table;
}

SavedAnchor Plain(uint64_t id, const std::string& labels = "WALL_FACE")
{
    SavedAnchor anchor;
    anchor.Uuid = Id(id);
    anchor.Labels = Platform::AnchorLabels{true, labels};
    return anchor;
}

SavedAnchor Room(uint64_t id, std::vector<AnchorUuid> children)
{
    SavedAnchor room;
    room.Uuid = Id(id);
    room.IsRoom = true;
    room.ChildIds = std::move(children);
    return room;
}

// The lookup on a scene node with the simulated headset; a frame runs the scene, then lets the
// headset's answers arrive.
class SceneTableSourceTest : public Tests::XRTest
{
protected:
    // The source is left idle here, so that a test can shape the saved data and the permission
    // before Initialize, which starts the lookup at once when the permission is granted.
    void SetUp() override
    {
        XRTest::SetUp();
        source = scene.CreateNode("Scene tables")->AddComponent<SceneTableSource>();
    }

    Platform::SavedRoomData& RoomData() { return runtime.RoomData(); }

    // One saved room holding the given anchors.
    void Save(const std::vector<SavedAnchor>& children)
    {
        // The children go in first because Add hands back the ids the room needs. The room takes
        // Id(1), so call this once per test.
        std::vector<AnchorUuid> ids;
        for (const SavedAnchor& child : children)
        {
            ids.push_back(RoomData().Add(child));
        }
        RoomData().Add(Room(1, ids));
    }

    void Frame(float seconds = 1.0f / 72.0f)
    {
        scene.RunFrame(seconds);
        runtime.Pump(Platform::Time::RealtimeSinceStartup());
    }

    // Frames until the lookup ends (at most `limit`).
    void RunToEnd(int limit = 2000, float seconds = 1.0f / 72.0f)
    {
        // The limit keeps a lookup that does not end from hanging the run. The default of 2000
        // frames at 1/72 s is about 27.8 s, well past the 12 s a query may take.
        for (int i = 0; i < limit && source->IsLoading(); ++i)
        {
            Frame(seconds);
        }
        ASSERT_FALSE(source->IsLoading());
    }

    void ExpectEveryHandleReleasedOnce()
    {
        // The extra frame lets releases and late answers settle before counting. Live handles
        // above zero mean a release was missed; stale releases mean a handle was let go twice.
        Frame();
        EXPECT_EQ(RoomData().LiveHandleCount(), 0);
        EXPECT_EQ(RoomData().StaleReleaseCount(), 0);
        EXPECT_EQ(RoomData().PendingLocateCount(), 0);
    }

    std::string SummaryLine() const
    {
        for (const std::string& line : capture.Texts(Platform::LogLevel::Info))
        {
            if (line.starts_with("[SceneTable]"))
            {
                return line;
            }
        }
        return {};
    }

    Platform::Log::Capture capture;
    // Members are destroyed from the last to the first, so the scene and the source in it go while
    // the runtime and the log capture still exist. Keep the runtime above the scene.
    Platform::HeadsetRuntime runtime;
    Platform::Scene scene;
    Platform::CameraRig rig;
    SceneTableSource* source = nullptr;
};

TEST_F(SceneTableSourceTest, AGrantedPermissionStartsAtOnceAndFindsTheTables)
{
    Save({Table(10), Table(11, " desk , STORAGE"), Plain(12)});
    runtime.Permissions().Grant(Permission);
    EXPECT_EQ(source->Status(), Texts::Idle);
    source->Initialize(&rig);
    EXPECT_EQ(source->Status(), Texts::Looking);
    EXPECT_TRUE(source->IsLoading());
    RunToEnd();
    EXPECT_EQ(runtime.Permissions().RequestCount(), 0); // no dialog
    EXPECT_EQ(source->Status(), Texts::Found);
    ASSERT_EQ(source->Surfaces().size(), 2u);
    // Level, at the table's height, as wide and deep as the saved rectangle.
    for (const Interaction::SceneTableSurface& surface : source->Surfaces())
    {
        EXPECT_NEAR(surface.Center.Y, 0.75f, 1e-5f);
        EXPECT_NEAR(surface.Width, 1.2f, 1e-5f);
        EXPECT_NEAR(surface.Depth, 0.8f, 1e-5f);
    }
    EXPECT_EQ(SummaryLine(), "[SceneTable] rooms=1 anchors=3 tableLabel=True surfaces=2 unlocalized=0 "
                             "invalidBounds=0 status=Saved table found. Check its outline before placing.");
    ExpectEveryHandleReleasedOnce();

    // The surfaces stay after the lookup, until the next one or a cancel.
    EXPECT_EQ(source->Surfaces().size(), 2u);
    source->Cancel();
    EXPECT_TRUE(source->Surfaces().empty());
    EXPECT_EQ(source->Status(), Texts::Stopped);
}

TEST_F(SceneTableSourceTest, EveryAnswerToThePermissionDialogHasItsText)
{
    Save({Table(10)});
    struct Case
    {
        std::optional<PermissionAnswer> answer; // none: the system grants it without a dialog answer
        std::string_view status;
    };
    const Case cases[] = {
        {PermissionAnswer::Denied, Texts::PermissionDenied},
        {PermissionAnswer::Dismissed, Texts::PermissionDismissed},
        {PermissionAnswer::Granted, Texts::Found},
        {std::nullopt, Texts::Found},
    };
    for (const Case& c : cases)
    {
        // Each case needs a source without permission. The third case leaves it granted, and
        // without the revoke the fourth would start its lookup at Initialize and not show the idle
        // text.
        runtime.Permissions().Revoke(Permission);
        source->Cancel();
        source->Initialize(&rig);
        EXPECT_EQ(source->Status(), Texts::Idle);
        source->BeginQuery(true);
        EXPECT_EQ(source->Status(), Texts::WaitingPermission);
        EXPECT_TRUE(source->IsLoading());
        Frame();
        if (c.answer)
        {
            runtime.Permissions().Answer(Permission, *c.answer);
        }
        else
        {
            runtime.Permissions().Grant(Permission); // noticed by the per-frame check
        }
        RunToEnd();
        EXPECT_EQ(source->Status(), c.status);
    }
    ExpectEveryHandleReleasedOnce();
}

TEST_F(SceneTableSourceTest, PermissionWaitsThatEndOtherwise)
{
    Save({Table(10)});
    source->Initialize(&rig);

    // Without leave to ask.
    source->BeginQuery(false);
    EXPECT_EQ(source->Status(), Texts::NotGrantedChoose);
    EXPECT_FALSE(source->IsLoading());

    // No answer within 45 s; the late grant is then ignored.
    source->BeginStartupQuery();
    // 44.9 s is just inside the 45 s limit, and the next 0.2 s makes 45.1 s and ends the wait.
    Frame(44.9f);
    EXPECT_TRUE(source->IsLoading());
    Frame(0.2f);
    EXPECT_EQ(source->Status(), Texts::PermissionTimedOut);
    EXPECT_FALSE(source->IsLoading());
    runtime.Permissions().Answer(Permission, PermissionAnswer::Granted);
    Frame();
    Frame();
    EXPECT_EQ(source->Status(), Texts::PermissionTimedOut);
    EXPECT_EQ(RoomData().FetchCount(AnchorFetchKind::RoomLayout), 0);

    // The start-up lookup happens once per component.
    runtime.Permissions().Revoke(Permission);
    // The permission is gone again, so a second start-up lookup would show the waiting text. The
    // time-out text staying in place shows that the call did nothing.
    source->BeginStartupQuery();
    EXPECT_EQ(source->Status(), Texts::PermissionTimedOut);

    // A denial that arrives after a cancel leaves the cancel's text.
    source->BeginQuery(true);
    Frame();
    source->Cancel();
    runtime.Permissions().Answer(Permission, PermissionAnswer::Denied);
    Frame();
    EXPECT_EQ(source->Status(), Texts::Stopped);

    // A request the platform refuses.
    runtime.Permissions().SetRequestFault("no dialog");
    source->BeginQuery(true);
    EXPECT_EQ(source->Status(), Texts::RequestFailed);
    EXPECT_FALSE(source->IsLoading());
}

TEST_F(SceneTableSourceTest, NotReadyWithoutARigOrWhileDisabled)
{
    runtime.Permissions().Grant(Permission);
    source->Initialize(nullptr);
    EXPECT_EQ(source->Status(), Texts::NotReady);
    source->Initialize(&rig);
    // With the permission granted, Initialize has already begun a lookup. It is stopped first so
    // that the last text comes from the call on the disabled source.
    source->Cancel();
    source->SetEnabled(false);
    source->BeginQuery(true);
    EXPECT_EQ(source->Status(), Texts::NotReady);
}

TEST_F(SceneTableSourceTest, ThreeHundredChildIdsAreFetchedTwoHundredFiftySixInSixBatches)
{
    // The rooms hold 200 and 100 ids. Neither is over the limit of 256 by itself, so the cut shows
    // that the limit counts the ids of both rooms together.
    std::vector<AnchorUuid> first;
    std::vector<AnchorUuid> second;
    for (uint64_t i = 0; i < 300; ++i)
    {
        (i < 200 ? first : second).push_back(RoomData().Add(Plain(100 + i)));
    }
    RoomData().Add(Room(1, first));
    RoomData().Add(Room(2, second));
    runtime.Permissions().Grant(Permission);
    source->Initialize(&rig);
    RunToEnd();
    EXPECT_EQ(RoomData().FetchCount(AnchorFetchKind::ByIds), 6); // five of 50, one of 6
    EXPECT_EQ(source->Status(), Texts::Truncated);
    // The anchors are the 256 that were fetched, not the 300 saved, and none of them carries a
    // table label.
    EXPECT_EQ(SummaryLine(), "[SceneTable] rooms=2 anchors=256 tableLabel=False surfaces=0 unlocalized=0 "
                             "invalidBounds=0 status=No usable table found in the saved scene search. Use manual "
                             "placement.");
    ExpectEveryHandleReleasedOnce();
}

TEST_F(SceneTableSourceTest, AFailedRoomFetchFallsBackToEveryLabelledAnchor)
{
    Save({Table(10), Plain(11)});
    // This failure carries no error text, and for the room fetch it leads to a second attempt
    // through the labels. With an error text the same fetch ends the lookup, as the platform
    // failure test shows.
    RoomData().SetFetchScript(AnchorFetchKind::RoomLayout, Platform::AnchorFetchScript{16, std::nullopt, true, 0});
    runtime.Permissions().Grant(Permission);
    source->Initialize(&rig);
    RunToEnd();
    EXPECT_EQ(RoomData().FetchCount(AnchorFetchKind::SemanticLabels), 1);
    EXPECT_EQ(RoomData().FetchCount(AnchorFetchKind::ByIds), 0);
    EXPECT_EQ(source->Status(), Texts::Found);
    EXPECT_EQ(source->Surfaces().size(), 1u);
    ExpectEveryHandleReleasedOnce();
}

TEST_F(SceneTableSourceTest, UnlocatedAndTiltedTablesAreCountedApart)
{
    SavedAnchor refused = Table(10);
    refused.LocateSucceeds = false;
    SavedAnchor tilted = Table(11);
    tilted.Pose.Rotation = Quaternion::AngleAxis(-70.0f, Vector3::Right()); // 20 degrees off level
    Save({refused, tilted});
    runtime.Permissions().Grant(Permission);
    source->Initialize(&rig);
    // Fetched and located within a few frames; the tilted top is read again every frame.
    for (int i = 0; i < 10; ++i)
    {
        Frame();
    }
    const double start = Platform::Time::RealtimeSinceStartup();
    // The loop can stop for two reasons, and the check after it tells them apart: the lookup must
    // still be running at 2.8 s, which gives a table with a bad reading time to settle.
    while (source->IsLoading() && Platform::Time::RealtimeSinceStartup() - start < 2.8)
    {
        Frame();
    }
    EXPECT_TRUE(source->IsLoading());
    RunToEnd();
    EXPECT_EQ(source->Status(), Texts::NotLevel);
    EXPECT_EQ(SummaryLine(), "[SceneTable] rooms=1 anchors=2 tableLabel=True surfaces=0 unlocalized=1 "
                             "invalidBounds=1 status=Saved tables could not be located as level surfaces. Use "
                             "manual placement.");
    ExpectEveryHandleReleasedOnce();
}

TEST_F(SceneTableSourceTest, SeventeenUsableTablesKeepSixteen)
{
    std::vector<SavedAnchor> tables;
    for (uint64_t i = 0; i < 17; ++i)
    {
        tables.push_back(Table(10 + i));
    }
    Save(tables);
    runtime.Permissions().Grant(Permission);
    source->Initialize(&rig);
    RunToEnd();
    EXPECT_EQ(source->Surfaces().size(), static_cast<std::size_t>(SceneTableSource::MaxSurfaces));
    EXPECT_EQ(source->Status(), Texts::Found);
    // The table beyond the sixteenth is counted as unlocalized, not as one with bad bounds, and
    // the status stays at the found text.
    EXPECT_NE(SummaryLine().find("surfaces=16 unlocalized=1 invalidBounds=0"), std::string::npos);
    ExpectEveryHandleReleasedOnce();
}

TEST_F(SceneTableSourceTest, ATimedOutLookupKeepsWhatItFound)
{
    // Eight rooms handed out one a second: the tables come in at 10 s, two are located at once,
    // the third never answers before the query's 12 s are up.
    SavedAnchor silent = Table(12);
    silent.LocateDelaySeconds = std::nullopt;
    std::vector<AnchorUuid> ids;
    for (const SavedAnchor& table : {Table(10), Table(11), silent})
    {
        ids.push_back(RoomData().Add(table));
    }
    RoomData().Add(Room(1, ids));
    for (uint64_t room = 2; room <= 8; ++room)
    {
        RoomData().Add(Room(room, {}));
    }
    RoomData().SetFetchScript(AnchorFetchKind::RoomLayout, Platform::AnchorFetchScript{1, std::nullopt, false, 0});
    runtime.Permissions().Grant(Permission);
    source->Initialize(&rig);
    RunToEnd(20, 1.0f);
    EXPECT_EQ(source->Status(), Texts::Found);
    EXPECT_EQ(source->Surfaces().size(), 2u);
    // The steps of one second add up without rounding, so the end can be compared exactly: the
    // lookup stops on the frame that reaches the limit.
    EXPECT_DOUBLE_EQ(Platform::Time::RealtimeSinceStartup(), 12.0);
    ExpectEveryHandleReleasedOnce();

    // With nothing found, the time-out has its own text (new tables: the first two stay located).
    SavedAnchor quiet = Table(20);
    quiet.LocateDelaySeconds = std::nullopt;
    const AnchorUuid quietId = RoomData().Add(quiet);
    // Replaces the children of the room, so the earlier tables stay saved but are no longer
    // reached. The one table left never answers, and no surface is found.
    RoomData().Find(Id(1))->ChildIds = std::vector<AnchorUuid>{quietId};
    source->Initialize(&rig);
    RunToEnd(20, 1.0f);
    EXPECT_EQ(source->Status(), Texts::TimedOut);
    ExpectEveryHandleReleasedOnce();
}

TEST_F(SceneTableSourceTest, EndingsWithoutATable)
{
    runtime.Permissions().Grant(Permission);
    // Nothing saved at all.
    source->Initialize(&rig);
    RunToEnd();
    EXPECT_EQ(source->Status(), Texts::NoScene);

    // Anchors, none of them a table ("TABLETOP" is not one).
    Save({Plain(10), Plain(11, "TABLETOP"), Plain(12, "")});
    source->Initialize(&rig);
    RunToEnd();
    EXPECT_EQ(source->Status(), Texts::NoTable);

    // A table that cannot be located, and one whose data cannot be read, are skipped.
    SavedAnchor fixed = Table(20);
    fixed.Locatable = false;
    SavedAnchor broken = Table(21);
    broken.Faulty = true;
    const AnchorUuid fixedId = RoomData().Add(fixed);
    const AnchorUuid brokenId = RoomData().Add(broken);
    // Adds to the children already there, so the room now has three anchors that are no tables and
    // two that are. That changes the ending from no table to a table that could not be used.
    RoomData().Find(Id(1))->ChildIds->insert(RoomData().Find(Id(1))->ChildIds->end(), {fixedId, brokenId});
    source->Initialize(&rig);
    RunToEnd();
    EXPECT_EQ(source->Status(), Texts::NotLevel);
    ExpectEveryHandleReleasedOnce();
}

TEST_F(SceneTableSourceTest, PlatformFailuresEndInTheLoadText)
{
    Save({Table(10)});
    runtime.Permissions().Grant(Permission);
    struct Case
    {
        AnchorFetchKind kind;
        Platform::AnchorFetchScript script;
    };
    // An error text ends the lookup on either fetch. A failure without text ends it for the fetch
    // by ids, while the room fetch would go on to the labels and is therefore not among these
    // cases.
    const Case cases[] = {
        {AnchorFetchKind::RoomLayout, {16, std::string("offline"), false, 0}},
        {AnchorFetchKind::ByIds, {16, std::string("offline"), false, 0}},
        {AnchorFetchKind::ByIds, {16, std::nullopt, true, 0}},
    };
    for (const Case& c : cases)
    {
        // Both scripts go back to their defaults first, or the failure of the case before would
        // carry over.
        RoomData().SetFetchScript(AnchorFetchKind::RoomLayout, {});
        RoomData().SetFetchScript(AnchorFetchKind::ByIds, {});
        RoomData().SetFetchScript(c.kind, c.script);
        source->Initialize(&rig);
        RunToEnd();
        EXPECT_EQ(source->Status(), Texts::LoadFailed) << ToString(c.kind);
        ExpectEveryHandleReleasedOnce();
    }
}

TEST_F(SceneTableSourceTest, LosingThePermissionOrCancellingReleasesEverything)
{
    Save({Table(10), Table(11), Plain(12)});
    runtime.Permissions().Grant(Permission);
    source->Initialize(&rig);
    Frame();
    runtime.Permissions().Revoke(Permission);
    Frame();
    EXPECT_EQ(source->Status(), Texts::Unavailable);
    ExpectEveryHandleReleasedOnce();

    // Cancelled while fetches are in flight: their late answers release what they carry.
    runtime.Permissions().Grant(Permission);
    // One anchor per answer round spreads the three children over several frames, which leaves a
    // fetch open when the cancel comes.
    RoomData().SetFetchScript(AnchorFetchKind::ByIds, Platform::AnchorFetchScript{1, std::nullopt, false, 0});
    source->Initialize(&rig);
    Frame();
    Frame();
    EXPECT_GT(RoomData().PendingFetchCount(), 0);
    source->Cancel();
    for (int i = 0; i < 5; ++i)
    {
        Frame();
    }
    EXPECT_EQ(RoomData().PendingFetchCount(), 0);
    ExpectEveryHandleReleasedOnce();

    // Destroyed mid-lookup: the same.
    source->Initialize(&rig);
    Frame();
    // The source pointer is dangling from here on, so the remaining checks go through the room
    // data alone.
    scene.Destroy(&source->Node());
    for (int i = 0; i < 5; ++i)
    {
        Frame();
    }
    ExpectEveryHandleReleasedOnce();
}

TEST_F(SceneTableSourceTest, AVolumeAnchorGivesTheTopOfItsBox)
{
    SavedAnchor box = Table(10);
    box.PlaneBounds.reset();
    box.Pose.Rotation = Quaternion::Identity();
    // The box is centred 0.375 below the anchor and is 0.75 high, so its top lies at -0.375 +
    // 0.375 = 0, which is the anchor's own height of 0.75. With no rotation the box's Y axis
    // points up.
    box.VolumeBounds = Platform::AnchorVolumeBounds{true, Platform::Bounds(Vector3(0.0f, -0.375f, 0.0f),
                                                                           Vector3(1.0f, 0.75f, 0.5f))};
    Save({box});
    runtime.Permissions().Grant(Permission);
    source->Initialize(&rig);
    RunToEnd();
    ASSERT_EQ(source->Surfaces().size(), 1u);
    EXPECT_NEAR(source->Surfaces()[0].Center.Y, 0.75f, 1e-5f);

    // A scaled tracking space gives a pose but no table.
    rig.SetTrackingSpace(Platform::TrackingSpace{Vector3(), Quaternion::Identity(), Vector3(1.01f, 1.01f, 1.01f)});
    source->Initialize(&rig);
    RunToEnd(2000);
    EXPECT_EQ(source->Status(), Texts::NotLevel);
    EXPECT_NE(SummaryLine().find("rooms=1"), std::string::npos);
}

TEST(SceneTableSourceLabels, TablesAndDesksAmongCommaSeparatedLabels)
{
    struct Case
    {
        std::string_view text;
        bool table;
    };
    // Each entry between commas is trimmed and compared without regard to case, and it has to
    // match as a whole. So " Table" counts, "TABLETOP" does not, and the space inside "DE SK" is
    // not removed.
    for (const Case& c : {Case{"TABLE", true}, Case{" Table", true}, Case{"desk,STORAGE", true},
                          Case{"WALL_FACE, table ", true}, Case{"TABLETOP", false}, Case{"", false},
                          Case{",,", false}, Case{"COUCH,SCREEN", false}, Case{"DE SK", false}})
    {
        EXPECT_EQ(SceneTableSource::IsTableLabel(c.text), c.table) << "'" << c.text << "'";
    }
}

TEST(SceneTableSourceBatches, AtMostFiftyIdsFromTheStart)
{
    std::vector<AnchorUuid> ids(120);
    EXPECT_EQ(SceneTableSource::NextIdBatch(&ids, 0).size(), 50u);
    EXPECT_EQ(SceneTableSource::NextIdBatch(&ids, 100).size(), 20u);
    EXPECT_EQ(SceneTableSource::NextIdBatch(&ids, 120).size(), 0u);
    try
    {
        SceneTableSource::NextIdBatch(nullptr, 0);
        FAIL();
    }
    catch (const ArgumentNullError& error)
    {
        EXPECT_EQ(error.ParamName(), "ids");
    }
    // These are the nearest values outside the allowed range of 0 to 120, the end itself being
    // allowed.
    for (int32_t start : {-1, 121})
    {
        try
        {
            SceneTableSource::NextIdBatch(&ids, start);
            FAIL();
        }
        catch (const ArgumentOutOfRangeError& error)
        {
            EXPECT_EQ(error.ParamName(), "start");
        }
    }
}

} // namespace
} // namespace Duskvane::XR

/*
 * Runs the saved-room path from the permission dialog to located tables, then checks the
 * permission and room stores on their own. RoomLookup chains the steps through callbacks: a
 * granted answer starts the room fetch, its completion starts the fetches by id, and the last of
 * those starts the locate requests. Nothing moves by itself; answers, batches and locate results
 * arrive while a test pumps with a time it chooses. Fetched anchors are handles that the caller
 * has to release, and the live and stale counts show whether that was done exactly once.
 */
#include "Platform/XR/SavedRoomData.h"

#include "Contracts/Errors.h"
#include "Platform/XR/HeadsetRuntime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Duskvane::Platform
{
namespace
{

constexpr std::string_view ScenePermission = "com.headset.permission.USE_SCENE";

// The upper half is fixed, so ids differ by `n` alone. Rooms use 1 and children count up from 100,
// which leaves numbers such as 999 free to stand for an unknown id.
AnchorUuid Id(uint64_t n)
{
    return AnchorUuid{0xABCD, n};
}

// A saved room with `tables` locatable table anchors, `others` plain anchors and a room that
// holds them all. Table i answers its locate request after i seconds.
void SaveRoom(SavedRoomData& room, int32_t tables, int32_t others)
{
    SavedAnchor roomAnchor;
    roomAnchor.Uuid = Id(1);
    roomAnchor.IsRoom = true;
    // Makes the child list present, though still empty. An anchor without one, such as a table,
    // answers TryGetChildIds with false.
    roomAnchor.ChildIds.emplace();
    for (int32_t i = 0; i < tables + others; ++i)
    {
        SavedAnchor child;
        child.Uuid = Id(100 + static_cast<uint64_t>(i));
        roomAnchor.ChildIds->push_back(child.Uuid);
        if (i < tables)
        {
            child.Labels = AnchorLabels{true, "TABLE"};
            child.Locatable = true;
            // Spreads the answers over time so that a time-out can cut between them. Table 0 has
            // no delay but still needs a pump to complete.
            child.LocateDelaySeconds = static_cast<double>(i);
            child.Pose.Position = Vector3(0.0f, 0.75f, 0.5f + 0.1f * static_cast<float>(i));
            child.Pose.Rotation = Quaternion::Identity();
            child.PlaneBounds = AnchorPlaneBounds{true, Rect(-0.5f, -0.3f, 1.0f, 0.6f)};
        }
        else
        {
            child.Labels = AnchorLabels{true, "WALL_FACE"};
        }
        room.Add(child);
    }
    // Added last, once its child ids are complete. The room carries no labels, so a fetch by
    // semantic labels finds the children and not the room.
    room.Add(roomAnchor);
}

// Runs the steps of a saved-room lookup the way the game's saved-table source does: permission,
// rooms, child anchors by id in batches of 50, then locating each table with a time-out.
class RoomLookup
{
public:
    explicit RoomLookup(HeadsetRuntime& runtime) : _runtime(runtime) {}

    void Begin()
    {
        // With the permission already granted no request is made, so `answers` stays empty and the
        // room fetch starts inside this call.
        if (_runtime.Permissions().IsGranted(ScenePermission))
        {
            FetchRooms();
            return;
        }
        PermissionCallbacks callbacks;
        // The callbacks capture `this` and run from a later pump, so the lookup must outlive any
        // unanswered request. Only this one carries on; the other two record the answer and the
        // chain ends there.
        callbacks.Granted = [this](const std::string& name)
        {
            answers.push_back("granted " + name);
            FetchRooms();
        };
        callbacks.Denied = [this](const std::string& name) { answers.push_back("denied " + name); };
        callbacks.Dismissed = [this](const std::string& name) { answers.push_back("dismissed " + name); };
        _runtime.Permissions().Request(ScenePermission, std::move(callbacks));
    }

    // One frame: pump the runtime, then look after the locate requests.
    void Frame(double now)
    {
        // Pumping first means that a locate request completed at `now` is handled in this same
        // frame, not one frame late.
        _runtime.Pump(now);
        for (auto it = locations.begin(); it != locations.end();)
        {
            if (!it->Request->IsCompleted())
            {
                ++it;
                continue;
            }
            if (it->Request->Result())
            {
                AnchorTrackingPose pose;
                if (room().TryGetTrackingPose(it->Anchor, pose))
                {
                    // The dereference relies on a located anchor having a position. The pose has
                    // to be read before the release below, since reads through a released handle
                    // throw.
                    located.push_back(*pose.ComputeWorldPosition(rig));
                }
            }
            else
            {
                // Counts all requests that completed without success, so a failure reported by the
                // headset would land here as well as a real time-out.
                ++timedOut;
            }
            // Done for success and failure alike. This is the last use of the handle, and skipping
            // it on either path would leave it counted as live.
            room().Release(it->Anchor);
            it = locations.erase(it);
        }
    }

    // Keeps a copy of the handle next to its request, because `anchors` is cleared once the
    // requests are made. From then on this entry is responsible for the release.
    struct Location
    {
        SpatialAnchor Anchor;
        std::shared_ptr<LocateRequest> Request;
    };

    std::vector<std::string> answers;
    std::vector<int32_t> batchStarts;
    std::vector<int32_t> idBatchSizes;
    std::vector<AnchorUuid> childIds;
    std::vector<SpatialAnchor> anchors;
    std::vector<Location> locations;
    std::vector<Vector3> located;
    int32_t timedOut = 0;
    bool roomsDone = false;
    bool childrenDone = false;
    // Shifted by 1 along x, so a located position shows whether it was carried through the space:
    // a table saved at x = 0 must come out at x = 1.
    TrackingSpace rig{Vector3(1.0f, 0.0f, 0.0f), Quaternion::Identity(), Vector3::One()};

private:
    SavedRoomData& room() { return _runtime.RoomData(); }

    void FetchRooms()
    {
        // Shared because it is filled by later pumps, long after this function has returned. The
        // completion callback holds a reference to keep it readable until then.
        auto rooms = std::make_shared<AnchorList>();
        room().FetchAnchors(
            AnchorFetchKind::RoomLayout, rooms,
            [this](AnchorList&, int32_t start) { batchStarts.push_back(start); },
            [this, rooms](bool success)
            {
                roomsDone = success;
                for (SpatialAnchor& anchor : *rooms)
                {
                    std::vector<AnchorUuid> children;
                    if (room().TryGetChildIds(anchor, children))
                    {
                        childIds.insert(childIds.end(), children.begin(), children.end());
                    }
                    // A room's handle is needed just to read its child ids, so it goes back at
                    // once. That is why the test later finds live handles for tables alone.
                    room().Release(anchor);
                }
                FetchChildren(0);
            });
    }

    // Fetches one slice of `childIds` beginning at `next` and calls itself from the completion, so
    // at most one of these fetches is under way. With 120 ids it runs with 0, 50, 100 and finally
    // 120, which ends the chain.
    void FetchChildren(std::size_t next)
    {
        // An empty id list ends here on the first call, so a room without children still sets
        // `childrenDone`.
        if (next >= childIds.size())
        {
            childrenDone = true;
            LocateTables();
            return;
        }
        // Fetches by id refuse more than MaxIdsPerFetch ids. The last slice takes what is left,
        // 120 - 100 = 20.
        const std::size_t count =
            std::min<std::size_t>(childIds.size() - next, SavedRoomData::MaxIdsPerFetch);
        idBatchSizes.push_back(static_cast<int32_t>(count));
        auto pending = std::make_shared<AnchorList>();
        // The span looks into `childIds`, which no longer changes once the room fetch has
        // completed.
        room().FetchAnchors(std::span(childIds).subspan(next, count), pending, nullptr,
                            [this, pending, next, count](bool success)
                            {
                                // A failed fetch stops the chain: `childrenDone` stays false and
                                // no table is located.
                                if (!success)
                                {
                                    return;
                                }
                                anchors.insert(anchors.end(), pending->begin(), pending->end());
                                FetchChildren(next + count);
                            });
    }

    void LocateTables()
    {
        for (SpatialAnchor& anchor : anchors)
        {
            const auto labels = room().Labels(anchor);
            // The optional is tested before its contents are read. A table also has to be
            // locatable, because EnableLocatable throws for an anchor that is not.
            if (labels && labels->Enabled && labels->Text == "TABLE" && room().HasLocatable(anchor))
            {
                locations.push_back({anchor, room().EnableLocatable(anchor, 3.0)});
            }
            else
            {
                // Anchors that will not be located are given back here. After this loop each
                // fetched handle is either released or copied into `locations`, so clearing the
                // list loses none.
                room().Release(anchor);
            }
        }
        anchors.clear();
    }

    HeadsetRuntime& _runtime;
};

TEST(RoomDataSession, PermissionThenBatchedFetchesThenLocatesWithATimeOut)
{
    HeadsetRuntime runtime;
    SavedRoomData& room = runtime.RoomData();
    SaveRoom(room, /*tables=*/5, /*others=*/115); // 120 children: three id fetches of 50, 50, 20
    // Batches of 20 split a fetch of 50 into 20, 20 and 10. At one batch per pump the three
    // fetches need 3 + 3 + 1 = 7 pumps, well inside the 40 frames allowed below.
    room.SetFetchScript(AnchorFetchKind::ByIds, AnchorFetchScript{20, std::nullopt, false, 0});
    RoomLookup lookup(runtime);

    // The dialog opens; nothing answers until the player does and the frame pumps.
    lookup.Begin();
    EXPECT_EQ(runtime.Permissions().OpenDialogCount(ScenePermission), 1);
    lookup.Frame(0.0);
    EXPECT_TRUE(lookup.answers.empty());
    // Returns how many waiting requests the answer reached. The permission counts as granted from
    // here on, before its callback has run.
    EXPECT_EQ(runtime.Permissions().Answer(ScenePermission, PermissionAnswer::Granted), 1);
    EXPECT_TRUE(runtime.Permissions().IsGranted(ScenePermission));
    EXPECT_TRUE(lookup.answers.empty()); // the callback waits for the main thread's pump
    lookup.Frame(0.1);
    ASSERT_EQ(lookup.answers, std::vector<std::string>{"granted com.headset.permission.USE_SCENE"});
    // The fetch was started by the granted callback, within the same Frame that delivered the
    // answer.
    EXPECT_EQ(room.FetchCount(AnchorFetchKind::RoomLayout), 1);

    // Pump frames until every fetch is done; a fetch started in a callback moves on the next pump.
    double now = 0.1;
    for (int32_t frame = 0; frame < 40 && !lookup.childrenDone; ++frame)
    {
        now += 0.1;
        lookup.Frame(now);
    }
    ASSERT_TRUE(lookup.roomsDone);
    ASSERT_TRUE(lookup.childrenDone);
    EXPECT_EQ(lookup.batchStarts, std::vector<int32_t>{0});
    EXPECT_EQ(lookup.childIds.size(), 120u);
    EXPECT_EQ(lookup.idBatchSizes, (std::vector<int32_t>{50, 50, 20}));
    EXPECT_EQ(room.FetchCount(AnchorFetchKind::ByIds), 3);
    ASSERT_EQ(lookup.locations.size(), 5u); // tables answer after 0..4 s; the time-out is 3 s
    EXPECT_EQ(room.LiveHandleCount(), 5);   // only the tables being located are still held

    // The locate requests were made at this time, so their delays and the time-out are counted
    // from it. Fifty frames of 0.1 s reach 5 s, past the slowest table.
    const double start = now;
    for (int32_t frame = 1; frame <= 50; ++frame)
    {
        lookup.Frame(start + 0.1 * frame);
    }
    // The 3 s table becomes due at the same moment as its time-out, and the answer wins.
    EXPECT_EQ(lookup.located.size(), 4u); // delays 0, 1, 2 and 3 s fit within the 3 s time-out
    EXPECT_EQ(lookup.timedOut, 1);        // the 4 s table times out
    ASSERT_FALSE(lookup.located.empty());
    EXPECT_FLOAT_EQ(lookup.located[0].x, 1.0f); // carried through the tracking space
    EXPECT_FLOAT_EQ(lookup.located[0].y, 0.75f);
    EXPECT_EQ(room.LiveHandleCount(), 0);
    // With no live handles left, zero stale releases shows that none was given back twice.
    EXPECT_EQ(room.StaleReleaseCount(), 0);
    EXPECT_EQ(room.PendingFetchCount(), 0);
    EXPECT_EQ(room.PendingLocateCount(), 0);
}

TEST(RoomDataSession, DeniedAndDismissedAnswersStartNothing)
{
    for (const PermissionAnswer answer : {PermissionAnswer::Denied, PermissionAnswer::Dismissed})
    {
        SCOPED_TRACE(ToString(answer));
        HeadsetRuntime runtime;
        SaveRoom(runtime.RoomData(), 1, 0);
        RoomLookup lookup(runtime);
        // Set before Begin so that the request is answered without a dialog being handled by the
        // test. The answer still reaches the callback through the pump in Frame.
        runtime.Permissions().SetAutoAnswer(ScenePermission, answer);
        lookup.Begin();
        lookup.Frame(0.0);
        ASSERT_EQ(lookup.answers.size(), 1u);
        EXPECT_TRUE(
            lookup.answers[0].starts_with(answer == PermissionAnswer::Denied ? "denied " : "dismissed "));
        EXPECT_FALSE(runtime.Permissions().IsGranted(ScenePermission));
        // Granted is the one answer that leads on to a fetch, so the count must stay 0 for both
        // cases.
        EXPECT_EQ(runtime.RoomData().FetchCount(AnchorFetchKind::RoomLayout), 0);
    }
}

TEST(RuntimePermissions, RequestsForgetsFaultsAndSilentGrants)
{
    RuntimePermissions permissions;
    std::vector<std::string> calls;
    // Builds callbacks that log under a name. The tag is captured by value since they run after
    // this lambda has returned, and Dismissed is left unset.
    const auto callbacks = [&calls](std::string tag)
    {
        PermissionCallbacks c;
        c.Granted = [&calls, tag](const std::string&) { calls.push_back(tag + " granted"); };
        c.Denied = [&calls, tag](const std::string&) { calls.push_back(tag + " denied"); };
        return c;
    };

    // A forgotten request's answer reaches nobody, even when given before the pump.
    const PermissionRequestId first = permissions.Request(ScenePermission, callbacks("first"));
    permissions.Request(ScenePermission, callbacks("second"));
    // One answer settles both requests waiting on the same permission.
    EXPECT_EQ(permissions.Answer(ScenePermission, PermissionAnswer::Denied), 2);
    // The answer is already given but not yet delivered, so the request can still be withdrawn,
    // and the pump then calls the second one alone.
    EXPECT_TRUE(permissions.Forget(first));
    permissions.Pump();
    EXPECT_EQ(calls, std::vector<std::string>{"second denied"});
    permissions.Pump();
    EXPECT_EQ(calls.size(), 1u); // delivered once
    // The id was already forgotten, so a repeat reports false.
    EXPECT_FALSE(permissions.Forget(first));

    // A request that cannot be made raises; one for a granted permission is answered Granted.
    permissions.SetRequestFault("no activity");
    EXPECT_THROW(permissions.Request(ScenePermission, callbacks("faulty")), HeadsetError);
    permissions.SetRequestFault(std::nullopt);
    permissions.Grant(ScenePermission); // from the settings: no callback
    permissions.Pump();
    EXPECT_EQ(calls.size(), 1u);
    // Already granted, so no dialog is needed, but the callback still waits for the pump instead
    // of running inside Request.
    permissions.Request(ScenePermission, callbacks("third"));
    permissions.Pump();
    EXPECT_EQ(calls.back(), "third granted");
    permissions.Revoke(ScenePermission);
    EXPECT_FALSE(permissions.IsGranted(ScenePermission));
    // First, second, faulty and third: a request that throws is counted too.
    EXPECT_EQ(permissions.RequestCount(), 4);
}

TEST(RuntimePermissions, ACallbackMayForgetItsOwnRequestAndAskAgain)
{
    RuntimePermissions permissions;
    // Captured by reference and assigned when Request returns. That is early enough, because the
    // callback cannot run before a pump.
    PermissionRequestId id = 0;
    int32_t granted = 0;
    PermissionCallbacks callbacks;
    callbacks.Granted = [&](const std::string& name)
    {
        ++granted;
        // Changes the list of requests from inside the pump that is delivering one of them, and
        // then adds another. The pump has to cope with both without delivering the first again.
        permissions.Forget(id);
        permissions.Request(name, {});
    };
    id = permissions.Request("camera", std::move(callbacks));
    permissions.Answer("camera", PermissionAnswer::Granted);
    permissions.Pump();
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(permissions.RequestCount(), 2);
    // This pump meets a request whose callbacks are all empty and must pass over them without
    // calling one.
    permissions.Pump(); // the second request was answered Granted at once (already granted)
    EXPECT_EQ(permissions.OpenDialogCount("camera"), 0);
}

class SavedRoomDataTest : public ::testing::Test
{
protected:
    // Gives 10 labelled children, ids 100 to 102 as tables and 103 to 109 as walls, plus the room
    // with id 1.
    SavedRoomDataTest() { SaveRoom(room, 3, 7); }

    // The callbacks write to `starts` and `done` through references, so a test must keep both
    // alive while it pumps.
    std::shared_ptr<AnchorList> FetchLabelled(std::vector<int32_t>& starts, std::vector<bool>& done)
    {
        auto list = std::make_shared<AnchorList>();
        room.FetchAnchors(
            AnchorFetchKind::SemanticLabels, list,
            [&starts](AnchorList&, int32_t start) { starts.push_back(start); },
            [&done](bool success) { done.push_back(success); });
        return list;
    }

    void ReleaseAll(AnchorList& list)
    {
        // By reference, because Release sets the handle it is given to null; a copy would leave
        // the list full of dead handles.
        for (SpatialAnchor& anchor : list)
        {
            room.Release(anchor);
        }
    }

    SavedRoomData room;
};

TEST_F(SavedRoomDataTest, BatchesArriveOnePerPumpAndTheCompletionWithTheLast)
{
    room.SetFetchScript(AnchorFetchKind::SemanticLabels, AnchorFetchScript{4, std::nullopt, false, 0});
    std::vector<int32_t> starts;
    std::vector<bool> done;
    const auto list = FetchLabelled(starts, done);
    EXPECT_TRUE(list->empty()); // nothing before the first pump
    room.Pump(0.0);
    EXPECT_EQ(list->size(), 4u);
    // Ten labelled children in batches of 4 arrive as 4, 4 and 2. Cut from 4 to 2, the list takes
    // the next batch at index 2 and the last at 6, ending with 8 entries: `start` is the list's
    // size at that moment, not a running total.
    list->erase(list->begin() + 2, list->end()); // a caller cutting the list keeps its own count
    room.Pump(0.0);
    room.Pump(0.0);
    EXPECT_EQ(starts, (std::vector<int32_t>{0, 2, 6}));
    // One entry after three pumps: completion is reported once, together with the last batch and
    // not on a pump of its own.
    EXPECT_EQ(done, std::vector<bool>{true});
    ASSERT_EQ(list->size(), 8u);
    EXPECT_EQ((*list)[0].Uuid, Id(100));
    // Removing a handle from the list does not release it, so all ten are still live.
    EXPECT_EQ(room.LiveHandleCount(), 10); // the two cut handles were never released
}

TEST_F(SavedRoomDataTest, FaultsAreScriptedPerKind)
{
    room.SetFetchScript(AnchorFetchKind::RoomLayout, AnchorFetchScript{16, "scene service down", false, 0});
    // With a fault scripted the call itself throws, so there is no completion to wait for.
    EXPECT_THROW(
        room.FetchAnchors(AnchorFetchKind::RoomLayout, std::make_shared<AnchorList>(), nullptr, nullptr),
        HeadsetError);

    // Fails after two batches of 3. The five pumps go on past the failure to show that no further
    // batch or second completion follows.
    room.SetFetchScript(AnchorFetchKind::SemanticLabels, AnchorFetchScript{3, std::nullopt, true, 2});
    std::vector<int32_t> starts;
    std::vector<bool> done;
    const auto list = FetchLabelled(starts, done);
    for (int32_t i = 0; i < 5; ++i)
    {
        room.Pump(0.0);
    }
    EXPECT_EQ(starts, (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(done, std::vector<bool>{false});
    // Anchors delivered before the failure still belong to the caller and have to be released like
    // others.
    ReleaseAll(*list);
    EXPECT_EQ(room.LiveHandleCount(), 0);

    // Fetching by id needs the overload that takes ids, so this kind is refused here.
    EXPECT_THROW(room.FetchAnchors(AnchorFetchKind::ByIds, std::make_shared<AnchorList>(), nullptr, nullptr),
                 ArgumentOutOfRangeError);
    EXPECT_THROW(room.FetchAnchors(AnchorFetchKind::RoomLayout, nullptr, nullptr, nullptr), ArgumentError);
    // One more than the limit of 50. The ids are all the same and known, so it is their number
    // that is refused.
    const std::vector<AnchorUuid> tooMany(51, Id(100));
    try
    {
        room.FetchAnchors(tooMany, std::make_shared<AnchorList>(), nullptr, nullptr);
        FAIL() << "51 ids accepted";
    }
    catch (const ArgumentOutOfRangeError& error)
    {
        EXPECT_EQ(error.ParamName(), "ids");
    }
}

TEST_F(SavedRoomDataTest, FetchByIdsSkipsUnknownIdsAndKeepsTheOrderAsked)
{
    const std::vector<AnchorUuid> ids{Id(105), Id(999), Id(100)};
    auto list = std::make_shared<AnchorList>();
    bool success = false;
    room.FetchAnchors(ids, list, nullptr, [&success](bool ok) { success = ok; });
    room.Pump(0.0);
    // An unknown id is left out without turning the fetch into a failure. The two known anchors
    // come in the order asked, 105 before 100, and not in the order saved.
    ASSERT_TRUE(success);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].Uuid, Id(105));
    EXPECT_EQ((*list)[1].Uuid, Id(100));
    EXPECT_NE((*list)[0].Handle, (*list)[1].Handle);
    ReleaseAll(*list);
}

TEST_F(SavedRoomDataTest, LocateRequestsCompleteOnPumpsAndCanBeDisposed)
{
    room.Find(Id(101))->LocateSucceeds = false;     // the headset reports failure after 1 s
    room.Find(Id(102))->LocateDelaySeconds.reset(); // never answers
    auto list = std::make_shared<AnchorList>();
    const std::vector<AnchorUuid> ids{Id(100), Id(101), Id(102), Id(103)};
    room.FetchAnchors(ids, list, nullptr, nullptr);
    // Sets the clock to 10, so the requests below are measured from there: a 1 s answer is due at
    // 11 and a 3 s time-out at 13.
    room.Pump(10.0);
    ASSERT_EQ(list->size(), 4u);
    const SpatialAnchor table0 = (*list)[0];
    const SpatialAnchor table1 = (*list)[1];
    const SpatialAnchor table2 = (*list)[2];
    const SpatialAnchor wall = (*list)[3];

    AnchorTrackingPose pose;
    EXPECT_FALSE(room.TryGetTrackingPose(table0, pose)); // not located yet
    const auto now0 = room.EnableLocatable(table0, 3.0);
    const auto fails1 = room.EnableLocatable(table1, 3.0);
    const auto never2 = room.EnableLocatable(table2, 3.0);
    // A time-out of 0 means no limit. It shares its anchor with the request above, and each
    // completes or is disposed on its own.
    const auto unlimited2 = room.EnableLocatable(table2, 0.0);
    EXPECT_THROW(room.EnableLocatable(wall, 3.0), InvalidOperationError);
    EXPECT_THROW(room.EnableLocatable(table0, -1.0), ArgumentOutOfRangeError);
    // Even an anchor without delay is not completed inside the call; the next pump does it, though
    // the time has not moved.
    EXPECT_FALSE(now0->IsCompleted());

    room.Pump(10.0);
    EXPECT_TRUE(now0->IsCompleted());
    EXPECT_TRUE(now0->Result());
    ASSERT_TRUE(room.TryGetTrackingPose(table0, pose));
    ASSERT_TRUE(pose.Position.has_value());
    const TrackingSpace moved{Vector3(0.0f, 0.0f, 2.0f), Quaternion::Identity(), Vector3::One()};
    // The saved z of 0.5 plus the space's offset of 2.
    EXPECT_FLOAT_EQ(pose.ComputeWorldPosition(moved)->z, 2.5f);
    EXPECT_FALSE(fails1->IsCompleted());

    room.Pump(11.0);
    EXPECT_TRUE(fails1->IsCompleted());
    EXPECT_FALSE(fails1->Result());
    EXPECT_FALSE(room.IsLocated(table1));
    // Just short of 10 + 3, so the request is still open. At exactly 13 it completes as failed.
    room.Pump(12.9);
    EXPECT_FALSE(never2->IsCompleted());
    room.Pump(13.0);
    EXPECT_TRUE(never2->IsCompleted()); // the 3 s time-out
    EXPECT_FALSE(never2->Result());
    // A disposed request is dropped from the pending ones and stays incomplete, however far the
    // clock moves on.
    unlimited2->Dispose();
    room.Pump(1000.0);
    EXPECT_FALSE(unlimited2->IsCompleted());
    EXPECT_EQ(room.PendingLocateCount(), 0);

    // A located anchor answers true at once to a new request.
    const auto again = room.EnableLocatable(table0, 3.0);
    // An earlier time is ignored and the clock stays at 1000, but the pump still does its work and
    // completes the new request.
    room.Pump(5.0); // the clock never runs backwards
    EXPECT_EQ(room.Now(), 1000.0);
    EXPECT_TRUE(again->Result());
    ReleaseAll(*list);
}

TEST_F(SavedRoomDataTest, ReleasedHandlesAndFaultyAnchorsRaiseOnEveryRead)
{
    room.Find(Id(100))->Faulty = true;
    auto list = std::make_shared<AnchorList>();
    const std::vector<AnchorUuid> ids{Id(100), Id(101)};
    room.FetchAnchors(ids, list, nullptr, nullptr);
    room.Pump(0.0);
    ASSERT_EQ(list->size(), 2u);
    // Both fetches succeed: a faulty anchor is listed like the rest and raises when its data is
    // read.
    SpatialAnchor faulty = (*list)[0];
    SpatialAnchor table = (*list)[1];
    EXPECT_THROW(room.Labels(faulty), InvalidOperationError);
    EXPECT_THROW(room.PlaneBounds(faulty), InvalidOperationError);
    EXPECT_THROW(room.HasLocatable(faulty), InvalidOperationError);

    const auto labels = room.Labels(table);
    ASSERT_TRUE(labels.has_value());
    EXPECT_EQ(labels->Text, "TABLE");
    const auto plane = room.PlaneBounds(table);
    ASSERT_TRUE(plane.has_value());
    EXPECT_EQ(plane->Area, Rect(-0.5f, -0.3f, 1.0f, 0.6f));
    // A bound or child list that was never saved is reported as absent; that is not an error,
    // unlike the faulty reads above.
    EXPECT_FALSE(room.VolumeBounds(table).has_value());
    std::vector<AnchorUuid> children;
    EXPECT_FALSE(room.TryGetChildIds(table, children));

    // Releasing `table` nulls that variable alone. The copy keeps the old handle number, and the
    // room recognises it as dead when it is read.
    SpatialAnchor copy = table;
    room.Release(table);
    EXPECT_TRUE(table.IsNull());
    EXPECT_THROW(room.Labels(copy), InvalidOperationError);
    // A second release does not throw. It is counted as stale, so a test can detect a double
    // release that would otherwise go unnoticed.
    room.Release(copy); // a second release of the same handle
    EXPECT_EQ(room.StaleReleaseCount(), 1);
    // A fault blocks reading but not releasing, so the handle count can still return to 0.
    room.Release(faulty);
    EXPECT_EQ(room.LiveHandleCount(), 0);
}

TEST(SavedRoomData, AnchorIdsAreMadeUpWhenMissingAndMustBeUnique)
{
    SavedRoomData room;
    // An anchor added without an id gets a new one, returned by Add. An id that is already taken
    // is refused instead of replacing the saved anchor.
    const AnchorUuid first = room.Add(SavedAnchor{});
    const AnchorUuid second = room.Add(SavedAnchor{});
    EXPECT_NE(first, second);
    EXPECT_FALSE(first.IsEmpty());
    SavedAnchor duplicate;
    duplicate.Uuid = first;
    EXPECT_THROW(room.Add(duplicate), ArgumentError);
    // Each half fills 16 hex digits, with the leading zero kept, and the text is cut 8-4-4 from
    // the first half and 4-12 from the second, in lower case.
    EXPECT_EQ((AnchorUuid{0x0123456789ABCDEFULL, 0xFEDCBA9876543210ULL}).ToString(),
              "01234567-89ab-cdef-fedc-ba9876543210");
}

} // namespace
} // namespace Duskvane::Platform

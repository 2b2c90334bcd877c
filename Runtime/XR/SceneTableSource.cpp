/*
 * Finds tables in the headset's saved room layout and turns them into world-space surfaces. A
 * query fetches the rooms, then their child anchors in batches; the fetch callbacks only fill the
 * shared Query. Update checks the deadlines, picks the anchors labelled as tables, enables
 * locating for them and reads their bounds until no location is left. The query owns the fetched
 * anchor handles until Finish or the destructor releases them, and its Cancelled flag makes late
 * callbacks release what they bring. A version number rejects late permission answers in the same
 * way.
 */
#include "XR/SceneTableSource.h"

#include "Contracts/Errors.h"
#include "Interaction/Calibration/SceneTableSurfaceGeometry.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "Platform/XR/CameraRig.h"
#include "Platform/XR/HeadsetRuntime.h"
#include "XR/SampleConversion.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <set>

namespace Duskvane::XR
{

using Interaction::SceneTableSurface;
using Interaction::SceneTableSurfaceGeometry;
using Platform::AnchorList;
using Platform::AnchorUuid;
using Platform::SpatialAnchor;

namespace
{

std::string_view Trim(std::string_view text) noexcept
{
    // The cast matters because isspace is undefined for negative char values, which bytes outside
    // ASCII can have.
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front()))
    {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back()))
    {
        text.remove_suffix(1);
    }
    return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) noexcept
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y)
                      {
                          return std::toupper(static_cast<unsigned char>(x)) ==
                                 std::toupper(static_cast<unsigned char>(y));
                      });
}

} // namespace

SceneTableSource::SceneTableSource() = default;

SceneTableSource::~SceneTableSource()
{
    // Late answers must find the query released and the permission callbacks gone.
    EndPermissionWait();
    // Unlike Finish, this writes no log line and sets no status.
    if (_query)
    {
        Release(*_query);
        _query.reset();
    }
}

Platform::HeadsetRuntime* SceneTableSource::Runtime() const noexcept
{
    return Platform::HeadsetRuntime::Current();
}

double SceneTableSource::Now() noexcept
{
    return Platform::Time::RealtimeSinceStartup();
}

bool SceneTableSource::IsPermissionGranted() const
{
    Platform::HeadsetRuntime* runtime = Runtime();
    return runtime != nullptr && runtime->Permissions().IsGranted(ScenePermission);
}

// --- Starting and stopping -------------------------------------------------------------------

void SceneTableSource::Initialize(const Platform::CameraRig* rig)
{
    Cancel();
    _rig = rig;
    // Nothing is asked of the user here: without a grant the source stays idle until a query that
    // may request permission is begun.
    if (IsPermissionGranted())
    {
        BeginQuery(false);
        return;
    }
    _status = Texts::Idle;
}

void SceneTableSource::BeginStartupQuery()
{
    if (_startupQueryRequested)
    {
        return;
    }
    // Set before the attempt, so even one that ends in NotReady uses up the startup query.
    _startupQueryRequested = true;
    BeginQuery(true);
}

void SceneTableSource::BeginQuery(bool requestPermission)
{
    // Returning before the clear keeps the surfaces that a running load has already gathered.
    if (IsLoading())
    {
        return;
    }
    _surfaces.clear();
    if (!IsActiveAndEnabled() || _rig == nullptr)
    {
        _status = Texts::NotReady;
        return;
    }
    if (IsPermissionGranted())
    {
        StartQuery();
        return;
    }
    if (!requestPermission)
    {
        _status = Texts::NotGrantedChoose;
        return;
    }

    const int32_t version = BeginPermissionWait();
    // The callbacks can outlive this object. They test the shared flag before touching any member,
    // and the captured version ties each answer to this one wait.
    const std::shared_ptr<bool> alive = AliveToken();
    const auto answer = [this, alive, version](PermissionOutcome outcome)
    {
        return [this, alive, version, outcome](const std::string& name)
        {
            if (*alive)
            {
                AnswerPermission(version, name, outcome);
            }
        };
    };
    Platform::PermissionCallbacks callbacks;
    callbacks.Granted = answer(PermissionOutcome::Granted);
    callbacks.Denied = answer(PermissionOutcome::Denied);
    callbacks.Dismissed = answer(PermissionOutcome::Dismissed);
    try
    {
        Platform::HeadsetRuntime* runtime = Runtime();
        if (runtime == nullptr)
        {
            // Thrown to reach the catch below, so a missing runtime ends the wait in the same way
            // as a request that fails.
            throw InvalidOperationError("No headset runtime to ask.");
        }
        _permissionRequest = runtime->Permissions().Request(ScenePermission, std::move(callbacks));
        _permissionCallbacks = &runtime->Permissions();
    }
    catch (const std::exception&)
    {
        EndPermissionWait();
        _status = Texts::RequestFailed;
    }
}

void SceneTableSource::Cancel()
{
    EndPermissionWait();
    // Finish logs the number of surfaces, so the list is cleared only after it.
    Finish(Texts::Stopped);
    _surfaces.clear();
}

// --- The permission wait ---------------------------------------------------------------------

int32_t SceneTableSource::BeginPermissionWait()
{
    // Ending a wait that is still open raises the version, so answers to it no longer match the
    // number returned below.
    EndPermissionWait();
    _waitingPermission = true;
    _status = Texts::WaitingPermission;
    _permissionDeadline = Now() + PermissionTimeoutSeconds;
    return _permissionVersion;
}

void SceneTableSource::EndPermissionWait()
{
    // Both are tested because they can differ: while Request runs, the wait is on but no callbacks
    // are stored yet, and an answer given inside Request would leave them stored after the wait
    // has ended.
    if (!_waitingPermission && _permissionCallbacks == nullptr)
    {
        return;
    }
    _waitingPermission = false;
    // A wait begun at version 3 leaves 4 behind, so a late answer carrying 3 is ignored.
    ++_permissionVersion;
    Platform::HeadsetRuntime* runtime = Runtime();
    // The stored pointer is only compared until the current runtime proves to own the same
    // permissions object; that of a replaced runtime may be gone.
    if (_permissionCallbacks != nullptr && runtime != nullptr && &runtime->Permissions() == _permissionCallbacks)
    {
        _permissionCallbacks->Forget(_permissionRequest);
    }
    _permissionCallbacks = nullptr;
    _permissionRequest = 0;
}

void SceneTableSource::AnswerPermission(int32_t version, std::string_view name, PermissionOutcome outcome)
{
    if (!_waitingPermission || version != _permissionVersion || name != ScenePermission)
    {
        return; // an answer to an earlier wait, or to another permission
    }
    // Ended before the outcome is handled, so a second answer or the poll in UpdatePermission
    // finds no wait and cannot start another query.
    EndPermissionWait();
    if (!IsActiveAndEnabled())
    {
        return;
    }
    switch (outcome)
    {
    case PermissionOutcome::Granted:
        StartQuery();
        break;
    case PermissionOutcome::Dismissed:
        _status = Texts::PermissionDismissed;
        break;
    case PermissionOutcome::Denied:
        _status = Texts::PermissionDenied;
        break;
    }
}

void SceneTableSource::UpdatePermission(double now)
{
    if (!_waitingPermission)
    {
        return;
    }
    // Polling also catches a grant for which no callback arrives, and sends it down the same path
    // as a real answer. It comes before the deadline test, so a grant seen on the last frame still
    // counts.
    if (IsPermissionGranted())
    {
        AnswerPermission(_permissionVersion, ScenePermission, PermissionOutcome::Granted);
        return;
    }
    if (now >= _permissionDeadline)
    {
        EndPermissionWait();
        _status = Texts::PermissionTimedOut;
    }
}

// --- Fetching --------------------------------------------------------------------------------

void SceneTableSource::StartQuery()
{
    // The answer in a callback is not relied on alone. The check also fails without a runtime,
    // which is what allows Runtime() to be dereferenced below.
    if (!IsPermissionGranted())
    {
        _status = Texts::NotGranted;
        return;
    }
    auto query = std::make_shared<Query>();
    query->Deadline = Now() + QueryTimeoutSeconds;
    query->Room = &Runtime()->RoomData();
    // Stored before the fetch starts, so that if the fetch throws, Finish finds the query and
    // releases it.
    _query = query;
    _status = Texts::Looking;
    try
    {
        FetchRooms(query);
    }
    catch (const std::exception&)
    {
        Finish(Texts::LoadFailed);
    }
}

void SceneTableSource::OnBatch(Query& query, AnchorList& list)
{
    // Release has already run for a cancelled query and will not come back for these handles, so
    // they are given back here.
    if (query.Cancelled)
    {
        ReleaseAll(query.Room, list);
        list.clear();
        return;
    }
    if (list.size() > static_cast<std::size_t>(MaxAnchors))
    {
        query.Truncated = true;
        // Handles past the cap are released first, because the resize alone would lose them
        // without a Release call.
        for (std::size_t i = MaxAnchors; i < list.size(); ++i)
        {
            query.Room->Release(list[i]);
        }
        list.resize(MaxAnchors);
    }
}

void SceneTableSource::FetchRooms(const std::shared_ptr<Query>& query)
{
    // The callbacks capture the query and not the component, so they can still run after the
    // component is gone.
    query->Room->FetchAnchors(
        Platform::AnchorFetchKind::RoomLayout, query->Rooms,
        [query](AnchorList& list, int32_t) { OnBatch(*query, list); },
        [query](bool success) { OnRoomsDone(query, success); });
}

void SceneTableSource::OnRoomsDone(const std::shared_ptr<Query>& query, bool success)
{
    if (query->Cancelled)
    {
        ReleaseAll(query->Room, *query->Rooms);
        query->Rooms->clear();
        return;
    }
    query->RoomCount = static_cast<int32_t>(query->Rooms->size());
    // A failed room fetch does not end the query: ChildIds stays empty, and the next step asks for
    // labelled anchors instead.
    if (success)
    {
        std::set<AnchorUuid> seen;
        std::vector<AnchorUuid> children;
        bool full = false;
        for (const SpatialAnchor& room : *query->Rooms)
        {
            if (full)
            {
                break;
            }
            try
            {
                if (!query->Room->TryGetChildIds(room, children))
                {
                    continue;
                }
            }
            catch (const std::exception&)
            {
                continue; // this room cannot be read; the others may
            }
            for (const AnchorUuid& id : children)
            {
                // Tested before the duplicate check, so at a full list one more id, even a
                // repeated one, sets Truncated and stops both loops.
                if (query->ChildIds.size() >= static_cast<std::size_t>(MaxAnchors))
                {
                    query->Truncated = true;
                    full = true;
                    break;
                }
                // The set drops repeats while ChildIds keeps the order: rooms listing A, B and B,
                // C give A, B, C.
                if (seen.insert(id).second)
                {
                    query->ChildIds.push_back(id);
                }
            }
        }
    }
    // Only the ids are needed from here on, so the room handles go back before the children are
    // fetched.
    ReleaseAll(query->Room, *query->Rooms);
    query->Rooms->clear();
    FetchNextChildren(query);
}

std::span<const AnchorUuid> SceneTableSource::NextIdBatch(const std::vector<AnchorUuid>* ids, int32_t start)
{
    if (ids == nullptr)
    {
        throw ArgumentNullError("ids");
    }
    // A start equal to the size is allowed and gives an empty span; FetchNextChildren relies on
    // this when there are no ids at all.
    if (start < 0 || static_cast<std::size_t>(start) > ids->size())
    {
        throw ArgumentOutOfRangeError("start");
    }
    // The last batch may be shorter: if the batch size were 50, 120 ids would go out as 50, 50 and
    // 20.
    const std::size_t count = std::min(ids->size() - static_cast<std::size_t>(start),
                                       static_cast<std::size_t>(UuidBatchSize));
    return std::span<const AnchorUuid>(*ids).subspan(static_cast<std::size_t>(start), count);
}

void SceneTableSource::FetchNextChildren(const std::shared_ptr<Query>& query)
{
    if (query->Cancelled)
    {
        ReleaseAll(query->Room, *query->PendingAnchors);
        query->PendingAnchors->clear();
        return;
    }
    if (Now() >= query->Deadline)
    {
        // Failure is only flagged here. This code may run inside a fetch callback, which knows the
        // query but not the component, so UpdateQuery does the finishing.
        query->Fetched = true;
        query->Success = false;
        return;
    }
    try
    {
        const std::span<const AnchorUuid> batch = NextIdBatch(&query->ChildIds, query->NextChild);
        // Advanced before the fetch, because OnChildrenDone compares it with the number of ids and
        // must already see this batch as taken.
        query->NextChild += static_cast<int32_t>(batch.size());
        const auto onBatch = [query](AnchorList& list, int32_t) { OnBatch(*query, list); };
        const auto onDone = [query](bool success) { OnChildrenDone(query, success); };
        if (query->ChildIds.empty())
        {
            // No room lists its children: every labelled anchor is a candidate.
            query->Room->FetchAnchors(Platform::AnchorFetchKind::SemanticLabels, query->PendingAnchors, onBatch,
                                      onDone);
        }
        else
        {
            query->Room->FetchAnchors(batch, query->PendingAnchors, onBatch, onDone);
        }
    }
    catch (const std::exception&)
    {
        query->Fetched = true;
        query->Success = false;
    }
}

void SceneTableSource::OnChildrenDone(const std::shared_ptr<Query>& query, bool success)
{
    AnchorList& pending = *query->PendingAnchors;
    if (query->Cancelled || !success)
    {
        // Only the current batch is released; anchors kept from earlier batches stay with the
        // query until Finish.
        ReleaseAll(query->Room, pending);
        pending.clear();
        if (!query->Cancelled)
        {
            query->Fetched = true;
            query->Success = false;
        }
        return;
    }
    for (SpatialAnchor& anchor : pending)
    {
        if (query->Anchors.size() < static_cast<std::size_t>(MaxAnchors))
        {
            // The handle now belongs to Anchors, which is why pending is cleared below without
            // releasing it.
            query->Anchors.push_back(anchor);
        }
        else
        {
            query->Truncated = true;
            query->Room->Release(anchor);
        }
    }
    pending.clear();
    // OnChildrenDone and FetchNextChildren call each other in turn until every id has been asked
    // for; with no ids, the single labelled fetch ends here.
    if (static_cast<std::size_t>(query->NextChild) < query->ChildIds.size())
    {
        FetchNextChildren(query);
        return;
    }
    query->Fetched = true;
    query->Success = true;
}

// --- Locating --------------------------------------------------------------------------------

void SceneTableSource::Update()
{
    const double now = Now();
    // Runs first, so a grant noticed in this frame can start a query that is stepped in the same
    // frame.
    UpdatePermission(now);
    if (_query)
    {
        UpdateQuery(now);
    }
}

void SceneTableSource::UpdateQuery(double now)
{
    Query& query = *_query;
    // Tested on every step, as the runtime can be replaced or the permission withdrawn during a
    // load. The code below uses the rig and the room data without testing them again.
    if (_rig == nullptr || Runtime() == nullptr || &Runtime()->RoomData() != query.Room || !IsPermissionGranted())
    {
        Finish(Texts::Unavailable);
        return;
    }
    if (now >= query.Deadline)
    {
        // Tables read before the timeout are kept, and the load then counts as a success.
        Finish(_surfaces.empty() ? Texts::TimedOut : Texts::Found);
        return;
    }
    if (!query.Fetched)
    {
        return;
    }
    if (!query.Success)
    {
        Finish(Texts::LoadFailed);
        return;
    }
    if (!query.Prepared)
    {
        query.Prepared = true;
        PrepareLocations(query, now);
    }
    WalkLocations(query, now);
    if (query.Locations.empty())
    {
        // The text is chosen while the query still exists. Finish may destroy it, so the reference
        // must not be used afterwards.
        Finish(FinalText(query));
    }
}

bool SceneTableSource::IsTableLabel(std::string_view labels) noexcept
{
    while (true)
    {
        // Each comma-separated part must match as a whole: "LAMP, desk" matches through its
        // trimmed second part, while "TABLECLOTH" does not. Without a comma, substr takes all that
        // is left.
        const std::size_t comma = labels.find(',');
        const std::string_view part = Trim(labels.substr(0, comma));
        if (EqualsIgnoringCase(part, "TABLE") || EqualsIgnoringCase(part, "DESK"))
        {
            return true;
        }
        if (comma == std::string_view::npos)
        {
            return false;
        }
        labels.remove_prefix(comma + 1);
    }
}

void SceneTableSource::PrepareLocations(Query& query, double now)
{
    for (const SpatialAnchor& anchor : query.Anchors)
    {
        try
        {
            const std::optional<Platform::AnchorLabels> labels = query.Room->Labels(anchor);
            if (!labels || !labels->Enabled || !IsTableLabel(labels->Text))
            {
                continue;
            }
            // Noted before the locating checks, so FinalText can tell a room without a table from
            // one whose table gave no surface.
            query.SawTable = true;
            if (!query.Room->HasLocatable(anchor))
            {
                continue;
            }
            Location location;
            location.Anchor = anchor;
            location.Locatable = true;
            location.EnableTask = query.Room->EnableLocatable(anchor, LocateTimeoutSeconds);
            location.Waiting = true;
            // This deadline also covers the frames after the task has completed, while the pose or
            // the bounds cannot be read yet.
            location.Deadline = now + LocateTimeoutSeconds;
            query.Locations.push_back(std::move(location));
        }
        catch (const std::exception&)
        {
            // This anchor cannot be read; the others may.
        }
    }
}

void SceneTableSource::WalkLocations(Query& query, double now)
{
    // Walked backwards because erasing entry i shifts only the entries after it, which have been
    // visited already.
    for (std::size_t i = query.Locations.size(); i-- > 0;)
    {
        try
        {
            Location& location = query.Locations[i];
            // Once enough surfaces are found, the remaining locations are dropped as well, which
            // empties the list and lets UpdateQuery finish.
            if (now >= location.Deadline || _surfaces.size() >= static_cast<std::size_t>(MaxSurfaces))
            {
                DropLocation(query, i);
                continue;
            }
            if (location.Waiting)
            {
                if (!location.EnableTask->IsCompleted())
                {
                    continue;
                }
                location.Waiting = false;
                if (!location.EnableTask->Result())
                {
                    DropLocation(query, i);
                    continue;
                }
            }
            SceneTableSurface surface;
            // A failed read keeps the entry, so it is tried again on each frame until its
            // deadline.
            if (TryReadSurface(location, surface))
            {
                _surfaces.push_back(surface);
                location.EnableTask->Dispose();
                query.Locations.erase(query.Locations.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        catch (const std::exception&)
        {
            DropLocation(query, i);
        }
    }
}

bool SceneTableSource::TryReadSurface(Location& location, SceneTableSurface& surface) const
{
    Platform::SavedRoomData& room = *_query->Room;
    const Platform::TrackingSpace& node = _rig->TrackingSpaceNode();
    Platform::AnchorTrackingPose pose;
    if (!room.TryGetTrackingPose(location.Anchor, pose))
    {
        return false;
    }
    const std::optional<Platform::Vector3> position = pose.ComputeWorldPosition(node);
    const std::optional<Platform::Quaternion> rotation = pose.ComputeWorldRotation(node);
    if (!position || !rotation)
    {
        return false;
    }
    // Decides how a later drop is counted: as invalid bounds from here on, as unlocalized before.
    location.HadValidPose = true;
    // The negated comparison rejects a NaN scale too. On one axis, 1.0005 passes (0.00000025) and
    // 1.01 does not (0.0001).
    if (!((node.LossyScale() - Platform::Vector3::One()).LengthSquared() <= 1e-6f))
    {
        return false; // a scaled tracking space would scale the table too
    }
    const Interaction::SceneAnchorPose worldPose{ToSample(*position), ToSample(*rotation)};
    try
    {
        const std::optional<Platform::AnchorPlaneBounds> plane = room.PlaneBounds(location.Anchor);
        if (plane && plane->Enabled)
        {
            const Interaction::ScenePlaneBounds bounds{plane->Area.x, plane->Area.y, plane->Area.width,
                                                       plane->Area.height};
            // A plane that gives no surface does not end the attempt; the anchor's volume is tried
            // next.
            if (SceneTableSurfaceGeometry::TryFromPlane(worldPose, bounds, surface))
            {
                return true;
            }
        }
    }
    catch (const std::exception&)
    {
        // A plane that cannot be read leaves the box to try.
    }
    const std::optional<Platform::AnchorVolumeBounds> volume = room.VolumeBounds(location.Anchor);
    if (volume && volume->Enabled)
    {
        const Interaction::SceneVolumeBounds box{ToSample(volume->Box.center), ToSample(volume->Box.extents)};
        return SceneTableSurfaceGeometry::TryFromVolume(worldPose, box, surface);
    }
    return false;
}

void SceneTableSource::DropLocation(Query& query, std::size_t index)
{
    Location& location = query.Locations[index];
    ++(location.HadValidPose ? query.InvalidBounds : query.Unlocalized);
    if (location.EnableTask)
    {
        location.EnableTask->Dispose();
    }
    query.Locations.erase(query.Locations.begin() + static_cast<std::ptrdiff_t>(index));
}

std::string_view SceneTableSource::FinalText(const Query& query) const
{
    // The order sets the priority: a labelled table without a surface reports NotLevel even when
    // the query was also truncated.
    if (!_surfaces.empty())
    {
        return Texts::Found;
    }
    if (query.SawTable)
    {
        return Texts::NotLevel;
    }
    if (query.Truncated)
    {
        return Texts::Truncated;
    }
    if (!query.Anchors.empty())
    {
        return Texts::NoTable;
    }
    return Texts::NoScene;
}

// --- Finishing -------------------------------------------------------------------------------

void SceneTableSource::Finish(std::string_view text)
{
    // The local pointer keeps the query alive until it is logged and released, while the member is
    // already empty. Without a query, only the status changes.
    std::shared_ptr<Query> query = std::move(_query);
    _query.reset();
    if (query)
    {
        std::string line = "[SceneTable] rooms=" + std::to_string(query->RoomCount);
        line += " anchors=" + std::to_string(query->Anchors.size());
        line += " tableLabel=";
        line += query->SawTable ? "True" : "False";
        line += " surfaces=" + std::to_string(_surfaces.size());
        line += " unlocalized=" + std::to_string(query->Unlocalized);
        line += " invalidBounds=" + std::to_string(query->InvalidBounds);
        line += " status=";
        line += text;
        Platform::Log::Info(line);
        // Comes after the log line because it clears the anchor list counted there.
        Release(*query);
    }
    _status = text;
}

void SceneTableSource::ReleaseAll(Platform::SavedRoomData* room, std::vector<SpatialAnchor>& anchors)
{
    for (SpatialAnchor& anchor : anchors)
    {
        if (!anchor.IsNull())
        {
            room->Release(anchor);
        }
    }
}

void SceneTableSource::Release(Query& query)
{
    // Callbacks that still hold the query see this flag and release their anchors instead of
    // storing them.
    query.Cancelled = true;
    for (Location& location : query.Locations)
    {
        if (location.EnableTask)
        {
            location.EnableTask->Dispose();
        }
    }
    query.Locations.clear();
    // A room data that went away took its handles with it.
    Platform::HeadsetRuntime* runtime = Platform::HeadsetRuntime::Current();
    // Only addresses are compared, since query.Room may point to an object that no longer exists.
    if (runtime == nullptr || &runtime->RoomData() != query.Room)
    {
        query.Rooms->clear();
        query.PendingAnchors->clear();
        query.Anchors.clear();
        return;
    }
    // A query can stop at any stage, so all three lists are emptied: rooms not yet read, the batch
    // being fetched and the anchors kept.
    ReleaseAll(query.Room, *query.Rooms);
    ReleaseAll(query.Room, *query.PendingAnchors);
    ReleaseAll(query.Room, query.Anchors);
    query.Rooms->clear();
    query.PendingAnchors->clear();
    query.Anchors.clear();
}

// --- Geometry --------------------------------------------------------------------------------

bool SceneTableSource::TryFindSurfaceAt(std::span<const SceneTableSurface> surfaces,
                                        const Interaction::SampleVector3& point, float maximumHeightError,
                                        SceneTableSurface& surface) noexcept
{
    return SceneTableSurfaceGeometry::TryFindSurfaceAt(surfaces, point, maximumHeightError, surface);
}

bool SceneTableSource::TryFitPreview(const SceneTableSurface& table, const Interaction::SampleVector3& surfacePoint,
                                     const Interaction::SampleVector3& handForward, float requestedWidth,
                                     float requestedDepth, SceneTableSurface& preview) noexcept
{
    return SceneTableSurfaceGeometry::TryFitPreview(table, surfacePoint, handForward, requestedWidth, requestedDepth,
                                                    preview);
}

} // namespace Duskvane::XR

/*
 * Simulates a store of saved room anchors whose queries are answered over several pumps. A fetch
 * picks its matching ids at the start, then each Pump hands over one batch of fresh handles until
 * the results or the script end it. Component reads resolve a handle to its saved anchor through
 * Readable, which throws for released handles. Locating is a timed request: when it completes with
 * success, the anchor's id is marked in _located, and the tracking pose can be read only for a
 * marked id.
 */
#include "Platform/XR/SavedRoomData.h"

#include "Contracts/Errors.h"
#include "Platform/XR/HeadsetTypes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Duskvane::Platform
{

namespace
{

// Guards the indexing of _scripts and _fetchCounts. ByIds is taken as the highest kind, so a kind
// added after it is refused until this bound moves.
std::size_t KindIndex(AnchorFetchKind kind)
{
    const auto index = static_cast<std::size_t>(kind);
    if (index > static_cast<std::size_t>(AnchorFetchKind::ByIds))
    {
        throw ArgumentOutOfRangeError("kind");
    }
    return index;
}

} // namespace

// --- Value types -----------------------------------------------------------------------------

std::string AnchorUuid::ToString() const
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    // Writes 32 hex digits, the high word first and each word from its top four bits down: digit 0
    // uses shift 60, digit 15 shift 0, digit 17 shift 56 of the low word. Dashes after digits 8,
    // 12, 16 and 20 bring the length to 36. High 0x5EED000000000000 with Low 1 gives
    // 5eed0000-0000-0000-0000-000000000001.
    for (int i = 0; i < 32; ++i)
    {
        const uint64_t word = i < 16 ? High : Low;
        const int shift = 60 - 4 * (i % 16);
        text += Hex[(word >> shift) & 0xF];
        if (i == 7 || i == 11 || i == 15 || i == 19)
        {
            text += '-';
        }
    }
    return text;
}

std::string ToString(AnchorFetchKind kind)
{
    switch (kind)
    {
    case AnchorFetchKind::RoomLayout:
        return "RoomLayout";
    case AnchorFetchKind::SemanticLabels:
        return "SemanticLabels";
    case AnchorFetchKind::ByIds:
        return "ByIds";
    }
    return std::to_string(static_cast<unsigned>(kind));
}

std::optional<Vector3> AnchorTrackingPose::ComputeWorldPosition(const TrackingSpace& trackingSpace) const
{
    // Position and rotation are tested separately, so one can be known while the other is missing;
    // a missing one stays missing instead of becoming the space's origin.
    if (!Position)
    {
        return std::nullopt;
    }
    return trackingSpace.TransformPoint(*Position);
}

std::optional<Quaternion> AnchorTrackingPose::ComputeWorldRotation(const TrackingSpace& trackingSpace) const
{
    if (!Rotation)
    {
        return std::nullopt;
    }
    return trackingSpace.TransformRotation(*Rotation);
}

// --- Fetching --------------------------------------------------------------------------------

void SavedRoomData::FetchAnchors(AnchorFetchKind kind, std::shared_ptr<AnchorList> anchors,
                                 AnchorBatchHandler onBatch, AnchorFetchDoneHandler onDone)
{
    // ByIds is refused here because it needs the id list that the other overload takes.
    if (kind != AnchorFetchKind::RoomLayout && kind != AnchorFetchKind::SemanticLabels)
    {
        throw ArgumentOutOfRangeError("kind");
    }
    std::vector<AnchorUuid> results;
    // The matches are fixed now: an anchor added while the fetch runs is not delivered. Presence
    // of labels is what counts, so a room that has labels is found by both kinds.
    for (const SavedAnchor& saved : _anchors)
    {
        if (kind == AnchorFetchKind::RoomLayout ? saved.IsRoom : saved.Labels.has_value())
        {
            results.push_back(saved.Uuid);
        }
    }
    StartFetch(kind, std::move(results), std::move(anchors), std::move(onBatch), std::move(onDone));
}

void SavedRoomData::FetchAnchors(std::span<const AnchorUuid> ids, std::shared_ptr<AnchorList> anchors,
                                 AnchorBatchHandler onBatch, AnchorFetchDoneHandler onDone)
{
    // Thrown before StartFetch, so an oversized call is not counted. The message spells out its
    // number and does not follow MaxIdsPerFetch.
    if (ids.size() > static_cast<std::size_t>(MaxIdsPerFetch))
    {
        throw ArgumentOutOfRangeError("ids", "At most 50 anchor ids can be fetched at once.");
    }
    std::vector<AnchorUuid> results;
    // Keeps the caller's order and drops unknown ids without an error. Repeats are kept: asking
    // for A, X, A with only A saved yields two handles for A.
    for (const AnchorUuid& id : ids)
    {
        const bool saved = std::any_of(_anchors.begin(), _anchors.end(),
                                       [&id](const SavedAnchor& anchor) { return anchor.Uuid == id; });
        if (saved)
        {
            results.push_back(id);
        }
    }
    StartFetch(AnchorFetchKind::ByIds, std::move(results), std::move(anchors), std::move(onBatch),
               std::move(onDone));
}

void SavedRoomData::StartFetch(AnchorFetchKind kind, std::vector<AnchorUuid> results,
                               std::shared_ptr<AnchorList> anchors, AnchorBatchHandler onBatch,
                               AnchorFetchDoneHandler onDone)
{
    if (!anchors)
    {
        throw ArgumentNullError("anchors");
    }
    const std::size_t index = KindIndex(kind);
    // Counted before the fault test, so a fetch that fails to start is included, while one with a
    // null list is not.
    ++_fetchCounts[index];
    const AnchorFetchScript& script = _scripts[index];
    if (script.StartFault)
    {
        throw HeadsetError(*script.StartFault);
    }
    auto fetch = std::make_unique<Fetch>();
    fetch->Kind = kind;
    fetch->Results = std::move(results);
    // A copy, so changing the script later does not alter a fetch already under way.
    fetch->Script = script;
    // A batch size of 0 would deliver nothing on each pump and the fetch would never finish.
    fetch->Script.BatchSize = std::max(script.BatchSize, 1);
    fetch->Anchors = std::move(anchors);
    fetch->OnBatch = std::move(onBatch);
    fetch->OnDone = std::move(onDone);
    _fetches.push_back(std::move(fetch));
}

// Moves a fetch on by one pump and returns true once it is over. Five results in batches of 2
// arrive as 2, 2 and 1, with OnDone(true) in the third pump right after the last batch. If the
// script fails after 1 batch, the first pump delivers 2 and the second calls OnDone(false).
bool SavedRoomData::StepFetch(Fetch& fetch)
{
    const auto finish = [&fetch](bool success)
    {
        if (fetch.OnDone)
        {
            fetch.OnDone(success);
        }
        return true;
    };
    const bool exhausted = fetch.Delivered >= fetch.Results.size();
    // A failing fetch also ends here when its results run out before the scripted number of
    // batches; with no results at all it fails on its first pump.
    if (fetch.Script.Fails && (exhausted || fetch.Batches >= fetch.Script.BatchesBeforeFailure))
    {
        return finish(false);
    }
    if (fetch.Delivered < fetch.Results.size())
    {
        AnchorList& list = *fetch.Anchors;
        // Index of the batch's first new handle. The list may already hold entries: with 3
        // present, the batch starts at 3.
        const auto start = static_cast<int32_t>(list.size());
        const std::size_t end = std::min(fetch.Results.size(),
                                         fetch.Delivered + static_cast<std::size_t>(fetch.Script.BatchSize));
        for (; fetch.Delivered < end; ++fetch.Delivered)
        {
            list.push_back(NewHandle(fetch.Results[fetch.Delivered]));
        }
        ++fetch.Batches;
        if (fetch.OnBatch)
        {
            fetch.OnBatch(list, start);
        }
    }
    if (fetch.Delivered < fetch.Results.size())
    {
        return false;
    }
    if (fetch.Script.Fails)
    {
        return false; // the failure comes on the next pump, after the batch it follows
    }
    return finish(true);
}

// --- Handles ---------------------------------------------------------------------------------

SpatialAnchor SavedRoomData::NewHandle(const AnchorUuid& uuid)
{
    // Every delivery makes a new handle, so an anchor fetched twice has two, each released on its
    // own.
    const uint64_t handle = ++_lastHandle;
    _handles.emplace(handle, uuid);
    return SpatialAnchor{handle, uuid};
}

void SavedRoomData::Release(SpatialAnchor& anchor) noexcept
{
    // A handle that is unknown or already released is only counted, not thrown, as the method is
    // noexcept.
    if (_handles.erase(anchor.Handle) == 0)
    {
        ++_staleReleases;
    }
    // Clears the caller's object only. Copies keep the old number, but its map entry is gone, so
    // Readable refuses them.
    anchor.Handle = 0;
}

const SavedAnchor& SavedRoomData::Readable(const SpatialAnchor& anchor) const
{
    const auto handle = _handles.find(anchor.Handle);
    if (anchor.IsNull() || handle == _handles.end())
    {
        throw InvalidOperationError("The anchor handle was released.");
    }
    // The store is searched on each read, so edits made through Find show through handles given
    // out earlier.
    const auto saved =
        std::find_if(_anchors.begin(), _anchors.end(),
                     [&](const SavedAnchor& candidate) { return candidate.Uuid == handle->second; });
    if (saved == _anchors.end() || saved->Faulty)
    {
        throw InvalidOperationError("The anchor's data could not be read.");
    }
    return *saved;
}

// --- Components ------------------------------------------------------------------------------

bool SavedRoomData::TryGetChildIds(const SpatialAnchor& anchor, std::vector<AnchorUuid>& childIds) const
{
    const SavedAnchor& saved = Readable(anchor);
    if (!saved.ChildIds)
    {
        return false;
    }
    childIds = *saved.ChildIds;
    return true;
}

std::optional<AnchorLabels> SavedRoomData::Labels(const SpatialAnchor& anchor) const
{
    return Readable(anchor).Labels;
}

std::optional<AnchorPlaneBounds> SavedRoomData::PlaneBounds(const SpatialAnchor& anchor) const
{
    return Readable(anchor).PlaneBounds;
}

std::optional<AnchorVolumeBounds> SavedRoomData::VolumeBounds(const SpatialAnchor& anchor) const
{
    return Readable(anchor).VolumeBounds;
}

bool SavedRoomData::HasLocatable(const SpatialAnchor& anchor) const
{
    return Readable(anchor).Locatable;
}

bool SavedRoomData::IsLocated(const SpatialAnchor& anchor) const
{
    const SavedAnchor& saved = Readable(anchor);
    // Located state belongs to the id, not the handle, so all handles of one anchor share it.
    const auto found = _located.find(saved.Uuid);
    return found != _located.end() && found->second;
}

// Decides the answer and its time now; Pump publishes them later. With a delay of 2 s and a
// timeout of 5 s, the scripted result comes at 2 s. With a delay of 8 s, the request fails at 5 s.
// A timeout of 0 means no limit.
std::shared_ptr<LocateRequest> SavedRoomData::EnableLocatable(const SpatialAnchor& anchor,
                                                              double timeoutSeconds)
{
    const SavedAnchor& saved = Readable(anchor);
    if (!saved.Locatable)
    {
        throw InvalidOperationError("The anchor cannot be located.");
    }
    // Infinity is refused as well as NaN; waiting without limit is asked for with 0.
    if (!std::isfinite(timeoutSeconds) || timeoutSeconds < 0.0)
    {
        throw ArgumentOutOfRangeError("timeoutSeconds");
    }
    auto request = std::make_shared<LocateRequest>();
    request->_anchor = saved.Uuid;
    const bool limited = timeoutSeconds > 0.0;
    if (IsLocated(anchor))
    {
        // Due at once, yet the request still completes only when Pump next reaches it.
        request->_answerAt = _now;
        request->_answer = true;
    }
    else if (saved.LocateDelaySeconds && (!limited || *saved.LocateDelaySeconds <= timeoutSeconds))
    {
        // A negative scripted delay counts as none.
        request->_answerAt = _now + std::max(*saved.LocateDelaySeconds, 0.0);
        request->_answer = saved.LocateSucceeds;
    }
    else if (limited)
    {
        request->_answerAt = _now + timeoutSeconds;
        request->_answer = false;
    }
    else
    {
        // No finite clock value reaches this, so the request stays queued until it is disposed.
        request->_answerAt = std::numeric_limits<double>::infinity();
    }
    _locates.push_back(request);
    return request;
}

bool SavedRoomData::TryGetTrackingPose(const SpatialAnchor& anchor, AnchorTrackingPose& pose) const
{
    // IsLocated throws for a released handle or unreadable data, so false here means just that the
    // anchor is not located.
    if (!IsLocated(anchor))
    {
        return false;
    }
    pose = Readable(anchor).Pose;
    return true;
}

// --- Scripting -------------------------------------------------------------------------------

AnchorUuid SavedRoomData::Add(SavedAnchor anchor)
{
    if (anchor.Uuid.IsEmpty())
    {
        // The counter in the low word keeps made-up ids apart from each other; the duplicate test
        // below still covers a clash with an id given by a caller.
        anchor.Uuid = AnchorUuid{0x5EED0000'00000000ULL, ++_lastMadeUpId};
    }
    // Lookups stop at the first match, so a second anchor with the same id could never be read.
    if (Find(anchor.Uuid) != nullptr)
    {
        throw ArgumentError("An anchor with this id is already saved.", "anchor");
    }
    _anchors.push_back(std::move(anchor));
    return _anchors.back().Uuid;
}

SavedAnchor* SavedRoomData::Find(const AnchorUuid& uuid)
{
    const auto found = std::find_if(_anchors.begin(), _anchors.end(),
                                    [&uuid](const SavedAnchor& anchor) { return anchor.Uuid == uuid; });
    return found == _anchors.end() ? nullptr : &*found;
}

void SavedRoomData::SetFetchScript(AnchorFetchKind kind, const AnchorFetchScript& script)
{
    _scripts[KindIndex(kind)] = script;
}

int32_t SavedRoomData::FetchCount(AnchorFetchKind kind) const
{
    return _fetchCounts[KindIndex(kind)];
}

// --- Delivery --------------------------------------------------------------------------------

void SavedRoomData::Pump(double now)
{
    // The clock never goes back. Fetches step on every call even when the time has not moved; only
    // locate requests depend on it.
    if (now > _now)
    {
        _now = now;
    }

    // Only what was started before this pump moves; callbacks may start more.
    const std::size_t fetchCount = _fetches.size();
    const std::size_t locateCount = _locates.size();
    // Finished fetches are removed after the loop, since erasing inside it would shift the indices
    // still to be visited.
    std::vector<Fetch*> finished;
    for (std::size_t i = 0; i < fetchCount; ++i)
    {
        // Points at the separately allocated fetch, so it stays valid when a callback starts
        // another fetch and the list has to grow.
        Fetch* fetch = _fetches[i].get();
        if (StepFetch(*fetch))
        {
            finished.push_back(fetch);
        }
    }
    std::erase_if(_fetches, [&finished](const std::unique_ptr<Fetch>& fetch)
                  { return std::find(finished.begin(), finished.end(), fetch.get()) != finished.end(); });

    for (std::size_t i = 0; i < locateCount; ++i)
    {
        LocateRequest& request = *_locates[i];
        // A request is due at the exact moment: made at 10 with a delay of 2, it completes on the
        // first pump at 12 or later. One disposed by a fetch callback earlier in this pump is
        // skipped.
        if (request._disposed || _now < request._answerAt)
        {
            continue;
        }
        request._completed = true;
        request._result = request._answer;
        // Only success is recorded; a failed request does not unmark an anchor that was located
        // before.
        if (request._answer)
        {
            _located[request._anchor] = true;
        }
    }
    // Drops just the queue's share of the request; a caller still holding it can go on reading the
    // result.
    std::erase_if(_locates, [](const std::shared_ptr<LocateRequest>& request)
                  { return request->_disposed || request->_completed; });
}

} // namespace Duskvane::Platform

#pragma once
// The room model the player scanned earlier and the headset keeps: rooms, and anchors with
// child anchors, semantic labels, a locatable pose and plane or volume bounds. Fetches and
// locate requests are asynchronous; their results arrive on the main thread, when the runtime
// is pumped. Simulated: a test lays out the saved anchors and how the headset answers.

#include "Platform/Math/Bounds.h"
#include "Platform/Math/Quaternion.h"
#include "Platform/Math/Rect.h"
#include "Platform/Math/Vector3.h"
#include "Platform/XR/CameraRig.h"

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Duskvane::Platform
{

// The id of a saved anchor (a 128-bit UUID).
struct AnchorUuid
{
    uint64_t High = 0;
    uint64_t Low = 0;

    bool IsEmpty() const noexcept { return High == 0 && Low == 0; }
    // "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", lower-case hex.
    std::string ToString() const;

    friend constexpr auto operator<=>(const AnchorUuid&, const AnchorUuid&) noexcept = default;
};

// A handle on one saved anchor, handed out by a fetch. Every handle must be released once
// (SavedRoomData::Release); a copy is the same handle, not a new one.
struct SpatialAnchor
{
    uint64_t Handle = 0;
    AnchorUuid Uuid;

    bool IsNull() const noexcept { return Handle == 0; }
};

// The semantic-labels component: a comma-separated label text ("TABLE,STORAGE").
struct AnchorLabels
{
    bool Enabled = true;
    std::string Text;
};

// The 2D-bounds component: a rectangle in the anchor's local X-Y plane.
struct AnchorPlaneBounds
{
    bool Enabled = true;
    Rect Area;
};

// The 3D-bounds component: a box in the anchor's local frame.
struct AnchorVolumeBounds
{
    bool Enabled = true;
    Bounds Box;
};

// A located anchor's pose in tracking space; either part may be missing.
struct AnchorTrackingPose
{
    std::optional<Vector3> Position;
    std::optional<Quaternion> Rotation;

    // The pose carried into the world by the tracking-space node; absent with the part.
    std::optional<Vector3> ComputeWorldPosition(const TrackingSpace& trackingSpace) const;
    std::optional<Quaternion> ComputeWorldRotation(const TrackingSpace& trackingSpace) const;
};

// The pending answer to a request to locate an anchor. It completes during a pump: true once
// the anchor is located, false when the headset gave up or the time-out passed.
class LocateRequest
{
public:
    bool IsCompleted() const noexcept { return _completed; }
    // The answer; false while not completed.
    bool Result() const noexcept { return _result; }
    // Abandons the request: a pending one never completes, and the anchor stays unlocated.
    void Dispose() noexcept { _disposed = true; }
    bool IsDisposed() const noexcept { return _disposed; }

private:
    friend class SavedRoomData;

    AnchorUuid _anchor;
    double _answerAt = 0.0;
    bool _answer = false;
    bool _completed = false;
    bool _result = false;
    bool _disposed = false;
};

// How the simulated headset keeps one saved anchor and answers for it.
struct SavedAnchor
{
    AnchorUuid Uuid;                                 // empty: one is made up when added
    bool IsRoom = false;                             // carries the room-layout component
    std::optional<std::vector<AnchorUuid>> ChildIds; // the container component
    std::optional<AnchorLabels> Labels;
    bool Locatable = false;
    AnchorTrackingPose Pose;                        // reported once located
    std::optional<double> LocateDelaySeconds = 0.0; // none: the headset never answers
    bool LocateSucceeds = true;
    std::optional<AnchorPlaneBounds> PlaneBounds;
    std::optional<AnchorVolumeBounds> VolumeBounds;
    bool Faulty = false; // every read of its components raises
};

// What a fetch asks for.
enum class AnchorFetchKind : uint8_t
{
    RoomLayout = 0,     // every anchor with the room-layout component
    SemanticLabels = 1, // every anchor with semantic labels
    ByIds = 2,          // the anchors with the given ids
};
std::string ToString(AnchorFetchKind kind);

// How the simulated headset answers the fetches of one kind.
struct AnchorFetchScript
{
    int32_t BatchSize = 16;                // anchors per batch, one batch per pump
    std::optional<std::string> StartFault; // starting a fetch raises HeadsetError with this text
    bool Fails = false;                    // the fetch ends unsuccessfully...
    int32_t BatchesBeforeFailure = 0;      // ...after this many batches
};

using AnchorList = std::vector<SpatialAnchor>;
// A batch was appended to the list, from `startIndex` on.
using AnchorBatchHandler = std::function<void(AnchorList& anchors, int32_t startIndex)>;
using AnchorFetchDoneHandler = std::function<void(bool success)>;

class SavedRoomData
{
public:
    static constexpr int32_t MaxIdsPerFetch = 50;

    SavedRoomData() = default;
    SavedRoomData(const SavedRoomData&) = delete;
    SavedRoomData& operator=(const SavedRoomData&) = delete;

    // --- Fetching (results on later pumps) --------------------------------------------------
    // Every anchor of the kind (RoomLayout or SemanticLabels), in the order they were saved,
    // appended to `anchors` batch by batch, then `onDone` once. Raises ArgumentNullError
    // ("anchors"), ArgumentOutOfRangeError ("kind") or a scripted HeadsetError.
    void FetchAnchors(AnchorFetchKind kind, std::shared_ptr<AnchorList> anchors, AnchorBatchHandler onBatch,
                      AnchorFetchDoneHandler onDone);
    // The saved anchors among the ids (unknown ids are skipped), at most 50 ids per call
    // (ArgumentOutOfRangeError "ids" beyond).
    void FetchAnchors(std::span<const AnchorUuid> ids, std::shared_ptr<AnchorList> anchors,
                      AnchorBatchHandler onBatch, AnchorFetchDoneHandler onDone);

    // --- Handles ---------------------------------------------------------------------------
    // Releases the handle and nulls it. A null or already released handle changes nothing but
    // is counted in StaleReleaseCount.
    void Release(SpatialAnchor& anchor) noexcept;
    int32_t LiveHandleCount() const noexcept { return static_cast<int32_t>(_handles.size()); }
    int32_t StaleReleaseCount() const noexcept { return _staleReleases; }

    // --- Components of a fetched anchor ------------------------------------------------------
    // Each raises InvalidOperationError for a released handle or an anchor whose data the
    // headset cannot read.
    bool TryGetChildIds(const SpatialAnchor& anchor, std::vector<AnchorUuid>& childIds) const;
    std::optional<AnchorLabels> Labels(const SpatialAnchor& anchor) const;
    std::optional<AnchorPlaneBounds> PlaneBounds(const SpatialAnchor& anchor) const;
    std::optional<AnchorVolumeBounds> VolumeBounds(const SpatialAnchor& anchor) const;

    bool HasLocatable(const SpatialAnchor& anchor) const;
    bool IsLocated(const SpatialAnchor& anchor) const;
    // Asks the headset to locate the anchor, giving up after `timeoutSeconds` of runtime time
    // (0: no limit). InvalidOperationError without the locatable component;
    // ArgumentOutOfRangeError ("timeoutSeconds") for a negative or non-finite time.
    std::shared_ptr<LocateRequest> EnableLocatable(const SpatialAnchor& anchor, double timeoutSeconds);
    // The pose in tracking space; false until the anchor is located.
    bool TryGetTrackingPose(const SpatialAnchor& anchor, AnchorTrackingPose& pose) const;

    // --- Scripting the saved room ------------------------------------------------------------
    // Adds a saved anchor and returns its id (ArgumentError "anchor" for an id already used).
    AnchorUuid Add(SavedAnchor anchor);
    // The saved anchor to change in place, or null.
    SavedAnchor* Find(const AnchorUuid& uuid);
    void SetFetchScript(AnchorFetchKind kind, const AnchorFetchScript& script);
    // Fetches started so far of the kind, and fetches or locate requests not yet finished.
    int32_t FetchCount(AnchorFetchKind kind) const;
    int32_t PendingFetchCount() const noexcept { return static_cast<int32_t>(_fetches.size()); }
    int32_t PendingLocateCount() const noexcept { return static_cast<int32_t>(_locates.size()); }

    // --- Main-thread delivery ----------------------------------------------------------------
    // Advances the runtime clock to `now` (never backwards) and moves each fetch and request
    // started before this call one step: a fetch hands out its next batch (and its completion
    // with the last one), a request whose answer time has come completes.
    void Pump(double now);
    double Now() const noexcept { return _now; }

private:
    struct Fetch
    {
        AnchorFetchKind Kind;
        std::vector<AnchorUuid> Results;
        std::size_t Delivered = 0;
        int32_t Batches = 0;
        AnchorFetchScript Script;
        std::shared_ptr<AnchorList> Anchors;
        AnchorBatchHandler OnBatch;
        AnchorFetchDoneHandler OnDone;
    };

    void StartFetch(AnchorFetchKind kind, std::vector<AnchorUuid> results,
                    std::shared_ptr<AnchorList> anchors, AnchorBatchHandler onBatch,
                    AnchorFetchDoneHandler onDone);
    // Returns true when the fetch has finished.
    bool StepFetch(Fetch& fetch);
    const SavedAnchor& Readable(const SpatialAnchor& anchor) const;
    SpatialAnchor NewHandle(const AnchorUuid& uuid);

    std::vector<SavedAnchor> _anchors;       // in the order saved
    std::map<uint64_t, AnchorUuid> _handles; // live handles
    std::map<AnchorUuid, bool> _located;
    std::array<AnchorFetchScript, 3> _scripts{};
    std::array<int32_t, 3> _fetchCounts{};
    std::vector<std::unique_ptr<Fetch>> _fetches;
    std::vector<std::shared_ptr<LocateRequest>> _locates;
    uint64_t _lastHandle = 0;
    uint64_t _lastMadeUpId = 0;
    int32_t _staleReleases = 0;
    double _now = 0.0;
};

} // namespace Duskvane::Platform

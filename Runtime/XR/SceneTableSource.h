#pragma once
// The lookup of tables in the headset's saved room data. Once the player has granted the
// spatial data permission it fetches the saved rooms and their child anchors, picks the anchors
// labelled as tables or desks, locates each one and turns it into a level table top for the
// placement flow, with a short text for the player that says what happened. Nothing here ever
// stops the game: every failure ends in a status text, and the player can always place the
// table by hand.
//
// Every anchor handle the headset hands out is released exactly once, by the query: when it is
// dropped over a cap, when the query ends, or when a late answer arrives after it ended.

#include "Interaction/Calibration/SceneTableSurface.h"
#include "Interaction/Contact/SampleVector3.h"
#include "Platform/Scene/Component.h"
#include "Platform/XR/RuntimePermissions.h"
#include "Platform/XR/SavedRoomData.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane::Platform
{
class CameraRig;
class HeadsetRuntime;
} // namespace Duskvane::Platform

namespace Duskvane::XR
{

class SceneTableSource : public Platform::Component
{
public:
    static constexpr std::string_view ScenePermission = "com.headset.permission.USE_SCENE";
    static constexpr double QueryTimeoutSeconds = 12.0;
    static constexpr double PermissionTimeoutSeconds = 45.0;
    static constexpr double LocateTimeoutSeconds = 3.0;
    static constexpr int32_t MaxAnchors = 256;
    static constexpr int32_t UuidBatchSize = 50;
    static constexpr int32_t MaxSurfaces = 16;
    static constexpr float MinimumUpDot = 0.9781476f;
    static constexpr std::string_view Manual = " Use manual placement.";

    enum class PermissionOutcome : uint8_t
    {
        Granted = 0,
        Denied = 1,
        Dismissed = 2,
    };

    // The player-facing texts.
    struct Texts
    {
        static constexpr std::string_view Idle = "Find a saved table, or use manual placement.";
        static constexpr std::string_view Stopped = "Table lookup stopped. Use manual placement.";
        static constexpr std::string_view NotReady = "Table tracking is not ready. Use manual placement.";
        static constexpr std::string_view NotGrantedChoose =
            "Spatial data permission is not granted. Choose Find Table to allow it, or place manually.";
        static constexpr std::string_view RequestFailed =
            "Spatial data permission could not be requested. Use manual placement.";
        static constexpr std::string_view WaitingPermission =
            "Allow spatial data in the headset dialog, or use manual placement.";
        static constexpr std::string_view PermissionTimedOut = "Spatial data permission timed out. Use manual placement.";
        static constexpr std::string_view PermissionDismissed =
            "Spatial data permission was dismissed. Use manual placement.";
        static constexpr std::string_view PermissionDenied =
            "Spatial data permission was not granted. Use manual placement.";
        static constexpr std::string_view NotGranted = "Spatial data permission is not granted. Use manual placement.";
        static constexpr std::string_view Looking = "Looking for a saved table... Manual placement is also available.";
        static constexpr std::string_view LoadFailed = "Saved scene data could not be loaded. Use manual placement.";
        static constexpr std::string_view Unavailable =
            "Table tracking or spatial data permission is unavailable. Use manual placement.";
        static constexpr std::string_view Found = "Saved table found. Check its outline before placing.";
        static constexpr std::string_view TimedOut = "Saved table lookup timed out. Use manual placement.";
        static constexpr std::string_view NotLevel =
            "Saved tables could not be located as level surfaces. Use manual placement.";
        static constexpr std::string_view Truncated =
            "No usable table found in the saved scene search. Use manual placement.";
        static constexpr std::string_view NoTable = "No saved table or desk was found. Use manual placement.";
        static constexpr std::string_view NoScene = "No saved scene is available. Use manual placement.";
    };

    SceneTableSource();
    ~SceneTableSource() override;

    // --- Starting and stopping ------------------------------------------------------------------
    // Cancels what runs and keeps the rig (which must outlive its use here); starts the lookup
    // at once when the permission is already granted.
    void Initialize(const Platform::CameraRig* rig);
    // Only the first call in the component's life does anything: a lookup that may ask for the
    // permission.
    void BeginStartupQuery();
    // Starts a lookup unless one (or a permission wait) runs, asking for the permission when
    // allowed to.
    void BeginQuery(bool requestPermission);
    // Ends any permission wait and any lookup, and forgets the surfaces.
    void Cancel();

    // --- Results ----------------------------------------------------------------------------
    // The table tops found so far, in the order found; they stay after a lookup ends, until the
    // next BeginQuery or Cancel.
    std::span<const Interaction::SceneTableSurface> Surfaces() const noexcept { return _surfaces; }
    const std::string& Status() const noexcept { return _status; }
    // A permission wait or a lookup runs.
    bool IsLoading() const noexcept { return _waitingPermission || _query != nullptr; }
    bool IsPermissionGranted() const;

    // --- Table-top geometry ---------------------------------------------------------------------
    static bool TryFindSurfaceAt(std::span<const Interaction::SceneTableSurface> surfaces,
                                 const Interaction::SampleVector3& point, float maximumHeightError,
                                 Interaction::SceneTableSurface& surface) noexcept;
    static bool TryFitPreview(const Interaction::SceneTableSurface& table,
                              const Interaction::SampleVector3& surfacePoint,
                              const Interaction::SampleVector3& handForward, float requestedWidth,
                              float requestedDepth, Interaction::SceneTableSurface& preview) noexcept;

    // --- Pieces of the lookup -------------------------------------------------------------------
    // Whether a comma-separated label text names a table: some part, trimmed, is "TABLE" or
    // "DESK" in any case.
    static bool IsTableLabel(std::string_view labels) noexcept;
    // The next ids to fetch: at most 50 from `start` on. An absent list is an ArgumentNullError
    // ("ids"), a start below 0 or past the end an ArgumentOutOfRangeError ("start").
    static std::span<const Platform::AnchorUuid> NextIdBatch(const std::vector<Platform::AnchorUuid>* ids,
                                                             int32_t start);

    // --- Engine-driven step --------------------------------------------------------------------
    // Every frame: the permission wait, then the location of the tables and the time-outs.
    void Update() override;

protected:
    void OnDisable() override { Cancel(); }
    void OnDestroy() override { Cancel(); }

private:
    struct Location
    {
        Platform::SpatialAnchor Anchor; // held by the query's Anchors, not by the location
        bool Locatable = false;
        std::shared_ptr<Platform::LocateRequest> EnableTask;
        bool Waiting = false;
        double Deadline = 0.0;
        bool HadValidPose = false;
    };

    struct Query
    {
        std::shared_ptr<Platform::AnchorList> Rooms = std::make_shared<Platform::AnchorList>();
        std::vector<Platform::SpatialAnchor> Anchors;
        std::shared_ptr<Platform::AnchorList> PendingAnchors = std::make_shared<Platform::AnchorList>();
        std::vector<Platform::AnchorUuid> ChildIds;
        int32_t NextChild = 0;
        std::vector<Location> Locations;
        bool Cancelled = false;
        bool Fetched = false;
        bool Success = false;
        bool Prepared = false;
        bool SawTable = false;
        bool Truncated = false;
        double Deadline = 0.0;
        int32_t RoomCount = 0;
        int32_t Unlocalized = 0;
        int32_t InvalidBounds = 0;
        // The room data the handles came from (it outlives every answer it sends).
        Platform::SavedRoomData* Room = nullptr;
    };

    // --- The permission wait ---
    int32_t BeginPermissionWait();
    void EndPermissionWait();
    void AnswerPermission(int32_t version, std::string_view name, PermissionOutcome outcome);
    void UpdatePermission(double now);

    // --- The query ---
    void StartQuery();
    // The fetch steps hold only the query: their answers may arrive after the component is gone.
    static void FetchRooms(const std::shared_ptr<Query>& query);
    static void OnRoomsDone(const std::shared_ptr<Query>& query, bool success);
    static void FetchNextChildren(const std::shared_ptr<Query>& query);
    static void OnChildrenDone(const std::shared_ptr<Query>& query, bool success);
    static void OnBatch(Query& query, Platform::AnchorList& list);
    void UpdateQuery(double now);
    void PrepareLocations(Query& query, double now);
    void WalkLocations(Query& query, double now);
    bool TryReadSurface(Location& location, Interaction::SceneTableSurface& surface) const;
    static void DropLocation(Query& query, std::size_t index);
    std::string_view FinalText(const Query& query) const;
    void Finish(std::string_view text);
    static void Release(Query& query);
    static void ReleaseAll(Platform::SavedRoomData* room, std::vector<Platform::SpatialAnchor>& anchors);

    Platform::HeadsetRuntime* Runtime() const noexcept;
    static double Now() noexcept;

    std::vector<Interaction::SceneTableSurface> _surfaces;
    const Platform::CameraRig* _rig = nullptr;
    std::shared_ptr<Query> _query;
    bool _waitingPermission = false;
    bool _startupQueryRequested = false;
    int32_t _permissionVersion = 0;
    double _permissionDeadline = 0.0;
    Platform::PermissionRequestId _permissionRequest = 0;
    Platform::RuntimePermissions* _permissionCallbacks = nullptr; // where the callbacks wait
    std::string _status{Texts::Idle};
};

} // namespace Duskvane::XR

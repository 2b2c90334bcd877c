/*
 * Holds the state of one touch interpreter and the methods that share it. An Update takes in the
 * context and contacts, a touch becomes a Gesture bound to one Layer, and its handlers change the
 * selection, the modal or the preview, or submit a command. The field _modal ties the parts
 * together: public accessors and the build methods consult it before they trust the fields of a
 * mode. The battle and the projection are reached through plain pointers that start null, so an
 * Update has to come before work that uses them.
 */
#pragma once
// The table's touch interpreter. Every frame it takes the fingertip contact events of both hands
// and the frame's context, keeps its own state in line with the battle and the view, follows one
// touch at a time on the rail, the board, the radar or the command deck, and turns what the
// player does into selections, orders for the battle (through its command sink), view requests
// and feedback records for the host. Between frames the table views read its state.
//
// A player's mistake never throws: it becomes one Rejected record. Only caller errors do.

#include "Contracts/Enums.h"
#include "Contracts/GridCell.h"
#include "Contracts/LogicalPoint.h"
#include "Interaction/Command/BuildPreview.h"
#include "Interaction/Command/InteractionContext.h"
#include "Interaction/Command/InteractionFeedback.h"
#include "Interaction/Command/InterpreterTuning.h"
#include "Interaction/Command/ModalKind.h"
#include "Interaction/Contact/ContactEvent.h"
#include "Interaction/Deck/DeckAction.h"
#include "Interaction/Deck/DeckController.h"
#include "Interaction/Deck/DeckKey.h"
#include "Interaction/Geometry/Handedness.h"
#include "Interaction/Geometry/TablePoint.h"
#include "Interaction/Rail/RailButtonId.h"
#include "Interaction/Rail/RailButtonLayout.h"
#include "Interaction/Rail/RailLayout.h"
#include "Interaction/Rail/RailPage.h"
#include "Interaction/Targeting/CommandTarget.h"
#include "Interaction/Targeting/MarkerSet.h"
#include "Interaction/Targeting/TargetPick.h"
#include "View/ViewTarget.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane
{
// Forward declarations are enough here because the header uses these types only behind references
// or shared_ptr. A source file that looks inside one must include its header.
class GameCommand;
class ISimulationView;
struct EntityView;
} // namespace Duskvane

namespace Duskvane::Interaction
{

class BoardMappingProjection;
class ContactArbiter;
class ICommandSink;
class IViewProjection;
class RadarProjection;

// Sink and tuning are shared, but the battle, view, projection and arbiter are plain pointers that
// keep nothing alive. Their owners must outlive the use made of them here.
class CommandInterpreter
{
public:
    // A gesture carries one value of this enum, so a followed touch belongs to one surface at a
    // time. RadarGestureActive and DeckGestureActive are tests on it.
    enum class Layer : uint8_t
    {
        Ignored = 0,
        Rail = 1,
        Board = 2,
        Lasso = 3,
        BuildDrag = 4,
        Radar = 5,
        Deck = 6,
        PowerAim = 7,
    };

    // The one touch being followed.
    struct Gesture
    {
        // The other fields describe a live touch only while this is true, which is why the
        // accessors test it together with Layer.
        bool Active = false;
        Handedness Hand = Handedness::Left;
        int32_t Sequence = 0;
        // The type is written out in full because the member has the same name as the enum. In the
        // initializer, lookup before the double colon skips the member and still finds the enum.
        Interaction::CommandInterpreter::Layer Layer = Layer::Ignored;
        double LastEventTime = 0.0;
        RailButtonId Button = RailButtonId::None;
        int32_t BoundId = 0;
        TargetPick Pick;
        LogicalPoint DownLogical;
        bool DownInside = false;
        bool RadarDesk = false;
        bool Scrubbing = false;
        int32_t RadarTargetId = 0;
        double DownTime = 0.0;
        bool BoxArmed = false;
        bool Boxing = false;
        // Qualified for the same reason as Layer above: the member would otherwise change what the
        // name means inside the struct.
        Interaction::DeckKey DeckKey = DeckKey::None;
        int32_t DownProducerId = 0;
    };

    // Sequence 12 gives the id "p-12". With 12 as the last sequence, IsOwnCommandId accepts "p-1"
    // to "p-12" and turns down "p-0", "p-13" and "p-1x".
    static constexpr std::string_view CommandIdPrefix = "p-";
    static constexpr double BoxRedrawM = 0.001;
    // This is only a declaration, so exactly one source file has to define it.
    static const TargetPick NoPick;

    // Raises an argument-null error naming "sink" and an out-of-range error naming
    // "lastIssuedSequence" for a negative one. An absent tuning means the defaults; the arbiter
    // may be absent.
    CommandInterpreter(std::shared_ptr<ICommandSink> sink, std::shared_ptr<InterpreterTuning> tuning,
                       ContactArbiter* arbiter, int32_t lastIssuedSequence);
    // Must be defined in a source file that sees the full BoardMappingProjection: the unique_ptr
    // member deletes one, and here the type is only forward declared. Defaulting the destructor in
    // this header would not compile for its users.
    ~CommandInterpreter();
    // A copy would start from the same _lastSequence and could hand out the same command ids
    // again. Deleting the copy operations also keeps the compiler from supplying moves.
    CommandInterpreter(const CommandInterpreter&) = delete;
    CommandInterpreter& operator=(const CommandInterpreter&) = delete;

    // --- Per frame --------------------------------------------------------------------------
    // Raises an argument error naming "context" without Sim or Mapping. Feedback goes to the
    // list (dropped when it is absent).
    void Update(const InteractionContext& context, std::span<const ContactEvent> contacts,
                std::vector<InteractionFeedback>* feedback);
    void Update(const InteractionContext& context, std::vector<InteractionFeedback>* feedback)
    {
        // An empty contact span still goes through the full Update, so a frame without touches
        // refreshes the state like any other.
        Update(context, {}, feedback);
    }
    // Clears the battle's interface state outside Update.
    void ResetBattleState(std::vector<InteractionFeedback>* feedback);

    // --- Host entry points (deck-side and others), after the first Update -------------------
    // Raises InvalidOperationError "CommandInterpreter.Update must run first" before the first
    // Update. Returns the list in use; a NaN time keeps the last feedback time.
    std::vector<InteractionFeedback>* BeginExternal(std::vector<InteractionFeedback>* feedback, double time);
    // Counterpart of BeginExternal: pass in the list which that call returned, so that an outer
    // caller's list can be put back after a nested call.
    void EndExternal(std::vector<InteractionFeedback>* saved);
    DeckAction DeckTap(DeckKey key, double time, std::vector<InteractionFeedback>* feedback);
    void ExecuteDeckAction(const DeckAction& action, double time, std::vector<InteractionFeedback>* feedback);
    void RejectHint(std::optional<std::string_view> text, std::vector<InteractionFeedback>* feedback);
    void EnterBuild(EntityType structure, int32_t builderId, std::vector<InteractionFeedback>* feedback);
    void Produce(EntityType unit, int32_t producerId, std::vector<InteractionFeedback>* feedback);
    void RequestViewKey(View::ViewTarget target, double time, std::vector<InteractionFeedback>* feedback);
    void Activate(RailButtonId id, std::vector<InteractionFeedback>* feedback);
    void SelectArmy(std::vector<InteractionFeedback>* feedback);
    // Closes the open modal unless it survives view switches.
    void CancelUncommitted();

    // --- State for the views ----------------------------------------------------------------
    const InterpreterTuning& Tuning() const noexcept { return *_tuning; }
    const MarkerSet& Markers() const noexcept { return _markers; }
    // Null while no layout exists. The pointer leads into _rail itself, so a caller should fetch
    // it again rather than keep it while the rail can be replaced.
    const RailLayout* Rail() const noexcept { return _rail ? &*_rail : nullptr; }
    // Null until a projection has been set, so a view that draws before the first Update has to
    // test it.
    const IViewProjection* Projection() const noexcept { return _projection; }
    ContactArbiter* Arbiter() const noexcept { return _arbiter; }
    void SetArbiter(ContactArbiter* arbiter) noexcept { _arbiter = arbiter; }
    Handedness DominantHand() const noexcept { return _dominantHand; }
    void SetDominantHand(Handedness hand) noexcept { _dominantHand = hand; }

    RailPage Page() const noexcept;
    ModalKind Modal() const noexcept { return _modal; }
    bool Halted() const noexcept { return _halted; }

    int32_t SelectionCount() const noexcept { return static_cast<int32_t>(_selection.size()); }
    // Raises an out-of-range error naming "index".
    int32_t GetSelectedId(int32_t index) const;
    bool IsSelected(int32_t entityId) const noexcept;
    // Raises an argument-null error naming "output".
    void CopySelection(std::vector<int32_t>* output) const;

    // The stored count may outlive its modal, so it is reported only while the candidates are on
    // offer. With three stored candidates and another modal open, the answer is 0.
    int32_t CandidateCount() const noexcept { return _modal == ModalKind::Candidates ? _candidateCount : 0; }
    // Raises an out-of-range error naming "index".
    int32_t GetCandidateId(int32_t index) const;

    // The return type is qualified because the method has the same name as the type it returns.
    Interaction::BuildPreview BuildPreview() const noexcept;

    int32_t LassoPointCount() const noexcept { return static_cast<int32_t>(_lasso.size()); }
    LogicalPoint GetLassoPoint(int32_t index) const;
    bool LassoClosed() const noexcept { return _lassoClosed; }
    int32_t LassoPreviewCount() const noexcept { return static_cast<int32_t>(_lassoPreview.size()); }
    int32_t GetLassoPreviewId(int32_t index) const;

    // BoxFrom and BoxTo return their corners whether or not a box is showing, so check this first.
    bool BoxActive() const noexcept { return _boxActive; }
    const TablePoint& BoxFrom() const noexcept { return _boxFrom; }
    const TablePoint& BoxTo() const noexcept { return _boxTo; }
    // 0 down corner, 1 (current U, down V), 2 current, 3 (down U, current V), as clamped map
    // points; raises an out-of-range error naming "index" outside 0..3.
    LogicalPoint GetBoxCorner(int32_t index) const;

    // Asks for membership in a set of modal kinds, so a new targeting modal has to be added to
    // that set in ModalSets, not here.
    bool TargetingModalOpen() const noexcept { return ModalSets::In(ModalSets::Targeting, _modal); }
    bool DeckActive() const noexcept;
    PowerKind TargetingPower() const noexcept
    {
        return _modal == ModalKind::PowerTargeting ? _power : PowerKind::None;
    }
    // No slot is -1, not 0, so slot 0 stays usable as a real index. The backing field starts with
    // the same value.
    int32_t TargetingPowerSlot() const noexcept { return _modal == ModalKind::PowerTargeting ? _powerSlot : -1; }
    // Zero has two readings: no placement is open, or one is open without a particular builder.
    // Check Modal to tell them apart.
    int32_t BuildBuilderId() const noexcept { return _modal == ModalKind::BuildPlacement ? _buildBuilderId : 0; }
    int32_t SelectedProducerId() const;

    double CloseZeta = 0.0;

    bool RailHidden() const noexcept;
    bool IsRailPageHidden(RailPage page) const noexcept;
    double HoldProgress() const noexcept { return _holdProgress; }

    RailButtonId HoveredButton = RailButtonId::None;
    RailButtonId PressedButton = RailButtonId::None;
    Interaction::DeckKey PressedDeckKey = DeckKey::None;

    int32_t ProduceFoundryId() const noexcept { return _foundryId; }
    bool ProduceFoundryReady() const noexcept { return _foundryReady; }
    int32_t QueueCount() const noexcept { return _queueCount; }
    int32_t GetQueueReservationId(int32_t slot) const noexcept;
    // Masked by the modal like the targeting accessors: once the question is closed the answer is
    // 0, whatever id the field still holds.
    int32_t PendingCancelReservationId() const noexcept
    {
        return _modal == ModalKind::ConfirmCancelProduction ? _pendingReservationId : 0;
    }

    // The upper bound to give IsOwnCommandId when sorting this interpreter's commands from others.
    int32_t LastIssuedSequence() const noexcept { return _lastSequence; }
    int32_t RearmRequestCount = 0;

    bool RadarGestureActive() const noexcept { return _gesture.Active && _gesture.Layer == Layer::Radar; }
    bool DeckGestureActive() const noexcept { return _gesture.Active && _gesture.Layer == Layer::Deck; }
    // A reference to the live gesture, not a snapshot: its fields change as later events are
    // handled. Copy it to compare two moments.
    const Gesture& ActiveGesture() const noexcept { return _gesture; }

    bool IsButtonEnabled(RailButtonId id) const;
    // Raises an argument-null error naming "output".
    void GetVisibleButtons(std::vector<RailButtonLayout>* output) const;

    // "p-" and the sequence in decimal digits.
    static std::string CommandId(int32_t sequence);
    // The id is "p-" followed only by digits whose value lies in 1..lastSequence.
    static bool IsOwnCommandId(std::string_view id, int32_t lastSequence) noexcept;

private:
    // --- State machine (CommandInterpreter.cpp) ---------------------------------------------
    void EnsureRail();
    void DetectNewBattle();
    void ResetBattleInterface();
    void ApplyHalt(bool halted);
    void DetectViewSwitches();
    void ApplyViewSwitchRule();
    void CloseModalUnlessSurviving();
    bool Moving() const noexcept;
    bool InDive() const noexcept;
    void SyncPage();
    void RefreshCandidates();
    void RefreshRailProduction();
    bool ReservationActive(int32_t reservationId) const;
    void CloseModalWithText(std::string_view text);
    // ConfirmBuild calls this as its last step, after the command has been built from the preview
    // fields, so closing may clear them without harming the order.
    void CloseModal();
    void Rearm();
    void FreezeViewport();
    // Taken by value so that a caller which fills a record field by field, as AnnouncePreview
    // does, can move it in.
    void Emit(InteractionFeedback record);
    void Emit(FeedbackKind kind, int32_t entityId = 0, int32_t value = 0, int32_t count = 0);
    // Text alone leaves the reason at None, as for a Confirm with no cell chosen. When the battle
    // itself turned a cell down, ConfirmBuild passes its reason along with the text.
    void Refuse(std::string_view text, RejectReason reason = RejectReason::None);
    bool Exists(int32_t id) const;
    bool TryGetEntity(int32_t id, EntityView& view) const;
    bool IsOwnProducer(const EntityView& e) const;
    bool IsOwnUnit(int32_t id) const;

    // --- Gestures (CommandInterpreterGestures.cpp) ------------------------------------------
    void HandleEvent(const ContactEvent& e);
    bool IsCurrent(const ContactEvent& e) const noexcept;
    Gesture TakeGesture() noexcept;
    void AbandonGesture();
    void UndoGesture(const Gesture& g);
    void TouchDown(const ContactEvent& e);
    void TouchMove(const ContactEvent& e);
    void TouchLift(const Gesture& g, const ContactEvent& e);
    void BeginRailPress(const ContactEvent& e, RailButtonId key);
    void BeginBoardTouch(const ContactEvent& e);
    void UpdateHold(const ContactEvent& e);
    void SetHoldProgress(double progress);
    void RailLift(const Gesture& g, const ContactEvent& e);
    void BoardLift(const Gesture& g, const ContactEvent& e);
    bool LiftOnDownTarget(const Gesture& g, const ContactEvent& e) const;
    bool TryRallyHold(const Gesture& g, const ContactEvent& e);
    void ActOn(int32_t id);
    void OfferCandidates(const TargetPick& pick);
    void ChooseCandidate(int32_t slot, int32_t boundId);
    bool DeckTakesTouch(const ContactEvent& e);

    // --- Selection (CommandInterpreterSelection.cpp) ----------------------------------------
    void AnnounceSelection();
    void SelectOnly(int32_t id);
    void ClearSelection();
    void PruneSelection();
    void SelectProducer(int32_t id);
    void Recall(EntityType type);
    void SelectAllCombat();
    void SelectArmyNow();
    bool TryTypeSelect(int32_t id, double downTime);
    bool InWindow(const CommandTarget& target) const;
    void SortSelection();
    void BoxDrag(const ContactEvent& e);
    void FinishBox(const ContactEvent& e);
    void HideBox();
    bool ClampedMapPoint(const TablePoint& p, LogicalPoint& point) const;
    void BeginLasso(const TablePoint& p);
    void ExtendLasso(const TablePoint& p);
    void AddLassoPoint(const TablePoint& p, LogicalPoint point);
    void FinishLasso(const ContactEvent& e);
    void ApplyLasso();
    void DiscardLasso();
    void RefreshLassoPreview();

    // --- Orders (CommandInterpreterOrders.cpp) ----------------------------------------------
    bool OrdersPossible();
    // Call it only once an order has passed its checks. ConfirmBuild does so, and a refused
    // placement therefore uses up no number.
    int32_t NextSequence();
    // ConfirmBuild ignores the result and closes its modal either way.
    bool Submit(const std::shared_ptr<const GameCommand>& command);
    void IssueMove(LogicalPoint destination);
    void IssueAttack(int32_t targetId);
    void ProduceAtRailFoundry(EntityType unit);
    void ProduceAt(int32_t producerId, EntityType unit);
    void SetRally(int32_t producerId, LogicalPoint point);
    void CancelPendingReservation();
    void ReportSimulationRejections();

    // --- Build placement (CommandInterpreterBuild.cpp) --------------------------------------
    int32_t FootprintSize(EntityType structure) const;
    bool TrySnap(const TablePoint& p, GridCell& cell) const;
    RejectReason CheckCell(GridCell cell) const;
    void EnterPlacement(EntityType structure, int32_t builderId);
    void AnnouncePreview();
    void BeginBuildDrag(const TablePoint& p);
    void MovePreview(const TablePoint& p);
    void RestorePreview();
    void RefreshBuildPreview();
    void ConfirmBuild();

    // --- Radar, power and deck (CommandInterpreterDeck.cpp) ---------------------------------
    const RadarProjection* GestureRadar(bool desk) const noexcept;
    bool RadarHits(const RadarProjection& radar, bool desk, const TablePoint& p) const;
    bool TryRadarMapPoint(const RadarProjection& radar, const TablePoint& p, LogicalPoint& point) const;
    bool TryBeginRadar(const ContactEvent& e);
    int32_t EnemyMarkAt(const RadarProjection& radar, const TablePoint& p) const;
    void RadarMove(Gesture& g, const ContactEvent& e);
    void RadarLift(const Gesture& g, const ContactEvent& e);
    void JumpViewport(LogicalPoint point, double seconds);
    void EnterPowerAim(PowerKind power, int32_t slot);
    void PowerLift(const Gesture& g, const ContactEvent& e);
    void FirePower(LogicalPoint point);
    void DeckLift(const Gesture& g, const ContactEvent& e);
    void SelectionPanelTap();
    DeckTapContext TapContext() const;
    void ExecuteDeck(const DeckAction& action, double time);
    void ZoomStep(int32_t direction);
    void RequireExternal() const;

    // --- Rail keys and views (CommandInterpreterRail.cpp) -----------------------------------
    RailButtonId EnabledKeyAt(const TablePoint& p) const;
    static bool WorksDuringMotion(RailButtonId id) noexcept;
    bool LiftCommitsViewKey(RailButtonId id, const ContactEvent& e) const;
    void ActivateKey(RailButtonId key, int32_t boundId);
    void AskCancelReservation(int32_t reservationId);
    void ConfirmModal();
    void RequestToggle(double time);
    void RequestView(View::ViewTarget target, double time);

    // --- Data -------------------------------------------------------------------------------
    std::shared_ptr<ICommandSink> _sink;
    std::shared_ptr<InterpreterTuning> _tuning;
    MarkerSet _markers;
    std::vector<int32_t> _selection;
    // Room for four ids, of which only the first _candidateCount count. That number must stay
    // within 0..4.
    std::array<int32_t, 4> _candidates{};
    std::array<CommandTarget, 4> _downTargets{};
    CommandTarget _downProducer;
    std::vector<LogicalPoint> _lasso;
    std::vector<int32_t> _lassoPreview;
    // Three slots for the production queue, with _queueCount telling how many are in use; raising
    // the limit means changing _queueOrder as well.
    std::array<int32_t, 3> _queue{};
    std::array<int32_t, 3> _queueOrder{};
    std::vector<ContactEvent> _scratch;
    ContactArbiter* _arbiter = nullptr;
    Handedness _dominantHand = Handedness::Right;
    std::optional<RailLayout> _rail;
    // A plain pointer that keeps no layout alive; only _railBoardHold below does that.
    const BoardLayout* _railBoard = nullptr;
    std::shared_ptr<BoardLayout> _railBoardHold;
    int32_t _lastSequence = 0;
    bool _initialized = false;
    bool _halted = false;
    // The switch that gives the mode fields their meaning. Build preview, power, candidate and
    // cancel data may hold old values while another modal is open, so new readers should test this
    // first, as the accessors do.
    ModalKind _modal = ModalKind::None;
    RailPage _menuPage = RailPage::Main;
    RailPage _reportedPage = RailPage::Main;
    int32_t _candidateCount = 0;
    Gesture _gesture;
    bool _rejectBatch = false;
    bool _lassoClosed = false;
    TablePoint _lassoLastTable;
    EntityType _buildType = EntityType::Foundry;
    // _previewCell and _previewReason mean something only while this is true. A separate flag is
    // needed because a default GridCell cannot be told from a chosen one.
    bool _previewHasCell = false;
    GridCell _previewCell;
    // The last announced verdict, kept so that a recheck sends a record only when the battle's
    // answer has changed.
    RejectReason _previewReason = RejectReason::None;
    // The preview as it stood before the current drag. No reason is saved with it, because
    // RestorePreview asks the battle again.
    bool _savedHasCell = false;
    GridCell _savedCell;
    int32_t _buildBuilderId = 0;
    DeckController _deckController;
    const DeckLayout* _deckLayout = nullptr;
    DeckModel* _deckModel = nullptr;
    PowerKind _power = PowerKind::None;
    int32_t _powerSlot = -1;
    int32_t _foundryId = 0;
    bool _foundryReady = false;
    int32_t _queueCount = 0;
    int32_t _pendingReservationId = 0;
    double _holdProgress = 0.0;
    int32_t _holdPermille = 0;
    RailButtonId _pressId = RailButtonId::None;
    int32_t _pressSlot = 0;
    // Has no initializer, unlike the fields around it, so its starting value has to come from the
    // constructor; the same goes for the other times declared that way.
    double _pressTime;
    RailPage _swapPage = RailPage::Main;
    double _swapTime;
    int32_t _lastTapUnitId = 0;
    double _lastTapUnitTime;
    double _lastAllTime;
    double _railDownTime;
    bool _boxActive = false;
    TablePoint _boxFrom;
    TablePoint _boxTo;
    double _lastViewSwitchTime;
    const ISimulationView* _lastSim = nullptr;
    int32_t _lastTick = 0;
    // Starts at -1 so that it differs from tick 0 and the first tick does not look already
    // reported.
    int32_t _lastReportedTick = -1;
    View::ViewTransition* _lastView = nullptr;
    int32_t _lastToggleCount = 0;
    View::ViewLadder* _lastLadder = nullptr;
    int32_t _lastLadderCount = 0;
    std::unique_ptr<BoardMappingProjection> _mappingProjection;
    // TrySnap, CheckCell and ConfirmBuild dereference this without a test, so they may run only
    // after an Update has supplied a battle.
    const ISimulationView* _sim = nullptr;
    // Shared ownership keeps this mapping alive between frames, unlike the plain pointers around
    // it.
    std::shared_ptr<const BoardMapping> _mapping;
    View::ViewTransition* _view = nullptr;
    View::ViewLadder* _ladder = nullptr;
    ViewProjections* _views = nullptr;
    View::MapViewport* _viewport = nullptr;
    const IViewProjection* _projection = nullptr;
    double _now = 0.0;
    double _stamp = 0.0;
    // Belongs to the caller, so it must not be used after the call that supplied it has ended.
    std::vector<InteractionFeedback>* _out = nullptr;
};

} // namespace Duskvane::Interaction

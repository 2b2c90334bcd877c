#pragma once
// Turns the palm events of both hands into at most one pan at a time and hands it to a pan
// sink (the map viewport, through the orchestration) as begin, update and end calls. A pan
// starts only when a palm actually moves, beginning where the palm came down so that the map
// does not jump; it must not run while a fingertip contact is down or the targeting modal is
// open, and such a block ends a running pan. Driven once per frame on the main thread, after
// both palm detectors have been fed.

#include "Interaction/Contact/ContactArbiter.h"
#include "Interaction/Contact/IPanSink.h"
#include "Interaction/Contact/PalmEvent.h"
#include "Interaction/Geometry/Handedness.h"
#include "Interaction/Geometry/TablePoint.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Duskvane::Interaction
{

class PalmPanDriver
{
public:
    // What the driver knows of one hand's palm from its events.
    struct HandTrack
    {
        bool Engaged = false;
        int32_t Sequence = 0; // the palm engagement it belongs to
        // The hand's latest Down or Move.
        TablePoint Position;
        double Time = 0.0;
        bool AnchorValid = false; // Position/Time are the engagement's down point, and a pan may begin there
    };

    // --- Construction -----------------------------------------------------------------------
    // ArgumentNullError naming "sink" without a sink.
    explicit PalmPanDriver(std::shared_ptr<IPanSink> sink);

    PalmPanDriver(const PalmPanDriver&) = delete;
    PalmPanDriver& operator=(const PalmPanDriver&) = delete;

    // --- Frame ------------------------------------------------------------------------------
    // The frame's palm events of both detectors (may be absent), whether the viewport is
    // frozen (FrozenAfterPalmSync), whether the targeting modal is open, and the frame time.
    // A blocked frame ends a running pan (counted as interrupted) before the events are read.
    void Update(const std::vector<PalmEvent>* events, bool frozen, bool targetingModal, double time);

    // Ends a running pan at the time and forgets both hands.
    void Reset(double time);

    // True while a fingertip contact is down. Otherwise a frozen viewport is unfrozen (the
    // command interpreter freezes it during a touch; this is where the freeze is lifted) and
    // the answer is false. Either argument may be absent. The viewport is any type with
    // Frozen() and SetFrozen(bool).
    template <typename Viewport>
    static bool FrozenAfterPalmSync(const ContactArbiter* arbiter, Viewport* viewport)
    {
        if (arbiter != nullptr && arbiter->AnyContactDown())
        {
            return true;
        }
        if (viewport != nullptr && viewport->Frozen())
        {
            viewport->SetFrozen(false);
        }
        return false;
    }
    // The same without a viewport, so that a bare nullptr needs no cast.
    static bool FrozenAfterPalmSync(const ContactArbiter* arbiter, std::nullptr_t) noexcept
    {
        return arbiter != nullptr && arbiter->AnyContactDown();
    }

    // --- State ------------------------------------------------------------------------------
    // The hand track's Engaged; false for a hand other than Left or Right.
    bool IsPalmEngaged(Handedness hand) const noexcept;

    const std::shared_ptr<IPanSink>& Sink() const noexcept { return _sink; }
    bool IsPanning() const noexcept { return _isPanning; }
    // Meaningful while IsPanning.
    Handedness PanHand() const noexcept { return _panHand; }
    int32_t PanCount() const noexcept { return _panCount; }
    // Pans ended by a freeze or the targeting modal.
    int32_t InterruptedPanCount() const noexcept { return _interruptedPanCount; }
    // The last position sent.
    const TablePoint& PanPosition() const noexcept { return _panPosition; }

private:
    void Handle(const PalmEvent& e, bool blocked);
    bool PansWith(Handedness hand) const noexcept { return _isPanning && _panHand == hand; }
    void Begin(const TablePoint& p, double t);
    void MoveTo(const TablePoint& p, double t);
    void End(double t);

    std::shared_ptr<IPanSink> _sink;
    std::array<HandTrack, 2> _hands{}; // indexed by Handedness
    TablePoint _panPosition;
    double _panTime = 0.0;
    bool _isPanning = false;
    Handedness _panHand = Handedness::Left;
    int32_t _panCount = 0;
    int32_t _interruptedPanCount = 0;
};

} // namespace Duskvane::Interaction

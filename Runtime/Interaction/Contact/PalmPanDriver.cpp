/*
 * Merges the palm events of two hands into one pan. Update first ends a running pan if the frame
 * is blocked, then passes each event to Handle, which keeps one track per hand and decides when to
 * call Begin, MoveTo and End. Those three share the last position and time sent, which End needs
 * for its closing call. While one hand pans, the other hand's events change only its own track, so
 * the sink gets a begin, its updates and one end before the next begin.
 */
#include "Interaction/Contact/PalmPanDriver.h"

#include "Contracts/Errors.h"

#include <utility>

namespace Duskvane::Interaction
{

namespace
{

std::shared_ptr<IPanSink> RequiredSink(std::shared_ptr<IPanSink> sink)
{
    if (sink == nullptr)
    {
        throw ArgumentNullError("sink");
    }
    return sink;
}

} // namespace

PalmPanDriver::PalmPanDriver(std::shared_ptr<IPanSink> sink) : _sink(RequiredSink(std::move(sink)))
{
}

void PalmPanDriver::Update(const std::vector<PalmEvent>* events, bool frozen, bool targetingModal,
                           double time)
{
    const bool blocked = frozen || targetingModal;
    if (blocked)
    {
        if (_isPanning)
        {
            End(time);
            ++_interruptedPanCount;
        }
        for (HandTrack& track : _hands)
        {
            // A palm that stays down through the block then begins its next pan where it is, so
            // the map does not jump by the distance it slid meanwhile.
            track.AnchorValid = false;
        }
    }
    if (events == nullptr)
    {
        return;
    }
    for (const PalmEvent& e : *events)
    {
        Handle(e, blocked);
    }
}

void PalmPanDriver::Reset(double time)
{
    if (_isPanning)
    {
        End(time);
    }
    // A palm still down counts as unseen at its next Move and pans from there; the pan counts are
    // kept.
    _hands = {};
}

bool PalmPanDriver::IsPalmEngaged(Handedness hand) const noexcept
{
    return IsDefined(hand) && _hands[static_cast<std::size_t>(hand)].Engaged;
}

void PalmPanDriver::Handle(const PalmEvent& e, bool blocked)
{
    const Handedness hand = e.Hand;
    // The hand is used as an index into a two-element array below.
    if (!IsDefined(hand))
    {
        return;
    }
    HandTrack& track = _hands[static_cast<std::size_t>(hand)];
    const bool otherPans = PansWith(Other(hand));

    switch (e.Type)
    {
    case PalmEventType::Down:
        // A second Down without an Up closes the hand's old pan before the track is overwritten.
        if (PansWith(hand))
        {
            End(e.Time);
        }
        track.Engaged = true;
        track.Sequence = e.Sequence;
        track.Position = e.Position;
        track.Time = e.Time;
        track.AnchorValid = !blocked && !otherPans;
        break;

    case PalmEventType::Move:
        if (!track.Engaged || track.Sequence != e.Sequence)
        {
            // A palm whose Down this driver never saw: it may pan, but not from a down point.
            track.Engaged = true;
            track.Sequence = e.Sequence;
            track.AnchorValid = false;
        }
        if (otherPans || blocked)
        {
            track.AnchorValid = false;
        }
        else if (!_isPanning)
        {
            _isPanning = true;
            _panHand = hand;
            ++_panCount;
            // Down at u 0.10 and a first Move at u 0.13 send a begin at 0.10 and an update to
            // 0.13, so the first slide is not lost.
            if (track.AnchorValid)
            {
                Begin(track.Position, track.Time);
                MoveTo(e.Position, e.Time);
            }
            else
            {
                Begin(e.Position, e.Time);
            }
        }
        else
        {
            // The other hand is ruled out above, so the running pan is this hand's.
            MoveTo(e.Position, e.Time);
        }
        track.Position = e.Position;
        track.Time = e.Time;
        break;

    case PalmEventType::Up:
        if (PansWith(hand))
        {
            End(e.Time);
        }
        track = HandTrack{};
        break;
    }
}

void PalmPanDriver::Begin(const TablePoint& p, double t)
{
    _panPosition = p;
    _panTime = t;
    _sink->BeginPan(p.U, p.V, t);
}

void PalmPanDriver::MoveTo(const TablePoint& p, double t)
{
    _panPosition = p;
    _panTime = t;
    _sink->UpdatePan(p.U, p.V, t);
}

void PalmPanDriver::End(double t)
{
    _isPanning = false;
    // Never earlier than the last begin or update, and a non-finite time never wins.
    const double endTime = t > _panTime ? t : _panTime;
    _sink->EndPan(_panPosition.U, _panPosition.V, endTime);
}

} // namespace Duskvane::Interaction

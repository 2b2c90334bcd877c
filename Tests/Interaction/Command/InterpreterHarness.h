#pragma once
// A command interpreter over a real battle on a packed map, fed with the fingertip events of
// scripted trajectories through real contact detectors (one per hand), with a sink that
// records every command and answers with a chosen reason. Frames are run at the time of the
// last event of each script; each script starts after the previous one.

#include "Contracts/GameCommand.h"
#include "Contracts/ISimulationView.h"
#include "Interaction/Command/BoardMappingProjection.h"
#include "Interaction/Command/CommandInterpreter.h"
#include "Interaction/Command/ICommandSink.h"
#include "Interaction/Command/InteractionContext.h"
#include "Interaction/Contact/ContactDetector.h"
#include "Interaction/Contact/TrajectoryBuilder.h"
#include "Simulation/Battle/Simulation.h"
#include "Simulation/Fixtures/ReferenceRunFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Duskvane::Interaction::Testing
{

class RecordingCommandSink final : public ICommandSink
{
public:
    RejectReason Answer = RejectReason::None;
    std::vector<std::shared_ptr<const GameCommand>> Commands;

    RejectReason Submit(std::shared_ptr<const GameCommand> command) override
    {
        Commands.push_back(std::move(command));
        return Answer;
    }
};

// The records of one kind, in order.
inline std::vector<InteractionFeedback> Of(const std::vector<InteractionFeedback>& feedback, FeedbackKind kind)
{
    std::vector<InteractionFeedback> found;
    for (const InteractionFeedback& f : feedback)
    {
        if (f.Kind == kind)
        {
            found.push_back(f);
        }
    }
    return found;
}

// The texts of the Rejected records, in order.
inline std::vector<std::string> Refusals(const std::vector<InteractionFeedback>& feedback)
{
    std::vector<std::string> texts;
    for (const InteractionFeedback& f : Of(feedback, FeedbackKind::Rejected))
    {
        texts.push_back(f.Text.value_or(""));
    }
    return texts;
}

class InterpreterHarness
{
public:
    explicit InterpreterHarness(std::string_view map = "last-harbor",
                                std::shared_ptr<InterpreterTuning> tuning = nullptr, int32_t lastSequence = 0)
        : Calibration(MakeTableCalibration()), Scenario(Fixtures::LoadPackedScenario(map)),
          Battle(std::shared_ptr<Simulation>(Simulation::Create(Scenario, 1, Difficulty::Standard))),
          Mapping(std::make_shared<const BoardMapping>(Calibration->Layout(), Scenario->WidthMm(),
                                                       Scenario->DepthMm())),
          Sink(std::make_shared<RecordingCommandSink>()),
          Interpreter(Sink, tuning ? std::move(tuning) : std::make_shared<InterpreterTuning>(), nullptr,
                      lastSequence),
          _left(Handedness::Left, Calibration, TransparentTuning()),
          _right(Handedness::Right, Calibration, TransparentTuning())
    {
        Sim = Battle.get();
    }

    std::shared_ptr<SurfaceCalibration> Calibration;
    std::shared_ptr<const ScenarioDef> Scenario;
    std::shared_ptr<Simulation> Battle;
    const ISimulationView* Sim = nullptr;
    std::shared_ptr<const BoardMapping> Mapping;
    std::shared_ptr<RecordingCommandSink> Sink;
    CommandInterpreter Interpreter;
    double Clock = 10.0;
    bool Paused = false;
    // Applied to every frame's context.
    std::function<InteractionContext(InteractionContext)> Decorate;

    InteractionContext Context(double time) const
    {
        InteractionContext context(Sim, Mapping, nullptr, Paused, false, time);
        return Decorate ? Decorate(context) : context;
    }

    // One frame with these events at the given time (the last event's by default).
    std::vector<InteractionFeedback> Frame(const std::vector<ContactEvent>& events = {},
                                           std::optional<double> time = std::nullopt)
    {
        const double t = time ? *time : (events.empty() ? Clock : events.back().Time);
        std::vector<InteractionFeedback> feedback;
        Interpreter.Update(Context(t), events, &feedback);
        Clock = std::max(Clock, t) + 0.05;
        return feedback;
    }

    // A script of the hand starting now, armed above (u, v): the caller adds the touch.
    TrajectoryBuilder Script(double u, double v, Handedness hand = Handedness::Right)
    {
        TrajectoryBuilder b(Calibration, hand, 100.0, Clock);
        b.At(u, v, 0.03).Hover(0.03, 0.2);
        return b;
    }

    std::vector<ContactEvent> Events(const TrajectoryBuilder& b, Handedness hand = Handedness::Right)
    {
        ContactDetector& detector = hand == Handedness::Left ? _left : _right;
        return FeedAll(detector, b.Samples());
    }

    // A whole touch in one frame.
    std::vector<InteractionFeedback> Run(TrajectoryBuilder& b, Handedness hand = Handedness::Right)
    {
        b.Hold(0.1);
        const std::vector<ContactEvent> events = Events(b, hand);
        Clock = std::max(Clock, b.Now());
        return Frame(events);
    }

    std::vector<InteractionFeedback> Tap(const TablePoint& p, Handedness hand = Handedness::Right)
    {
        TrajectoryBuilder b = Script(p.U, p.V, hand);
        b.Press().Hold(0.1).Lift();
        return Run(b, hand);
    }
    std::vector<InteractionFeedback> Hold(const TablePoint& p, double seconds = 0.8)
    {
        TrajectoryBuilder b = Script(p.U, p.V);
        b.Press().Hold(seconds).Lift();
        return Run(b);
    }
    std::vector<InteractionFeedback> Drag(const TablePoint& from, const TablePoint& to, double seconds = 0.3)
    {
        TrajectoryBuilder b = Script(from.U, from.V);
        b.Press().Hold(0.03).To(to.U, to.V, 0.0, seconds).Hold(0.03).Lift();
        return Run(b);
    }

    TablePoint TableOf(LogicalPoint p) const { return Mapping->SimToTable(p); }
    TablePoint TableOf(int32_t id) const
    {
        EntityView e;
        EXPECT_TRUE(Sim->TryGetEntity(id, e)) << id;
        return TableOf(e.Position);
    }
    // The centre of a rail key on the current page.
    TablePoint Key(RailButtonId id) const
    {
        RailButtonLayout button;
        EXPECT_TRUE(Interpreter.Rail() != nullptr &&
                    Interpreter.Rail()->TryGetButton(Interpreter.Page(), id, button))
            << ToString(id) << " on " << ToString(Interpreter.Page());
        return button.Center();
    }
    std::vector<InteractionFeedback> Press(RailButtonId id) { return Tap(Key(id)); }

    // Own units whose touch target is the only one under their table point.
    std::vector<int32_t> LoneOwnUnits() const
    {
        std::vector<int32_t> ids;
        const MarkerSet& markers = Interpreter.Markers();
        for (int32_t i = 0; i < markers.Count(); ++i)
        {
            const CommandTarget& t = markers.Get(i);
            if (t.IsFriendly() && t.IsUnit() && markers.Pick(t.Center, TargetFilter::All).Kind == PickKind::Single)
            {
                ids.push_back(t.EntityId);
            }
        }
        return ids;
    }
    // A table point on the board with no touch target near it, searched on a grid from the
    // board's far corner.
    TablePoint EmptyGround() const
    {
        const TableRect board = Calibration->Layout()->BoardRect();
        for (double v = board.MaxV - 0.02; v > board.MinV; v -= 0.01)
        {
            for (double u = board.MaxU - 0.02; u > board.MinU; u -= 0.01)
            {
                const TablePoint p(u, v);
                const TargetPick pick = Interpreter.Markers().Pick(p, TargetFilter::All);
                bool clear = pick.Count == 0 && pick.ExcludedCount == 0;
                for (int32_t i = 0; clear && i < Interpreter.Markers().Count(); ++i)
                {
                    clear = TablePoint::Distance(Interpreter.Markers().Get(i).Center, p) > 0.06;
                }
                if (clear)
                {
                    return p;
                }
            }
        }
        ADD_FAILURE() << "no empty ground";
        return board.Center();
    }

private:
    ContactDetector _left;
    ContactDetector _right;
};

} // namespace Duskvane::Interaction::Testing

// The presenter's battle happenings: events into visuals and effects, the wrecks' timelines and
// slots, and their smoke anchors.

#include "Presentation/BoardPresenter.h"

#include "../Interaction/FakeSimulationView.h"
#include "PackedScenario.h"
#include "Pieces/PieceTestSupport.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Presentation/PresentationTuning.h"
#include "Presentation/TerrainBuilder.h"
#include "Support/AllocationScope.h"
#include "View/ViewFeatures.h"

#include <gtest/gtest.h>

namespace Duskvane::Tests
{
namespace
{

using Presentation::BoardPresenter;
using Presentation::EntityVisual;

// Drives a real presenter against a fake battle and checks what death, spawn, damage, shot and
// relay events leave on the board. A test edits the entity list in sim, hands the matching event
// to ConsumeEvent and renders frames, since a wreck is looked up only after the frame that follows
// its event. Time passes through the dt given to RenderFrame, so a moment in a wreck's life is
// reached by counting frames. The presenter is given a pointer to sim, so both must live through
// the whole test.
class PresenterEventsTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        Platform::Resources::SetDefaultRoot(RepositoryResourceRoot());
        View::ViewFeatures::SetScreenFlatten(false);
        Presentation::PresentationTuning::Reset();
        // Set after Reset, so that Reset cannot undo it. The layered look is needed here because
        // the classic one keeps no wrecks of the smaller unit types.
        Presentation::PresentationTuning::V3LookOverride = true;
        _scene.MakeActive();
        presenter = _scene.CreateNode("World")->AddComponent<BoardPresenter>();
        sim.ScenarioValue = Presentation::Testing::LoadPacked("harbour-delta");
        // At this scale 3000 map millimetres, or 3 logical metres, span 0.075 on the board.
        presenter->Initialize(&sim, 0.025f);
        presenter->SetViewBlend(1.0f);
    }
    void TearDown() override
    {
        Presentation::PresentationTuning::Reset();
        RenderTest::TearDown();
        Platform::Resources::SetDefaultRoot(Platform::Resources::DefaultRoot());
    }
    // Fills the four fields these events share; a shot also needs OtherEntityId, which the caller
    // sets.
    static SimEvent Event(SimEventType type, int32_t id, EntityType entity, LogicalPoint at)
    {
        SimEvent e;
        e.Type = type;
        e.EntityId = id;
        e.EntityType = entity;
        e.Position = at;
        return e;
    }
    // Destroys the entity in the battle and on the board, as a tick would.
    void Destroy(int32_t id)
    {
        for (auto it = sim.Entities.begin(); it != sim.Entities.end(); ++it)
        {
            if (it->Id == id)
            {
                // The event is built from the entity's own type and position, so it must be sent
                // before the erase makes the iterator invalid. The visual stays until the next
                // frame finds the entity gone.
                presenter->ConsumeEvent(Event(SimEventType::EntityDestroyed, id, it->Type, it->Position));
                sim.Entities.erase(it);
                return;
            }
        }
    }
    // Frames of dt until the time has passed.
    void Run(float seconds, float dt = 0.05f)
    {
        // The small tolerance absorbs rounding in the summed floats: 0.5 s in steps of 0.05 gives
        // ten frames, where a sum just under 0.5 would otherwise add an eleventh.
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt)
        {
            presenter->RenderFrame(0.0f, dt);
        }
    }

    Platform::Scene _scene;
    BoardPresenter* presenter = nullptr;
    Interaction::Testing::FakeSimulationView sim;
};

TEST_F(PresenterEventsTest, AVehicleWreckBurnsSinksAndIsFreedAtItsEnd)
{
    sim.Add(1, Side::Opponent, EntityType::Lancer, {3000, 3000});
    presenter->RenderFrame(0.0f, 0.05f);
    // Counted while the vehicle still holds its unit, so the same count later means the wreck
    // holds it, and one more means it came back.
    const int32_t free = presenter->Pool()->FreeUnits();
    const float base = presenter->FindVisual(1)->BaseHeight;
    presenter->SetPathPreview(1);
    Destroy(1);
    // Checked before another frame is drawn, so the event itself has to clear the preview.
    EXPECT_EQ(0, presenter->PathEntityId()) << "a death ends the path preview";
    presenter->RenderFrame(0.0f, 0.05f);
    EntityVisual* wreck = presenter->FindWreck(1);
    ASSERT_NE(nullptr, wreck);
    EXPECT_EQ(free, presenter->Pool()->FreeUnits()) << "the wreck stays out of the pool";

    Presentation::WreckAnchor anchor;
    // Counted from the wreck's first frame, the checks fall at 0.5, 3.9, 4.7 and 5.6 s. The last
    // three lie at least 0.1 s from the ends of the burn at 4 s and of the wreck at 5.5 s, so one
    // frame more or less does not matter.
    Run(0.5f);
    ASSERT_TRUE(presenter->TryGetWreckAnchor(0, anchor));
    EXPECT_EQ(Presentation::WreckKind::Vehicle, anchor.Kind);
    EXPECT_FLOAT_EQ(1.0f, anchor.Burn) << "flared up after 0.3 s";
    Run(3.4f);
    EXPECT_FLOAT_EQ(base, wreck->SceneTransform->LocalPosition().y) << "it burns in place for 4 s";
    Run(0.8f);
    EXPECT_LT(wreck->SceneTransform->LocalPosition().y, base) << "then it sinks";
    EXPECT_LT(presenter->WreckShadowFade(*wreck), 1.0f);
    Run(0.9f);
    EXPECT_EQ(nullptr, presenter->FindWreck(1)) << "released at 5.5 s";
    // The pointer can still be read because the visual went back to the pool and was not deleted;
    // the cleared flag makes it fit for a new unit.
    EXPECT_FALSE(wreck->Wrecked);
    EXPECT_EQ(free + 1, presenter->Pool()->FreeUnits());
    EXPECT_FALSE(presenter->TryGetWreckAnchor(0, anchor));
}

TEST_F(PresenterEventsTest, UnitAndStructureWreckSlotsAreCountedApart)
{
    for (int32_t id = 1; id <= 17; ++id)
    {
        sim.Add(id, Side::Player, EntityType::Lancer, {500 + 400 * id, 4000});
    }
    sim.AddStructure(40, Side::Opponent, EntityType::Foundry, {4, 20}, 2);
    presenter->RenderFrame(0.0f, 0.05f);
    for (int32_t id = 1; id <= 17; ++id)
    {
        // Destroyed in id order, so ids 1 to 16 take the unit slots and 17 finds none left. The
        // structure dies last and still gets a slot, which shows that full unit slots do not block
        // it.
        Destroy(id);
    }
    Destroy(40);
    presenter->RenderFrame(0.0f, 0.05f);
    EXPECT_EQ(17, presenter->WreckAnchorCount()) << "16 unit wrecks and the structure's";
    EXPECT_TRUE(presenter->WreckSlotsFull(true));
    EXPECT_FALSE(presenter->WreckSlotsFull(false));
    EXPECT_EQ(nullptr, presenter->FindWreck(17)) << "the 17th unit wreck is refused";
    EXPECT_NE(nullptr, presenter->FindWreck(40));
    // All of them end and go back; nothing is lost.
    Run(12.0f, 0.1f);
    // The 12 s outlast the longer of the two timelines: a vehicle wreck ends at 5.5 s, a structure
    // at 11.2 s.
    EXPECT_EQ(0, presenter->WreckAnchorCount());
}

TEST_F(PresenterEventsTest, AStructureCollapsesSettlesTiltedAndEndsAsRubble)
{
    sim.AddStructure(1, Side::Opponent, EntityType::Foundry, {6, 6}, 2);
    presenter->RenderFrame(0.0f, 0.05f);
    Destroy(1);
    presenter->RenderFrame(0.0f, 0.05f);
    EntityVisual* wreck = presenter->FindWreck(1);
    ASSERT_NE(nullptr, wreck);
    // The tilt of id 1: h = 2654435761, 2 + 2 x 14201 / 65535 degrees.
    EXPECT_NEAR(2.0f + 2.0f * 14201.0f / 65535.0f, wreck->WreckTiltDeg, 1e-5f);
    // Counted from the first wreck frame, the checks fall at 1.8 s with the rubble in place, at
    // 9.7 s with it still there, and at 11.3 s, just past the end at 11.2 s.
    Run(1.8f);
    EXPECT_EQ(BoardPresenter::StructureRubble, wreck->WreckStage) << "the packed rubble is there";
    // The rubble replaces the mesh in the visual's own filter, so the wreck keeps its node and its
    // slot through the change.
    EXPECT_EQ(presenter->Rubble(2), wreck->Filter->SharedMesh())
        << "a two-cell structure takes the small pile";
    Presentation::WreckAnchor anchor;
    ASSERT_TRUE(presenter->TryGetWreckAnchor(0, anchor));
    EXPECT_EQ(Presentation::WreckKind::Structure, anchor.Kind);
    Run(7.9f);
    EXPECT_NE(nullptr, presenter->FindWreck(1)) << "rubble rests 8 s, then sinks";
    Run(1.6f);
    EXPECT_EQ(nullptr, presenter->FindWreck(1)) << "gone at 11.2 s";
}

TEST_F(PresenterEventsTest, FramesWithWrecksPlayingAllocateNothing)
{
    for (int32_t id = 1; id <= 6; ++id)
    {
        sim.Add(id, id % 2 == 0 ? Side::Player : Side::Opponent, EntityType::Lancer, {1000 + 600 * id, 4000});
    }
    sim.AddStructure(40, Side::Opponent, EntityType::Foundry, {6, 6}, 2);
    // Each frame ends as the host ends it, so the recorded draws start over.
    const auto frame = [this]
    {
        presenter->RenderFrame(0.5f, 0.05f);
        // Without this the recorded draws would pile up from frame to frame, and their growing
        // storage would count as the presenter's allocations.
        Platform::Graphics::EndFrame();
    };
    frame();
    for (int32_t id = 1; id <= 4; ++id)
    {
        Destroy(id);
    }
    Destroy(40);
    // Two frames run before measuring, so that turning the visuals into wrecks is not counted as
    // part of the steady state.
    frame();
    frame();
    ASSERT_EQ(5, presenter->WreckAnchorCount());

    const auto framesAllocate = [&frame](int frames)
    {
        // Only the frames run inside the scope; the checks stay outside, so their own allocations
        // are not counted.
        Testing::AllocationScope scope;
        for (int i = 0; i < frames; ++i)
        {
            frame();
        }
        return scope.Close();
    };
    // Burning hulls and the collapsing structure.
    EXPECT_EQ(0, framesAllocate(10));
    // Past the collapse: the rubble is loaded once, then rests while the hulls sink.
    for (int i = 0; i < 70; ++i)
    {
        frame();
    }
    // By now 82 frames, about 4.1 s, have passed since the deaths: the hulls have begun to sink at
    // 4 s and the collapse is over. Ten more frames reach about 4.6 s, still short of the hulls'
    // end at 5.5 s.
    ASSERT_EQ(BoardPresenter::StructureRubble, presenter->FindWreck(40)->WreckStage);
    EXPECT_EQ(0, framesAllocate(10));
    EXPECT_EQ(5, presenter->WreckAnchorCount()) << "every wreck was still playing";
}

TEST_F(PresenterEventsTest, EventsReachTheirVisualsBeforeAndAfterTheirFirstFrame)
{
    // A spawn handled before the unit's first frame pops it in when the visual is made.
    sim.Add(1, Side::Player, EntityType::Skimmer, {3000, 3000});
    presenter->ConsumeEvent(Event(SimEventType::UnitSpawned, 1, EntityType::Skimmer, {3000, 3000}));
    // With a dt of zero the new timer loses nothing in its first frame, so it can be compared with
    // the full duration.
    presenter->RenderFrame(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(BoardPresenter::RevealDuration, presenter->FindVisual(1)->RevealTimer);

    presenter->ConsumeEvent(Event(SimEventType::Damaged, 1, EntityType::Skimmer, {3000, 3000}));
    // The visual exists now, so the event starts the flash at once and no frame is needed in
    // between.
    EXPECT_FLOAT_EQ(BoardPresenter::FlashDuration, presenter->FindVisual(1)->FlashTimer);

    sim.Add(2, Side::Opponent, EntityType::Lancer, {4000, 3000});
    // The shooter needs a visual before its shot is consumed, because the aim target and hold time
    // are read from it.
    presenter->RenderFrame(0.0f, 0.05f);
    SimEvent shot = Event(SimEventType::ShotFired, 2, EntityType::Lancer, {4000, 3000});
    shot.OtherEntityId = 1;
    const int32_t tracers = presenter->Effects().ActiveTracerCount();
    presenter->ConsumeEvent(shot);
    EXPECT_EQ(1, presenter->FindVisual(2)->AimTargetId);
    EXPECT_FLOAT_EQ(BoardPresenter::AimHoldSeconds, presenter->FindVisual(2)->AimHoldTimer);
    EXPECT_GE(presenter->Effects().ActiveCount(), tracers + 1) << "the shot is drawn";

    // A shot at nobody draws nothing.
    const int32_t before = presenter->Effects().ActiveCount();
    // No entity has id 99, so the shot has no end point to be drawn to.
    shot.OtherEntityId = 99;
    presenter->ConsumeEvent(shot);
    EXPECT_EQ(before, presenter->Effects().ActiveCount());
}

TEST_F(PresenterEventsTest, ContestedRelayPulsesAtMostEverySixTenthsOfASecond)
{
    ASSERT_TRUE(Presentation::TerrainBuilder::HasRelay(*sim.ScenarioValue));
    const auto rings = [&] { return presenter->Effects().ActiveOf(Presentation::EffectsSystem::Kind::Ring); };
    const SimEvent contested = Event(SimEventType::RelayContested, 0, EntityType::Skimmer, {});
    presenter->ConsumeEvent(contested);
    EXPECT_EQ(1, rings()) << "the first always pulses";
    const float first = presenter->LastContestPulse();
    // The pulse keeps the presenter's clock as it stood, so the times can be compared exactly.
    EXPECT_EQ(presenter->Time(), first);
    Run(0.55f);
    presenter->ConsumeEvent(contested);
    EXPECT_EQ(first, presenter->LastContestPulse()) << "0.55 s later is too soon";
    Run(0.1f);
    presenter->ConsumeEvent(contested);
    EXPECT_EQ(presenter->Time(), presenter->LastContestPulse()) << "0.65 s later pulses again";
    // The first ring has died out after 0.65 s, so the count is one again and could not tell the
    // pulses apart; the stored time does that.
    EXPECT_EQ(1, rings());
}

} // namespace
} // namespace Duskvane::Tests

// Two whole-match checks of the board presenter in the running game: a harbour-delta match on a
// placed table, seen in HOLO, in which the player keeps charging the nearest enemy and calls
// both command powers. Every event the battle raises is followed into the presenter's handler
// and the performance counters are read against the frame the renderer recorded; and every
// frame's blob shadows are counted against what the shown pieces, wrecks and derricks cast.

#include "AppTestSupport.h"
#include "PlacedMatch.h"
#include "Support/ChargeOrder.h"

#include "Platform/Render/Graphics.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene/Time.h"
#include "Presentation/BoardPresenter.h"
#include "Presentation/Effects/FxRenderer.h"
#include "Presentation/EntityVisual.h"
#include "Presentation/PresentationMath.h"
#include "View/ViewLadder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace Duskvane::Tests
{
namespace
{

using Presentation::BoardPresenter;
using Presentation::EffectsSystem;
using Presentation::EntityVisual;

// The match both checks watch: HOLO from the start, and every 100 ticks a charge of all the
// player's units at the nearest enemy, a barrage on an enemy and a field repair over the
// player's first unit (the battle refuses the powers until they are ready and paid for).
class WatchedMatch
{
public:
    bool Start()
    {
        if (!_match.Start())
        {
            return false;
        }
        Game().Ladder().Request(View::ViewTarget::Holo, Platform::Time::UnscaledTimeAsDouble());
        return true;
    }
    App::GameBootstrap& Game() noexcept { return _match.Game(); }
    const BoardPresenter& Presenter() noexcept { return *Game().Presenter(); }
    bool Running() noexcept
    {
        return Game().Sim() != nullptr && Game().Sim()->Phase() == MatchPhase::Running;
    }

    void Frame()
    {
        const ISimulationView& battle = *Game().Sim();
        if (battle.Tick() / 100 != _block)
        {
            _block = battle.Tick() / 100;
            Orders(battle);
        }
        _match.Host().Frame();
    }

private:
    void Orders(const ISimulationView& battle)
    {
        LogicalPoint own;
        LogicalPoint foe;
        bool anyOwn = false;
        for (int32_t i = 0; i < battle.EntityCount(); ++i)
        {
            const EntityView e = battle.GetEntityByIndex(i);
            if (e.Side == Side::Player && Catalog::IsUnit(e.Type) && !anyOwn)
            {
                own = e.Position;
                anyOwn = true;
            }
            foe = e.Side == Side::Opponent ? e.Position : foe;
        }
        if (const auto charge = Testing::ChargeOrder(battle, _match.NextId(), _match.Sequence()))
        {
            _match.Submit(charge);
        }
        const int32_t t = battle.Tick();
        _match.Submit(GameCommand::UsePower(_match.NextId(), Issuer::Player, _match.Sequence(), t,
                                            PowerKind::Barrage, foe));
        if (anyOwn)
        {
            _match.Submit(GameCommand::UsePower(_match.NextId(), Issuer::Player, _match.Sequence(), t,
                                                PowerKind::FieldRepair, own));
        }
    }

    PlacedMatch _match;
    int32_t _block = -1;
};

constexpr int32_t MatchFrames = 72 * 400;

bool Near(Platform::Vector3 p, float x, float z)
{
    return std::abs(p.x - x) < 1e-4f && std::abs(p.z - z) < 1e-4f;
}

// What the presenter's handler of an event left behind, read right after it ran; `pulseBefore`
// is the contested-relay pulse time before the event.
bool HandlerRan(const BoardPresenter& p, const SimEvent& e, float pulseBefore)
{
    const float x = static_cast<float>(e.Position.X) * 0.001f * p.MetersPerLogicalMeter();
    const float z = static_cast<float>(e.Position.Z) * 0.001f * p.MetersPerLogicalMeter();
    const EntityVisual* v = p.FindVisual(e.EntityId);
    Platform::Vector3 ground;
    float radius = 0.0f;
    bool large = false;
    switch (e.Type)
    {
    case SimEventType::UnitSpawned:
    case SimEventType::StructurePlaced:
    case SimEventType::StructureCompleted:
        // The pop-in starts now, or with the visual the entity update makes in this frame.
        return v != nullptr ? v->RevealTimer == BoardPresenter::RevealDuration : p.PendingReveal(e.EntityId);
    case SimEventType::EntityDestroyed:
        return (v == nullptr || v->Destroyed) && !p.Selected(e.EntityId) && !p.Candidate(e.EntityId) &&
               !p.PendingReveal(e.EntityId) && p.PathEntityId() != e.EntityId &&
               p.Effects().TryGetNewestExplosion(ground, radius, large) && Near(ground, x, z);
    case SimEventType::ShotFired:
    {
        const EntityVisual* shooter = p.FindVisual(e.EntityId);
        return shooter != nullptr && shooter->AimTargetId == e.OtherEntityId &&
               shooter->AimHoldTimer == BoardPresenter::AimHoldSeconds;
    }
    case SimEventType::Damaged:
        return v != nullptr && v->FlashTimer == BoardPresenter::FlashDuration;
    case SimEventType::RelayContested:
        return p.Time() - pulseBefore > BoardPresenter::ContestPulseSeconds
                   ? p.LastContestPulse() == p.Time()
                   : p.LastContestPulse() == pulseBefore;
    case SimEventType::RelayCaptured:
        return p.Effects().ActiveOf(EffectsSystem::Kind::Beam) > 0;
    case SimEventType::ObjectiveCaptured:
        for (int32_t i = 0; i < p.DerrickCount(); ++i)
        {
            const BoardPresenter::DerrickVisual* d = p.Derrick(i);
            if (d->Index == e.Value)
            {
                return d->EventOwned && d->EventOwner == e.Side;
            }
        }
        return false;
    case SimEventType::Impact:
        return p.Effects().TryGetNewestExplosion(ground, radius, large) && Near(ground, x, z);
    case SimEventType::PowerActivated:
        return p.Effects().ActiveOf(e.Power == PowerKind::Barrage ? EffectsSystem::V3Kind::Flare
                                                                  : EffectsSystem::V3Kind::Repair) > 0;
    default:
        return true;
    }
}

// The pieces the recorded frame drew: the shown visuals and wrecks with a draw of their renderer,
// the draws of reduced-detail meshes, and the vertices of the effect batches' draws.
struct DrawnPieces
{
    int32_t Pieces = 0;
    int32_t OnLod1 = 0;
    int64_t FxVertices = 0;
};

DrawnPieces ReadFrame(const BoardPresenter& p, const Platform::RenderFrame& frame)
{
    DrawnPieces drawn;
    std::set<const void*> sources;
    const Presentation::FxRenderer* fx = p.EffectRenderer();
    for (const Platform::DrawSubmission& d : frame.Submissions())
    {
        sources.insert(d.Source);
        const Platform::Mesh* mesh = d.Mesh.Get();
        if (mesh == nullptr)
        {
            continue;
        }
        drawn.OnLod1 += mesh->Name().ends_with(".LOD1") ? 1 : 0;
        const bool fxBatch = mesh == p.EffectsBatch()->Mesh() ||
                             (fx != nullptr && (mesh == fx->Clip().Mesh() || mesh == fx->Additive().Mesh() ||
                                                mesh == fx->Multiply().Mesh()));
        drawn.FxVertices += fxBatch ? d.Vertices : 0;
    }
    const auto shown = p.FlattenView() ? p.VisibleVisuals() : p.Active();
    for (const auto& pieces : {shown, p.Wrecks()})
    {
        for (const EntityVisual* v : pieces)
        {
            drawn.Pieces += sources.contains(v->Renderer) ? 1 : 0;
        }
    }
    return drawn;
}

TEST(BoardPresenterMatchChecks, EveryEventReachesItsHandlerAndTheCountersReadTheRecordedFrame)
{
    WatchedMatch match;
    ASSERT_TRUE(match.Start());
    App::GameBootstrap& game = match.Game();
    const BoardPresenter& presenter = match.Presenter();

    // Each event the game hands the presenter is checked once the presenter has handled it.
    std::map<SimEventType, int32_t> seen;
    std::map<SimEventType, int32_t> reached;
    float pulse = presenter.LastContestPulse();
    game.Presenter()->EventConsumed = [&](const SimEvent& e)
    {
        ++seen[e.Type];
        if (HandlerRan(presenter, e, pulse))
        {
            ++reached[e.Type];
        }
        else if (seen[e.Type] - reached[e.Type] <= 3)
        {
            ADD_FAILURE() << e.ToString();
        }
        pulse = presenter.LastContestPulse();
    };

    int32_t framesWithFx = 0;
    int32_t framesWithWrecks = 0;
    int32_t miscounted = 0;
    for (int32_t frame = 0; frame < MatchFrames && match.Running() && miscounted < 5; ++frame)
    {
        match.Frame();
        const DrawnPieces drawn = ReadFrame(presenter, Platform::Graphics::LastFrame());
        const bool right = drawn.Pieces == presenter.PerfPiecesDrawn() &&
                           drawn.OnLod1 == presenter.PerfPiecesOnLod1() &&
                           drawn.FxVertices == presenter.PerfFxVertices();
        if (!right)
        {
            ++miscounted;
            ADD_FAILURE() << "frame " << frame << ": pieces " << drawn.Pieces << " counted "
                          << presenter.PerfPiecesDrawn() << ", lod1 " << drawn.OnLod1 << " counted "
                          << presenter.PerfPiecesOnLod1() << ", fx vertices " << drawn.FxVertices
                          << " counted " << presenter.PerfFxVertices();
        }
        framesWithFx += drawn.FxVertices > 0 ? 1 : 0;
        framesWithWrecks += presenter.Wrecks().empty() ? 0 : 1;
    }

    // The kinds a charging match with powers raises; a contested or captured relay and a
    // captured derrick do not come about here and are followed on the presenter alone.
    for (const SimEventType kind :
         {SimEventType::UnitSpawned, SimEventType::StructurePlaced, SimEventType::StructureCompleted,
          SimEventType::EntityDestroyed, SimEventType::ShotFired, SimEventType::Damaged, SimEventType::Impact,
          SimEventType::PowerActivated})
    {
        EXPECT_GT(seen[kind], 0) << ToString(kind);
    }
    for (const auto& [kind, count] : seen)
    {
        EXPECT_EQ(count, reached[kind]) << ToString(kind);
    }
    EXPECT_TRUE(presenter.FlattenView()) << "the pieces are culled to the view window";
    EXPECT_GT(framesWithFx, 100);
    EXPECT_GT(framesWithWrecks, 100);
}

// Whether the shadow rules give a piece a shadow at this spread and fade: a visible renderer or
// a rigged figure, and a pop times spread above the least visible spread.
bool CastsShadow(const EntityVisual& v, float spread, float fade)
{
    const bool rendered = v.Renderer != nullptr && v.Renderer->Enabled() && !v.Renderer->ForcedOff();
    return fade > 0.0f && !v.IsHeadless() && (rendered || v.FigureActive) &&
           v.Pop * spread > EntityVisual::MinVisibleSpread;
}

TEST(BoardPresenterMatchChecks, EveryFrameCastsTheShadowsTheRulesPredict)
{
    WatchedMatch match;
    ASSERT_TRUE(match.Start());
    const BoardPresenter& presenter = match.Presenter();

    // The cases the check meets, counted so that each is seen to be met.
    int32_t fadedWrecks = 0;
    int32_t wreckShadows = 0;
    int32_t derrickShadows = 0;
    int32_t wrong = 0;
    for (int32_t frame = 0; frame < 72 * 150 && match.Running() && wrong < 5; ++frame)
    {
        if (frame == 72 * 100)
        {
            // Over to the first derrick, so that the window takes in a derrick.
            match.Game().Viewport()->JumpTo(24.25, 3.25, 0.5);
        }
        match.Frame();
        const Presentation::BlobShadowBatch* shadows = presenter.Shadows();
        ASSERT_NE(nullptr, shadows);
        const float spread = Presentation::PresentationMath::MiniatureSpread(presenter.Blend());
        int32_t expected = 0;
        for (const EntityVisual* v :
             presenter.FlattenView() ? presenter.VisibleVisuals() : presenter.Active())
        {
            expected += CastsShadow(*v, spread, 1.0f) ? 1 : 0;
        }
        for (const EntityVisual* w : presenter.Wrecks())
        {
            const float fade = presenter.WreckShadowFade(*w);
            const bool casts = CastsShadow(*w, spread, fade);
            expected += casts ? 1 : 0;
            wreckShadows += casts ? 1 : 0;
            fadedWrecks += fade > 0.0f ? 0 : 1;
        }
        if (presenter.DerricksOn() && presenter.DerricksShown() && presenter.DerrickPiece() != nullptr)
        {
            for (int32_t i = 0; i < presenter.DerrickCount(); ++i)
            {
                const BoardPresenter::DerrickVisual* d = presenter.Derrick(i);
                const bool casts = d->Renderer != nullptr && !d->Renderer->ForcedOff();
                expected += casts ? 1 : 0;
                derrickShadows += casts ? 1 : 0;
            }
        }
        const int32_t laid = std::min(expected, shadows->Capacity());
        if (shadows->Count() != laid || shadows->Dropped() != expected - laid)
        {
            ++wrong;
            ADD_FAILURE() << "frame " << frame << ": " << shadows->Count() << " shadows, "
                          << shadows->Dropped() << " dropped, the rules cast " << expected;
        }
        // The batch draws every shadow it laid, four corners each, in one draw.
        const Platform::RenderFrame& drawn = Platform::Graphics::LastFrame();
        ASSERT_EQ(shadows->Count() > 0 ? 1 : 0, drawn.CountDrawsOf(shadows->Mesh())) << frame;
    }
    EXPECT_GT(wreckShadows, 0);
    EXPECT_GT(fadedWrecks, 0) << "wrecks sink out of their shadows";
    EXPECT_GT(derrickShadows, 0);
}

} // namespace
} // namespace Duskvane::Tests

// The presenter's side of the battle's events: each event of the last tick becomes a short-lived
// picture (a pop-in, a death with its wreck, a shot, a flash, a relay pulse, a capture ring, an
// impact or a power) started in the battle effects with the board's positions and heights.

#include "Presentation/BoardPresenter.h"

#include "Contracts/Balance.h"
#include "Contracts/ISimulationCombatViewV3.h"
#include "Presentation/Effects/Pure/FxImpactTiming.h"
#include "Presentation/Effects/Pure/FxRandom.h"
#include "Presentation/Effects/Pure/FxShellQueue.h"
#include "Presentation/PresentationMath.h"
#include "Presentation/PresentationTuning.h"
#include "Presentation/TerrainBuilder.h"

#include <algorithm>

namespace Duskvane::Presentation
{

namespace
{

// The combat view's pending shells as the effects' shell queue.
struct SimShells
{
    // Borrowed, and never null in use: both methods dereference it unchecked, so a SimShells is
    // built only once the cast to the combat view has succeeded.
    const ISimulationCombatViewV3* View = nullptr;
    int32_t ShellCount() const { return View->ImpactCount(); }
    ImpactView ShellAt(int32_t index) const { return View->GetImpact(index); }
};

// The golden-ratio constant of the seeds, in wrapping unsigned arithmetic.
constexpr uint32_t Golden = 2654435761u;

} // namespace

// An event that arrives before initialisation or without a simulation is dropped, not kept for
// later, and its listeners do not hear of it either.
void BoardPresenter::ConsumeEvent(const SimEvent& e)
{
    if (!_initialized || _sim == nullptr)
    {
        return;
    }
    HandleEvent(e);
    // Listeners run after the presenter has handled the event, so what they read from it already
    // includes the new timers, marks and effects.
    if (EventConsumed)
    {
        EventConsumed(e);
    }
}

void BoardPresenter::HandleEvent(const SimEvent& e)
{
    // The heights and squash worked out in the cases below read both fade strengths, so these are
    // derived again before any case runs instead of being left over from the last frame.
    RefreshFadeStrength();
    switch (e.Type)
    {
    case SimEventType::UnitSpawned:
    case SimEventType::StructurePlaced:
    case SimEventType::StructureCompleted:
        Reveal(e.EntityId, e.EntityType, e.Side, e.Position, e.Type);
        break;
    case SimEventType::EntityDestroyed:
        // None of these three calls removes the visual: it stays in _active so that SpawnDeath can
        // read its drawn height and squash. MarkDestroyed only leaves a flag, which ReleaseVisual
        // reads once the entity has gone from the simulation's list.
        ForgetEntity(e.EntityId);
        SpawnDeath(e.EntityId, e.EntityType, e.Side, e.Position);
        MarkDestroyed(e.EntityId);
        break;
    case SimEventType::ShotFired:
        // The recoil starts before the muzzle is measured, since SpawnShot reads the turret's yaw
        // and recoil offset as they stand after this call.
        NoteShot(e.EntityId, e.OtherEntityId);
        SpawnShot(e.EntityId, e.OtherEntityId, e.Position, e.EntityType, e.Tick);
        break;
    case SimEventType::Damaged:
        // A further hit sets the timer back to its full length and does not add to it. An entity
        // without a visual gets no flash.
        if (EntityVisual* v = FindVisual(e.EntityId))
        {
            v->FlashTimer = FlashDuration;
        }
        break;
    case SimEventType::RelayContested:
        // Contest events closer together than ContestPulseSeconds share one pulse. The gap is
        // measured on _time, which only RenderFrame advances, so a burst of events handled between
        // two frames gives at most one ring.
        if (_time - _lastContestPulse > ContestPulseSeconds)
        {
            _lastContestPulse = _time;
            SpawnRelayPulse(_colors->TeamOf(Side::Opponent), 1.0f, 1.18f, 0.4f);
        }
        break;
    case SimEventType::RelayCaptured:
        SpawnRelayCapture();
        break;
    case SimEventType::ObjectiveCaptured:
        OnObjectiveCaptured(e);
        break;
    case SimEventType::Impact:
        SpawnImpactEffect(e);
        break;
    case SimEventType::PowerActivated:
        SpawnPowerEffect(e);
        break;
    default:
        break;
    }
}

// An entity that already has a visual, such as a structure being completed, restarts its pop here.
// A new one has no visual yet, so its id waits in _pendingReveal until UpdateEntities acquires
// one; the id is listed once even when several events name it.
void BoardPresenter::Reveal(int32_t entityId, EntityType type, Side side, LogicalPoint position,
                            SimEventType kind)
{
    if (EntityVisual* v = FindVisual(entityId))
    {
        v->RevealTimer = RevealDuration;
    }
    else if (!PendingReveal(entityId))
    {
        // The entity update of this frame starts the pop when it makes the visual.
        _pendingReveal.push_back(entityId);
    }
    const bool structure = Balance::IsStructure(type);
    float x = _geo->MmToMeters(static_cast<float>(position.X));
    float z = _geo->MmToMeters(static_cast<float>(position.Z));
    float ground = 0.0f;
    float ax = 0.0f;
    float az = 0.0f;
    EntityType anchoredType = type;
    Side anchoredSide = side;
    // The anchor supplies the ground height in both cases, but only a structure takes its position
    // from it, which moves the effect to the centre of the footprint. A unit's effect stays where
    // the event happened. The type and side that come back are not used.
    if (TryAnchor(entityId, ax, az, ground, anchoredType, anchoredSide))
    {
        if (structure)
        {
            x = ax;
            z = az;
        }
    }
    else
    {
        ground = UnitBase(x, z);
    }
    const float u = ModelMm();
    const float top = _dims.Top(type) * MiniatureSquash(x, z);
    if (!structure)
    {
        // The 2.5 is added in model millimetres, before the scaling by u, so the gap above the
        // unit's top grows and shrinks with the model. The squash has already been applied to the
        // top and does not touch the gap.
        _effects->UnitProduced(x, z, ground, u * (top + 2.5f), u, side, *_colors);
        return;
    }
    // Side length of the footprint in metres: a type of 3 cells on 0.05 m cells gives 0.15.
    const float footprint = _geo->CellMeters() * static_cast<float>(BoardOverlays::FootprintCells(type));
    if (kind == SimEventType::StructurePlaced)
    {
        _effects->ConstructionStarted(x, z, ground, footprint, u, *_colors);
    }
    else
    {
        _effects->ConstructionCompleted(x, z, ground, footprint, u * top, u, side, *_colors);
    }
}

// Leaves the target and a hold time on the shooter's visual and kicks its turret if one is active.
// A shooter without a visual is skipped here, yet SpawnShot can still draw its shot.
void BoardPresenter::NoteShot(int32_t shooterId, int32_t targetId)
{
    EntityVisual* v = FindVisual(shooterId);
    if (v == nullptr)
    {
        return;
    }
    v->AimTargetId = targetId;
    v->AimHoldTimer = AimHoldSeconds;
    if (v->TurretActive && v->Turret != nullptr)
    {
        v->Turret->Recoil();
    }
}

void BoardPresenter::SpawnShot(int32_t shooterId, int32_t targetId, LogicalPoint shooterPosition,
                               EntityType shooterTypeHint, int32_t tick)
{
    float tx = 0.0f;
    float tz = 0.0f;
    float targetBase = 0.0f;
    EntityType targetType = EntityType::Skimmer;
    Side targetSide = Side::Player;
    // Without an end point there is nothing to draw, so the shot is dropped. A target that has
    // already left the simulation still counts while its visual or its wreck can be found.
    if (!TryAnchor(targetId, tx, tz, targetBase, targetType, targetSide))
    {
        return;
    }
    // The shot leaves from the event's position even when the shooter can be anchored.
    const float sx = _geo->MmToMeters(static_cast<float>(shooterPosition.X));
    const float sz = _geo->MmToMeters(static_cast<float>(shooterPosition.Z));
    float ax = 0.0f;
    float az = 0.0f;
    float shooterBase = 0.0f;
    EntityType shooterType = EntityType::Skimmer;
    Side shooterSide = Side::Player;
    // A failed TryAnchor has reset its outputs to Skimmer, Player and height 0, so all three are
    // replaced: the type by the event's hint if that is a unit, the side by the one opposing the
    // target, and the height by the ground under the event's position.
    if (!TryAnchor(shooterId, ax, az, shooterBase, shooterType, shooterSide))
    {
        shooterType = Balance::IsUnit(shooterTypeHint) ? shooterTypeHint : EntityType::Skimmer;
        shooterSide = targetSide == Side::Player ? Side::Opponent : Side::Player;
        shooterBase = UnitBase(sx, sz);
    }
    const float u = ModelMm();
    // Weight between the glyph and the miniature sizes: at 0 the reach and hull below are the
    // glyph constants, at 1 the model's own measures, and at 0.5 halfway between them.
    const float s = PresentationMath::Clamp01(PresentationMath::MiniatureSpread(_blend));
    Platform::Vector3 from;
    float reach = 0.0f;
    // A turret gives the true barrel tip, so reach stays 0. Otherwise the shot starts above the
    // shooter's centre, and reach says how far out from there it should appear.
    if (!TryTurretMuzzle(FindVisual(shooterId), from))
    {
        from = {sx, shooterBase + u * _dims.Muzzle(shooterType) * MiniatureSquash(sx, sz), sz};
        reach = GlyphReachMeters + s * (u * _dims.Reach(shooterType) - GlyphReachMeters);
    }
    const Platform::Vector3 to{tx, targetBase + u * _dims.Center(targetType) * MiniatureSquash(tx, tz), tz};
    float hull = 0.0f;
    if (Balance::IsUnit(targetType))
    {
        // Direction from the target to the shooter, in radians from the x axis towards z: a
        // shooter straight along +z of the target gives about 1.571. UnitHullMm turns it into an
        // angle relative to the target's facing.
        const float toward = std::atan2(sz - tz, sx - tx);
        hull = GlyphHullMeters + s * (u * UnitHullMm(targetType, targetId, toward) - GlyphHullMeters);
    }
    else
    {
        // A structure's hull is a fixed share of its footprint width, whatever the direction of
        // the shot and the view blend.
        hull = static_cast<float>(BoardOverlays::FootprintCells(targetType)) * StructureHullFraction *
               _geo->CellMeters();
    }
    ShotEffect(shooterId, tick, from, to, reach, hull, u, shooterType, shooterSide);
}

// Clears the id from everything that refers to an entity by number; a path id of 0 means no path.
// It runs on the destroy event and again when the visual is released, and the second run finds
// nothing left to erase.
void BoardPresenter::ForgetEntity(int32_t entityId)
{
    std::erase(_selected, entityId);
    std::erase(_candidates, entityId);
    std::erase(_pendingReveal, entityId);
    if (_pathEntityId == entityId)
    {
        _pathEntityId = 0;
    }
}

// The flag tells ReleaseVisual to offer the visual to the wrecks. An entity that disappears
// without a destroy event never gets it and goes straight back to the pool.
void BoardPresenter::MarkDestroyed(int32_t entityId)
{
    if (EntityVisual* v = FindVisual(entityId))
    {
        v->Destroyed = true;
    }
}

void BoardPresenter::SpawnDeath(int32_t entityId, EntityType type, Side side, LogicalPoint position)
{
    const float x = _geo->MmToMeters(static_cast<float>(position.X));
    const float z = _geo->MmToMeters(static_cast<float>(position.Z));
    const bool structure = Balance::IsStructure(type);
    const EntityVisual* v = FindVisual(entityId);
    // The visual's own height and squash are preferred, so the effect starts where the piece was
    // last drawn. The ground formulas only stand in for an entity that has no visual.
    const float floor = v != nullptr ? v->BaseHeight : UnitBase(x, z);
    const float squash = v != nullptr ? v->Squash : MiniatureSquash(x, z);
    const float footprint =
        structure ? _geo->CellMeters() * static_cast<float>(BoardOverlays::FootprintCells(type)) : 0.0f;
    const float u = ModelMm();
    // The seed depends on the entity id alone, so the same id repeats the same seed. The product
    // may overflow, which is well defined for unsigned values and wraps; a negative id converts
    // the same way.
    const uint32_t seed = static_cast<uint32_t>(entityId) * Golden + 2654435769u;
    _effects->Death(x, z, floor, u * _dims.Center(type) * squash, structure, footprint, u, side, *_colors,
                    seed, this, PresentationTuning::WrecksFor(type, _lookV3), entityId);
}

// The factors multiply the relay radius: with a radius of 0.1 m, 1.0 and 1.18 give a ring that
// runs from 0.1 m to 0.118 m. A scenario without a relay draws nothing.
void BoardPresenter::SpawnRelayPulse(Platform::Color32 colour, float fromFactor, float toFactor,
                                     float duration)
{
    if (!TerrainBuilder::HasRelay(*_scenario))
    {
        return;
    }
    const float r = _geo->MmToMeters(static_cast<float>(_scenario->RelayRadiusMm));
    _effects->SpawnRing(Ground(_relayX, _relayZ), r * fromFactor, r * toFactor, 0.0022f, duration, colour);
}

void BoardPresenter::SpawnRelayCapture()
{
    if (!TerrainBuilder::HasRelay(*_scenario))
    {
        return;
    }
    const float x = _geo->MmToMeters(static_cast<float>(_scenario->Relay.X));
    const float z = _geo->MmToMeters(static_cast<float>(_scenario->Relay.Z));
    // The modelled relay and the procedural one carry their dish at different heights, so the
    // burst follows whichever is on the board.
    const float dishMm = _relayProp != nullptr ? _dims.RelayDishMm : PieceDims::ProceduralRelayDishMm;
    const float u = ModelMm();
    // The dish height goes through the same fade as the relief, with the finger weight at the
    // relay. When the relief does not fade, that strength is 0 and so is the weight.
    const float y = PresentationMath::FadeReliefHeight(_relayBase + u * dishMm, _fadeFloor,
                                                       FingerWeightAt(x, z, _reliefFadeStrength));
    _effects->RelayCapture({x, y, z}, u, *_colors);
    // Two rings start together: the team's light colour runs from 0.4 to 1.9 radii in 0.9 s, the
    // white one from 0.2 to 1.3 radii in 0.6 s, so white ends first and further in.
    SpawnRelayPulse(_colors->TeamLightOf(Side::Player), 0.4f, 1.9f, 0.9f);
    SpawnRelayPulse(_colors->White, 0.2f, 1.3f, 0.6f);
}

// Impacts belong to the layered effects alone; while these are off the event leaves no picture.
void BoardPresenter::SpawnImpactEffect(const SimEvent& e)
{
    if (!_effects->V3())
    {
        return;
    }
    _effects->Impact(GroundPoint(e.Position), ModelMm(), e.Side, *_colors);
}

void BoardPresenter::SpawnPowerEffect(const SimEvent& e)
{
    if (!_effects->V3())
    {
        return;
    }
    const Platform::Vector3 p = GroundPoint(e.Position);
    const float u = ModelMm();
    // For a field repair the event's Value is the radius in millimetres.
    if (e.Power == PowerKind::FieldRepair)
    {
        _effects->FieldRepair(p, _geo->MmToMeters(static_cast<float>(e.Value)), e.Side, *_colors);
        return;
    }
    if (e.Power != PowerKind::Barrage)
    {
        return;
    }
    // Tick and side together make the seed, so both sides firing in one tick get different
    // patterns. The added 1 lets a side whose value is 0 contribute too.
    const uint32_t seed = (static_cast<uint32_t>(e.Tick) * Golden) ^
                          ((static_cast<uint32_t>(static_cast<int32_t>(e.Side)) + 1u) * 40503u);
    _effects->BarrageWarning(p, u, e.Side, *_colors, seed);
    // A simulation that does not offer the combat view gives null here; the warning above then
    // plays without any shells.
    const auto* combat = dynamic_cast<const ISimulationCombatViewV3*>(_sim);
    if (combat == nullptr)
    {
        return;
    }
    const SimShells shells{combat};
    int32_t k = 0;
    // Each search resumes one past the last hit, so no shell is returned twice, and a negative
    // index ends the loop. The event's tick and side keep out shells of another barrage still in
    // flight.
    for (int32_t index = FxShellQueue::NextPowerShell(shells, 0, PowerKind::Barrage, e.Tick, e.Side);
         index >= 0;
         index = FxShellQueue::NextPowerShell(shells, index + 1, PowerKind::Barrage, e.Tick, e.Side))
    {
        ++k;
        const ImpactView shell = combat->GetImpact(index);
        // Each shell has its own landing point, flight time and splash radius. Its seed hashes the
        // barrage seed with its running number, which starts at 1, so shells of one barrage differ
        // yet repeat for the same event.
        _effects->BarrageShell(GroundPoint(shell.Point),
                               FxImpactTiming::SecondsBetween(shell.LaunchTick, shell.LandTick, 20),
                               _geo->MmToMeters(static_cast<float>(shell.SplashRadiusMm)), u, e.Side,
                               *_colors, FxRandom::Hash(seed, k));
    }
}

void BoardPresenter::OnObjectiveCaptured(const SimEvent& e)
{
    if (!_derricksOn || !_scenario->Objectives.has_value())
    {
        return;
    }
    for (int32_t i = 0; i < _derrickCount; ++i)
    {
        DerrickVisual& d = *_derricks[static_cast<size_t>(i)];
        // The event's Value names the objective, and a derrick is matched by its stored Index
        // rather than by its slot in _derricks. The first match ends the search.
        if (d.Index != e.Value)
        {
            continue;
        }
        d.EventOwned = true;
        d.EventOwner = e.Side;
        const std::optional<ObjectiveDef>& objective = (*_scenario->Objectives)[static_cast<size_t>(d.Index)];
        // An objective entry without a value gives radius 0, so its rings have no size, but the
        // new owner is still recorded.
        const float r =
            objective.has_value() ? _geo->MmToMeters(static_cast<float>(objective->RadiusMm)) : 0.0f;
        const Platform::Vector3 centre = Ground(d.Anchor.x, d.Anchor.z);
        _effects->SpawnRing(centre, 0.4f * r, 1.6f * r, 0.0022f, 0.9f, _colors->TeamLightOf(e.Side));
        _effects->SpawnRing(centre, 0.2f * r, 1.2f * r, 0.0016f, 0.6f, _colors->TeamOf(e.Side));
        return;
    }
}

// --- Shots and anchors ----------------------------------------------------------------------------

bool BoardPresenter::TryAnchor(int32_t entityId, float& x, float& z, float& baseHeight, EntityType& type,
                               Side& side) const
{
    // The outputs are set before anything can fail, so a false result leaves zeros, Skimmer and
    // Player, never values from the caller.
    x = z = baseHeight = 0.0f;
    type = EntityType::Skimmer;
    side = Side::Player;
    if (_sim == nullptr || _geo == nullptr)
    {
        return false;
    }
    const EntityVisual* visual = FindVisual(entityId);
    EntityView e;
    // The live entity comes first because it holds the current position. Only an id the simulation
    // no longer knows falls back to its last visual, and then to its wreck.
    if (_sim->TryGetEntity(entityId, e))
    {
        type = e.Type;
        side = e.Side;
        // A footprint below one cell counts as a unit, so the entity is placed by its position and
        // not by an empty square.
        const bool unit = Balance::IsUnit(e.Type) || e.FootprintCells < 1;
        const float c = _geo->CellMeters();
        const float size = c * static_cast<float>(e.FootprintCells);
        const float x0 = static_cast<float>(e.FootprintCell.X) * c;
        const float z0 = static_cast<float>(e.FootprintCell.Z) * c;
        if (unit)
        {
            x = _geo->MmToMeters(static_cast<float>(e.Position.X));
            z = _geo->MmToMeters(static_cast<float>(e.Position.Z));
        }
        else
        {
            // Centre of the footprint, counted from its low corner: cell 4 with 2 cells of 0.05 m
            // starts at 0.20, is 0.10 wide and is centred on 0.25.
            x = x0 + size * 0.5f;
            z = z0 + size * 0.5f;
        }
        if (visual != nullptr)
        {
            // The height the piece is drawn at wins over a computed one, so effects meet the piece
            // and not the ground formula.
            baseHeight = visual->BaseHeight;
        }
        else if (unit)
        {
            baseHeight = UnitBase(x, z);
        }
        else
        {
            baseHeight = FadedFootprint(FootprintGround(x0, z0, x0 + size, z0 + size), x0, z0, size);
        }
        return true;
    }
    if (visual == nullptr)
    {
        visual = FindWreck(entityId);
    }
    if (visual == nullptr)
    {
        return false;
    }
    x = visual->X;
    z = visual->Z;
    baseHeight = visual->BaseHeight;
    type = visual->Type;
    side = visual->Side;
    return true;
}

// Succeeds only for a piece with a scene node, an active turret and a rig with a muzzle. The
// headless test guards the use of SceneObject below; on false the muzzle is zero and the caller
// uses the type's muzzle height instead.
bool BoardPresenter::TryTurretMuzzle(const EntityVisual* v, Platform::Vector3& muzzle) const
{
    muzzle = Platform::Vector3::Zero();
    if (v == nullptr || v->IsHeadless() || !v->TurretActive || v->Turret == nullptr || v->Rig == nullptr ||
        !v->Rig->HasMuzzle)
    {
        return false;
    }
    Platform::Vector3 pieceMm;
    // The recoil offset is held in metres and the piece measures in millimetres: 0.002 becomes 2.
    if (!_dims.TryTurretMuzzleMm(v->Type, v->Turret->YawDeg(), v->Turret->RecoilOffset() * 1000.0f, pieceMm))
    {
        return false;
    }
    const Platform::SceneNode& node = *v->SceneObject;
    // Scaling comes first, along the piece's own axes, then the rotation, then the move to the
    // board position. Rotating first would stretch a turned piece along the wrong axes when its
    // scale is uneven.
    muzzle = Platform::Vector3(v->X, v->BaseHeight, v->Z) +
             node.LocalRotation() * Platform::Vector3::Scale(pieceMm * ModelMm(), node.LocalScale());
    return true;
}

// The facing is taken from the visual, else from the simulation in milliradians (1571 becomes
// 1.571). If neither knows the unit, half its width serves for every direction.
float BoardPresenter::UnitHullMm(EntityType type, int32_t entityId, float towardShooter) const
{
    float facing = 0.0f;
    if (const EntityVisual* v = FindVisual(entityId))
    {
        facing = v->FacingRadians;
    }
    else if (EntityView e; _sim != nullptr && _sim->TryGetEntity(entityId, e))
    {
        facing = static_cast<float>(e.FacingMilliRad) * 0.001f;
    }
    else
    {
        return _dims.HalfWidth(type);
    }
    // An angle of 0 means the shooter is straight ahead. The difference is not wrapped: 3.0 minus
    // -3.0 passes on 6.0.
    return _dims.HullDistanceMm(type, towardShooter - facing);
}

// Looks for the shell that the simulation launched for this shooter and tick, so the picture can
// last as long as the real flight and end where the shell lands. Without layered effects, a combat
// view or a matching shell, the plain shot towards the target is played.
void BoardPresenter::ShotEffect(int32_t shooterId, int32_t tick, Platform::Vector3 from, Platform::Vector3 to,
                                float reach, float hull, float u, EntityType shooterType, Side side)
{
    const auto* combat = _effects->V3() ? dynamic_cast<const ISimulationCombatViewV3*>(_sim) : nullptr;
    if (combat != nullptr)
    {
        const int32_t index = FxShellQueue::FindShot(SimShells{combat}, shooterId, tick);
        if (index >= 0)
        {
            const ImpactView shell = combat->GetImpact(index);
            // The shell supplies only x and z; the height is that of the point aimed at on the
            // target.
            const Platform::Vector3 impact{_geo->MmToMeters(static_cast<float>(shell.Point.X)), to.y,
                                           _geo->MmToMeters(static_cast<float>(shell.Point.Z))};
            _effects->Shot(from, to, reach, hull, u, shooterType, side, *_colors,
                           FxImpactTiming::SecondsBetween(shell.LaunchTick, shell.LandTick, 20), impact);
            return;
        }
    }
    _effects->Shot(from, to, reach, hull, u, shooterType, side, *_colors);
}

} // namespace Duskvane::Presentation

// The per-entity update of a miniature: where it stands between two ticks, how it sits on the
// ground and tilts with its own motion, its pop-in, growth and finger squash, the cut of a
// structure being built, its turret, its rigged figure's clip, its tread and its hit flash.

#include "Presentation/BoardPresenter.h"

#include "Platform/Math/Quaternion.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Render/MeshRenderer.h"
#include "Presentation/Pieces/TurretRigMath.h"
#include "Presentation/Pieces/UnitMotion.h"
#include "Presentation/Pieces/WrightActivity.h"
#include "Presentation/PresentationMath.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Presentation
{

// Scale of the pop-in, driven by a timer that counts down. It starts at 0.35, overshoots to about
// 1.06 at half time and settles at 1; a finished or NaN timer gives 1 at once.
float BoardPresenter::RevealScale(float timer) noexcept
{
    if (!(timer > 0.0f))
    {
        return 1.0f;
    }
    const float p = 1.0f - PresentationMath::Clamp01(timer / RevealDuration);
    const float s = p - 1.0f;
    return 0.35f + 0.65f * (1.0f + 2.70158f * s * s * s + 1.70158f * s * s);
}

// Height share of a structure: it starts at ConstructionFloor, so a new site is not flat, and
// grows linearly to 1. Anything not under construction is at full height.
float BoardPresenter::ConstructionHeight(const EntityVisual& v) noexcept
{
    return v.UnderConstruction ? ConstructionFloor + (1.0f - ConstructionFloor) * v.BuildFraction : 1.0f;
}

// Brings one miniature up to date with its entity. The steps build on each other: place and facing
// come before the ground, the ground before the base height, and the motion before the rotation
// that uses its tilt.
void BoardPresenter::UpdateVisual(EntityVisual& v, const EntityView& e, float alpha, float dt, float spread)
{
    // 1-2. Placement: units between their two ticks, structures on their footprint.
    if (v.IsUnit)
    {
        v.X = _geo->MmToMeters(PresentationMath::LerpMm(e.PreviousPosition.X, e.Position.X, alpha));
        v.Z = _geo->MmToMeters(PresentationMath::LerpMm(e.PreviousPosition.Z, e.Position.Z, alpha));
        v.FacingRadians = PresentationMath::InterpolatedFacing(e.PreviousFacingMilliRad, e.FacingMilliRad, alpha);
        v.FootprintCells = 0;
    }
    else
    {
        // An entity that reports no footprint gets the default size of its type.
        const int32_t cells = e.FootprintCells > 0 ? e.FootprintCells : BoardOverlays::FootprintCells(e.Type);
        const float size = _geo->CellMeters() * static_cast<float>(cells);
        if (e.FootprintCells > 0)
        {
            v.FootprintX0 = static_cast<float>(e.FootprintCell.X) * _geo->CellMeters();
            v.FootprintZ0 = static_cast<float>(e.FootprintCell.Z) * _geo->CellMeters();
        }
        else
        {
            // Without a footprint cell the position is taken as the centre, so half the size leads
            // back to the corner. Both branches then derive X and Z from that corner.
            v.FootprintX0 = _geo->MmToMeters(static_cast<float>(e.Position.X)) - size * 0.5f;
            v.FootprintZ0 = _geo->MmToMeters(static_cast<float>(e.Position.Z)) - size * 0.5f;
        }
        v.FootprintCells = cells;
        v.FootprintSize = size;
        v.FacingRadians = 0.0f;
        v.X = v.FootprintX0 + size * 0.5f;
        v.Z = v.FootprintZ0 + size * 0.5f;
    }

    // 3. Ground, under the finger fade.
    UpdateGround(v, dt);
    // The finger fade goes only into BaseHeight. Ground stays unfaded, so the easing and the
    // cached footprint height do not depend on where the finger is.
    v.BaseHeight = v.IsUnit ? FadedGround(v.Ground, v.X, v.Z)
                            : FadedFootprint(v.Ground, v.FootprintX0, v.FootprintZ0, v.FootprintSize);

    // 4. State.
    v.HealthFraction = e.MaxHealthMilli > 0 ? PresentationMath::Clamp01(static_cast<float>(e.HealthMilli) /
                                                                        static_cast<float>(e.MaxHealthMilli))
                                            : 1.0f;
    v.UnderConstruction = e.UnderConstruction;
    // Permille to a fraction: 250 becomes 0.25, and values outside 0 to 1000 are clamped.
    v.BuildFraction = PresentationMath::Clamp01(static_cast<float>(e.BuildProgressPermille) * 0.001f);
    v.Selected = Selected(e.Id);
    v.Candidate = Candidate(e.Id);
    v.ProductionFraction = -1.0f;

    // 5. Timers.
    if (v.FlashTimer > 0.0f)
    {
        // The timers may end slightly below zero, which is why their readers test for greater than
        // zero.
        v.FlashTimer -= dt;
    }
    if (v.RevealTimer > 0.0f)
    {
        v.RevealTimer -= dt;
    }

    // 6.
    if (v.BodyMotion || v.FigureActive || v.Look.Tread)
    {
        // The motion is stepped for figures and treads as well as tilting bodies, since they take
        // their speed and tread travel from it.
        StepMotion(v, dt);
    }

    // 7-9. Finger squash, growth and pop.
    v.FingerWeight = FingerWeightAt(v.X, v.Z, _fadeStrength);
    const float construction = ConstructionHeight(v);
    const float finger = 1.0f - FingerSquash * v.FingerWeight;
    v.Squash = finger * construction;
    const int32_t look = EntityVisualPool::MeshIndex(v.Type, v.Side);
    const bool lookInside = look >= 0 && look < LookCount;
    const bool reveal = v.UnderConstruction && lookInside && _revealLooks[static_cast<size_t>(look)];
    // A look that supports the reveal shows its growth by a cut, so the construction height is
    // left out of the scale; otherwise the model would be both squashed and cut. Squash keeps both
    // factors in either case.
    v.ScaleSquash = reveal ? finger : finger * construction;
    v.Pop = RevealScale(v.RevealTimer);

    // 10.
    if (v.IsHeadless())
    {
        // A headless visual has its place, state and timers updated by now, but no node or
        // renderer is touched for it.
        return;
    }

    // 11-12. The node.
    Platform::Quaternion rotation = Platform::Quaternion::Identity();
    if (v.IsUnit)
    {
        rotation = Platform::Quaternion::AngleAxis(PresentationMath::FacingToYawDegrees(v.FacingRadians),
                                                   Platform::Vector3::Up());
        if (v.BodyMotion)
        {
            // The tilt is multiplied on the right, so it acts in the body's own axes after the
            // yaw; the other order would tilt about the board's axes.
            rotation = rotation * Platform::Quaternion::Euler(v.Motion.Roll, 0.0f, v.Motion.Pitch);
        }
    }
    v.SceneTransform->SetLocalPose({v.X, v.BaseHeight, v.Z}, rotation);
    v.ApplyScale(spread);

    // 13-14. The construction cut, the turret, the figure's clip and the tread.
    UpdateBuildCut(v, reveal, construction);
    if (v.TurretActive)
    {
        AimTurret(v, e, dt);
    }
    if (v.FigureActive)
    {
        AnimateFigure(v, e);
    }
    if (v.Look.Tread)
    {
        SetTreadOffset(v);
    }

    // 15. Flash materials, swapped only on a change.
    if (lookInside)
    {
        const bool flashing = v.FlashTimer > 0.0f;
        // Flashing remembers which material set is in place, so the materials are exchanged at the
        // start and the end of a flash rather than each frame.
        if (flashing != v.Flashing)
        {
            const MiniatureLook& l = _looks[static_cast<size_t>(look)];
            Platform::Material* figure = nullptr;
            if (v.FigureActive && v.FigureLook != nullptr)
            {
                figure = flashing ? v.FigureLook->Flash : v.FigureLook->Normal;
            }
            v.UseMaterials(flashing ? &l.Flash : &l.Normal, figure);
            v.Flashing = flashing;
        }
    }
}

// Sets the cut each update while the structure is being revealed, and removes it once afterwards,
// with HasBuildCut marking that there is something to remove.
void BoardPresenter::UpdateBuildCut(EntityVisual& v, bool reveal, float construction)
{
    if (reveal)
    {
        // The cut height is the model's full top in board metres times the construction share:
        // with a top of 0.04 and a share of 0.5 it lies at 0.02.
        SetBuildCut(v, _dims.Top(v.Type) * ModelMm() * construction);
        return;
    }
    if (v.HasBuildCut)
    {
        v.Renderer->ClearPropertyBlock();
        if (v.TurretActive && v.Turret != nullptr && v.Turret->TurretRenderer() != nullptr)
        {
            v.Turret->TurretRenderer()->ClearPropertyBlock();
        }
        v.HasBuildCut = false;
    }
}

void BoardPresenter::SetBuildCut(EntityVisual& v, float cut)
{
    if (_buildBlock == nullptr)
    {
        _buildBlock = std::make_unique<Platform::PropertyBlock>();
    }
    // One block for all: each renderer keeps its own copy of what it was given.
    _buildBlock->SetFloat(BuildCutId, cut);
    // The body must receive its value before the turret's is written, because both go through the
    // same block.
    v.Renderer->SetPropertyBlock(*_buildBlock);
    if (v.TurretActive && v.Turret != nullptr && v.Turret->TurretRenderer() != nullptr && v.Rig != nullptr)
    {
        // The turret's cut is in its own units, above its pivot.
        _buildBlock->SetFloat(BuildCutId, (cut - v.Rig->PivotLocal().y) / std::max(v.Rig->ModelScale, 0.000001f));
        v.Turret->TurretRenderer()->SetPropertyBlock(*_buildBlock);
    }
    v.HasBuildCut = true;
}

void BoardPresenter::AimTurret(EntityVisual& v, const EntityView& e, float dt)
{
    // The hold runs down even while there is no turret object to aim.
    if (v.AimHoldTimer > 0.0f)
    {
        v.AimHoldTimer -= dt;
    }
    if (v.Turret == nullptr)
    {
        return;
    }
    // A current target wins. Without one the last aim target is kept until the hold runs out, so
    // the turret does not swing back at once between targets.
    const int32_t target = e.CurrentTargetId != 0 ? e.CurrentTargetId : (v.AimHoldTimer > 0.0f ? v.AimTargetId : 0);
    float yaw = 0.0f;
    float tx = 0.0f;
    float tz = 0.0f;
    // Without a target, or one that is nowhere, the turret returns to rest.
    if (target != 0 && v.Rig != nullptr && TryTargetPoint(target, tx, tz))
    {
        const Platform::Vector3 pivot = v.Rig->PivotLocal();
        const float c = std::cos(v.FacingRadians);
        const float s = std::sin(v.FacingRadians);
        // The pivot is turned by the body's facing before it is added to the position. A pivot one
        // unit along x, at a quarter turn, ends up one unit along z.
        const float px = v.X + pivot.x * c - pivot.z * s;
        const float pz = v.Z + pivot.z * c + pivot.x * s;
        const float bodyYaw = v.IsUnit ? PresentationMath::FacingToYawDegrees(v.FacingRadians) : 0.0f;
        // The direction on the board becomes a yaw relative to the body and the turret's rest
        // pose. A target at 10 degrees with the body at 350 gives -340, the same direction as 20,
        // and the wrapping avoids the long way round.
        yaw = TurretRigMath::WrapDeg(TurretRigMath::YawTowardDeg(tx - px, tz - pz) - bodyYaw - v.Rig->RestYawDeg);
    }
    // This also runs without a target, with yaw 0, so that the way back to rest is made over time
    // too.
    v.Turret->SetAimYaw(yaw, dt);
    v.Turret->Tick(dt);
}

// Prefers the drawn visual, so the turret points at where the target is shown between ticks. The
// simulation's position serves entities without a visual; if both fail, the outputs are 0 and the
// result is false.
bool BoardPresenter::TryTargetPoint(int32_t entityId, float& x, float& z) const
{
    if (const EntityVisual* tv = FindVisual(entityId))
    {
        x = tv->X;
        z = tv->Z;
        return true;
    }
    EntityView other;
    if (_sim != nullptr && _sim->TryGetEntity(entityId, other))
    {
        x = _geo->MmToMeters(static_cast<float>(other.Position.X));
        z = _geo->MmToMeters(static_cast<float>(other.Position.Z));
        return true;
    }
    x = 0.0f;
    z = 0.0f;
    return false;
}

void BoardPresenter::AnimateFigure(EntityVisual& v, const EntityView& e)
{
    const float speed = v.Motion.SpeedMm();
    // A figure counts as working only while it is slower than the walking threshold, and then
    // either by its order or by standing next to a site.
    const bool working = speed <= WrightActivity::WalkStartMmPerSecond &&
                         (WrightActivity::OrderReadsAsWork(e, _sim) || NearBuildSite(v));
    SetFigureState(v, WrightActivity::Next(v.FigureState, speed, working, false), speed);
}

// Looks among the active visuals for a structure under construction on the builder's side that
// lies within reach. Distances are compared in model millimetres, hence the division by mm and the
// early exit when it is not positive.
bool BoardPresenter::NearBuildSite(const EntityVisual& builder) const noexcept
{
    const float mm = ModelMm();
    if (!(mm > 0.0f))
    {
        return false;
    }
    for (const EntityVisual* site : _active)
    {
        // The negated size test also drops a footprint whose size is NaN.
        if (site->IsUnit || !site->UnderConstruction || site->Side != builder.Side || !(site->FootprintSize > 0.0f))
        {
            continue;
        }
        if (WrightActivity::DistanceToFootprint(builder.X / mm, builder.Z / mm, site->FootprintX0 / mm,
                                                site->FootprintZ0 / mm,
                                                site->FootprintSize / mm) <= WrightActivity::AdjacentMm)
        {
            return true;
        }
    }
    return false;
}

void BoardPresenter::SetFigureState(EntityVisual& v, FigureState next, float speedMm)
{
    if (v.Figure != nullptr)
    {
        const std::string_view clip = WrightActivity::ClipName(next);
        if (next == FigureState::Walk)
        {
            // Every frame, so that the stride follows the ground speed.
            v.Figure->Play(clip, FigureFadeSeconds, std::max(v.Figure->SpeedFor(clip, speedMm), WalkClipFloor));
        }
        else if (next != v.FigureState)
        {
            // A new state starts its clip once; while the state stays the same, the clip is left
            // to play on.
            v.Figure->Play(clip, FigureFadeSeconds, 1.0f);
        }
        else if (next == FigureState::Work && v.Figure->CurrentFinished())
        {
            // Work is started again each time its clip has run out, for as long as the state
            // lasts.
            v.Figure->Play(clip, WorkRestartFadeSeconds, 1.0f);
        }
    }
    // Stored last, because the branches above compare the new state with the old one.
    v.FigureState = next;
}

void BoardPresenter::SetTreadOffset(EntityVisual& v)
{
    if (_treadBlock == nullptr)
    {
        _treadBlock = std::make_unique<Platform::PropertyBlock>();
    }
    // Tread travel goes from millimetres to metres: 250 mm gives an offset of 0.25.
    _treadBlock->SetFloat(TreadOffsetId, v.Motion.TreadMm * 0.001f);
    v.Renderer->SetPropertyBlock(*_treadBlock);
}

bool BoardPresenter::HasBuildCut(int32_t entityId) const noexcept
{
    const EntityVisual* v = FindVisual(entityId);
    return v != nullptr && v->HasBuildCut;
}

// Units ease toward the ground below them, while structures look up their ground once per
// footprint.
void BoardPresenter::UpdateGround(EntityVisual& v, float dt)
{
    if (v.IsUnit)
    {
        const float target = UnitGround(v.X, v.Z);
        // The first sample is taken directly, otherwise a new unit would slide up or down from
        // height 0.
        v.Ground = v.GroundValid ? PresentationMath::EaseToward(v.Ground, target, dt, GroundEaseSeconds) : target;
        v.GroundValid = true;
        // Reports that at least one unit has not reached its ground yet; this method sets the flag
        // and does not clear it.
        if (v.Ground != target)
        {
            _groundSettling = true;
        }
        return;
    }
    // Exact float comparison works here, because an unmoved footprint is computed from the same
    // inputs in the same way each time. A change of place or size triggers a new lookup.
    if (v.GroundValid && v.GroundX0 == v.FootprintX0 && v.GroundZ0 == v.FootprintZ0 &&
        v.GroundSize == v.FootprintSize)
    {
        return;
    }
    v.Ground = FootprintGround(v.FootprintX0, v.FootprintZ0, v.FootprintX0 + v.FootprintSize,
                               v.FootprintZ0 + v.FootprintSize);
    v.GroundX0 = v.FootprintX0;
    v.GroundZ0 = v.FootprintZ0;
    v.GroundSize = v.FootprintSize;
    v.GroundValid = true;
}

// Samples the ground ahead, behind and to both sides, turns the differences into tilt angles and
// passes them on with the position in model millimetres.
void BoardPresenter::StepMotion(EntityVisual& v, float dt)
{
    const float mm = ModelMm();
    float pitch = 0.0f;
    float roll = 0.0f;
    // Without a ground the body keeps a flat tilt input.
    if (v.BodyMotion && _ground.has_value() && mm > 0.0f)
    {
        const auto at = static_cast<size_t>(v.Type);
        const float l = at < _dims.HalfLengthMm.size() ? mm * _dims.HalfLengthMm[at] : 0.0f;
        const float w = mm * _dims.HalfWidth(v.Type);
        const float c = std::cos(v.FacingRadians);
        const float s = std::sin(v.FacingRadians);
        // The sample points sit at the ends of the body's half length and half width. At facing 0
        // front is toward +x and left toward +z.
        const float front = UnitGround(v.X + c * l, v.Z + s * l);
        const float back = UnitGround(v.X - c * l, v.Z - s * l);
        const float left = UnitGround(v.X - s * w, v.Z + c * w);
        const float right = UnitGround(v.X + s * w, v.Z - c * w);
        // Rise and run are both in model millimetres: a front 3 mm above the back, with a half
        // length of 30 mm, is a slope of 3 over 60.
        pitch = UnitMotion::SlopeDeg((front - back) / mm, 2.0f * l / mm);
        roll = -UnitMotion::SlopeDeg((left - right) / mm, 2.0f * w / mm);
    }
    // Without a positive scale the step is skipped, since the position is divided by it.
    if (mm > 0.0f)
    {
        UnitMotion::Step(v.Motion, v.X / mm, v.Z / mm, v.FacingRadians, pitch, roll, v.Hover, dt);
    }
}

} // namespace Duskvane::Presentation

// The per-entity update of a miniature: where it stands between two ticks, how it sits on the
// ground and tilts with its own motion, its pop-in, growth and finger squash, its turret and its
// hit flash.

#include "Presentation/BoardPresenter.h"

#include "Platform/Math/Quaternion.h"
#include "Platform/Scene/SceneNode.h"
#include "Presentation/Pieces/TurretRigMath.h"
#include "Presentation/Pieces/UnitMotion.h"
#include "Presentation/PresentationMath.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Presentation
{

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

float BoardPresenter::ConstructionHeight(const EntityVisual& v) noexcept
{
    return v.UnderConstruction ? ConstructionFloor + (1.0f - ConstructionFloor) * v.BuildFraction : 1.0f;
}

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
        const int32_t cells = e.FootprintCells > 0 ? e.FootprintCells : BoardOverlays::FootprintCells(e.Type);
        const float size = _geo->CellMeters() * static_cast<float>(cells);
        if (e.FootprintCells > 0)
        {
            v.FootprintX0 = static_cast<float>(e.FootprintCell.X) * _geo->CellMeters();
            v.FootprintZ0 = static_cast<float>(e.FootprintCell.Z) * _geo->CellMeters();
        }
        else
        {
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
    v.BaseHeight = v.IsUnit ? FadedGround(v.Ground, v.X, v.Z)
                            : FadedFootprint(v.Ground, v.FootprintX0, v.FootprintZ0, v.FootprintSize);

    // 4. State.
    v.HealthFraction = e.MaxHealthMilli > 0 ? PresentationMath::Clamp01(static_cast<float>(e.HealthMilli) /
                                                                        static_cast<float>(e.MaxHealthMilli))
                                            : 1.0f;
    v.UnderConstruction = e.UnderConstruction;
    v.BuildFraction = PresentationMath::Clamp01(static_cast<float>(e.BuildProgressPermille) * 0.001f);
    v.Selected = Selected(e.Id);
    v.Candidate = Candidate(e.Id);
    v.ProductionFraction = -1.0f;

    // 5. Timers.
    if (v.FlashTimer > 0.0f)
    {
        v.FlashTimer -= dt;
    }
    if (v.RevealTimer > 0.0f)
    {
        v.RevealTimer -= dt;
    }

    // 6.
    if (v.BodyMotion || v.FigureActive || v.Look.Tread)
    {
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
    v.ScaleSquash = reveal ? finger : finger * construction;
    v.Pop = RevealScale(v.RevealTimer);

    // 10.
    if (v.IsHeadless())
    {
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
            rotation = rotation * Platform::Quaternion::Euler(v.Motion.Roll, 0.0f, v.Motion.Pitch);
        }
    }
    v.SceneTransform->SetLocalPose({v.X, v.BaseHeight, v.Z}, rotation);
    v.ApplyScale(spread);

    // 14. The turret turns toward the target, and back to rest without one.
    if (v.TurretActive && v.Turret != nullptr && v.Rig != nullptr)
    {
        if (v.AimHoldTimer > 0.0f)
        {
            v.AimHoldTimer -= dt;
        }
        const int32_t target = e.CurrentTargetId != 0 ? e.CurrentTargetId : (v.AimHoldTimer > 0.0f ? v.AimTargetId : 0);
        float yaw = 0.0f;
        EntityView other;
        if (target != 0)
        {
            float tx = 0.0f;
            float tz = 0.0f;
            bool found = false;
            if (const EntityVisual* tv = FindVisual(target))
            {
                tx = tv->X;
                tz = tv->Z;
                found = true;
            }
            else if (_sim->TryGetEntity(target, other))
            {
                tx = _geo->MmToMeters(static_cast<float>(other.Position.X));
                tz = _geo->MmToMeters(static_cast<float>(other.Position.Z));
                found = true;
            }
            if (found)
            {
                const Platform::Vector3 pivot = v.Rig->PivotLocal();
                const float c = std::cos(v.FacingRadians);
                const float s = std::sin(v.FacingRadians);
                const float px = v.X + pivot.x * c - pivot.z * s;
                const float pz = v.Z + pivot.z * c + pivot.x * s;
                const float bodyYaw = v.IsUnit ? PresentationMath::FacingToYawDegrees(v.FacingRadians) : 0.0f;
                yaw = TurretRigMath::WrapDeg(TurretRigMath::YawTowardDeg(tx - px, tz - pz) - bodyYaw -
                                             v.Rig->RestYawDeg);
            }
        }
        v.Turret->SetAimYaw(yaw, dt);
        v.Turret->Tick(dt);
    }

    // 15. Flash materials, swapped only on a change.
    if (lookInside)
    {
        const bool flashing = v.FlashTimer > 0.0f;
        if (flashing != v.Flashing)
        {
            const MiniatureLook& l = _looks[static_cast<size_t>(look)];
            v.UseMaterials(flashing ? &l.Flash : &l.Normal, nullptr);
            v.Flashing = flashing;
        }
    }
}

void BoardPresenter::UpdateGround(EntityVisual& v, float dt)
{
    if (v.IsUnit)
    {
        const float target = UnitGround(v.X, v.Z);
        v.Ground = v.GroundValid ? PresentationMath::EaseToward(v.Ground, target, dt, GroundEaseSeconds) : target;
        v.GroundValid = true;
        if (v.Ground != target)
        {
            _groundSettling = true;
        }
        return;
    }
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

void BoardPresenter::StepMotion(EntityVisual& v, float dt)
{
    const float mm = ModelMm();
    float pitch = 0.0f;
    float roll = 0.0f;
    if (v.BodyMotion && mm > 0.0f)
    {
        const auto at = static_cast<size_t>(v.Type);
        const float l = at < _dims.HalfLengthMm.size() ? mm * _dims.HalfLengthMm[at] : 0.0f;
        const float w = mm * _dims.HalfWidth(v.Type);
        const float c = std::cos(v.FacingRadians);
        const float s = std::sin(v.FacingRadians);
        const float front = UnitGround(v.X + c * l, v.Z + s * l);
        const float back = UnitGround(v.X - c * l, v.Z - s * l);
        const float left = UnitGround(v.X - s * w, v.Z + c * w);
        const float right = UnitGround(v.X + s * w, v.Z - c * w);
        pitch = UnitMotion::SlopeDeg((front - back) / mm, 2.0f * l / mm);
        roll = -UnitMotion::SlopeDeg((left - right) / mm, 2.0f * w / mm);
    }
    if (mm > 0.0f)
    {
        UnitMotion::Step(v.Motion, v.X / mm, v.Z / mm, v.FacingRadians, pitch, roll, v.Hover, dt);
    }
}

} // namespace Duskvane::Presentation

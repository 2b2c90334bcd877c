// The presenter's frame: the finger fade, the entity merge, production rings, the key light, the
// culling pass, shadows and effects, and the refill of the three overlay batches in their order.

#include "Presentation/BoardPresenter.h"

#include "Contracts/ISimulationViewV3.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/Material.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Presentation/OverlayFrame.h"
#include "Presentation/PresentationMath.h"
#include "Presentation/PresentationTuning.h"
#include "Presentation/RenderSetup.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Presentation
{

// Unscaled time keeps the presentation moving at its own pace when the platform's time scale is
// slowed or set to zero.
void BoardPresenter::Render(float tickAlpha)
{
    RenderFrame(tickAlpha, Platform::Time::UnscaledDeltaTime());
}

void BoardPresenter::RenderFrame(float tickAlpha, float deltaSeconds)
{
    if (!_initialized || _sim == nullptr)
    {
        return;
    }
    // A NaN or negative frame time counts as none; a long stall advances by at most 0.1 s.
    const float dt = deltaSeconds > 0.0f ? std::min(deltaSeconds, MaxFrameDelta) : 0.0f;
    _time += dt;
    // The comparison is false for NaN, so NaN and negative values give 0, and 1.7 gives 1.
    // Interpolation therefore never runs beyond the two ticks it lies between.
    const float alpha = tickAlpha > 0.0f ? std::min(tickAlpha, 1.0f) : 0.0f;

    _fade.Advance(_cursorVisible, _geo->MmToMeters(static_cast<float>(_cursorPoint.X)),
                  _geo->MmToMeters(static_cast<float>(_cursorPoint.Z)), _cursorFadeHeight, dt);
    // This sits between the fade's advance and the entity update: it needs the new finger state,
    // and the heights of the pieces need its result.
    RefreshFadeStrength();
    const float spread = PresentationMath::MiniatureSpread(_blend);
    UpdateEntities(alpha, dt, spread);
    UpdateUnitLods();
    // This has to follow the entity update, because producers are looked up in the _active list
    // that the update has just replaced.
    UpdateProduction(alpha);

    // The key light is fixed on the board, so it turns with the board in the room.
    _keyLightWorld = Node().TransformDirection(KeyLightBoard);
    // Packed as finger x, finger z, radius and strength. The chart look further down gets the same
    // vector, so both fade around the same point.
    const Platform::Vector4 fade{_fade.X(), _fade.Z(), FadeRadius, _reliefFadeStrength};
    _materials->SetFrame(_keyLightWorld, fade, _fadeFloor);

    // Props, objectives and rally flags, then the culling pass that decides what is shown.
    UpdateProps();
    UpdateObjectives();
    UpdateRallyFlags(dt, _keyLightWorld);
    UpdateViewCulling();

    // In the flattened view only the visuals inside the view window are drawn.
    const BoardOverlays::Visuals shown =
        _flattenView ? BoardOverlays::Visuals(_visible) : BoardOverlays::Visuals(_active);
    EmitBlobShadows(shown, spread);
    // The layered half is switched and given this frame's view and visuals before Update moves the
    // effects forward by dt.
    SyncEffectsV3(dt, shown);
    UpdateChartLook(_keyLightWorld, fade);
    _effects->Update(dt);
    if (_cursorFlash > 0.0f)
    {
        // The timer may end slightly below zero; FillBatches treats any value that is not positive
        // as no flash.
        _cursorFlash -= dt;
    }
    FillBatches(shown);
    // A reveal waits for its visual only within the frame of its event.
    _pendingReveal.clear();
}

// Fills the three batches from nothing each frame, so whatever is not emitted between Begin and
// End is gone from the picture. The table batch receives the ground marks first, then guides and
// rings, and last the pieces' tokens, highlights, status and connectors.
void BoardPresenter::FillBatches(BoardOverlays::Visuals shown)
{
    OverlayFrame frame = OverlayFrame::At(_blend, _time);
    if (_flattenView)
    {
        // The connectors shorten as the flattened picture rises: a rise of 0.25 leaves 0.75, a
        // full rise leaves 0.
        frame.ConnectorShrink = 1.0f - _screenRise;
    }
    _table->Begin();
    _fx->Begin();
    _top->Begin();

    _effects->EmitScorchMarks(*_table, _heightScale);
    if (_scenario->Deposits.has_value())
    {
        _overlays->EmitDepositMarks(*_table, *_scenario->Deposits);
    }
    _overlays->EmitRelay(
        *_table, _scenario.get(),
        PresentationMath::RelayCaptureFraction(_sim->RelayUncontestedTicks(), _scenario->RelayCaptureTicks),
        _sim->RelayContested(), _sim->Result() == MatchResult::PlayerWonRelay, _time);
    EmitObjectives();
    EmitPathPreview();
    EmitRallyGuides();
    _effects->EmitRings(*_table);
    _overlays->EmitImpostors(*_table, shown, frame);
    _overlays->EmitTokens(*_table, shown, frame);
    _overlays->EmitHighlights(*_table, shown, frame);
    _overlays->EmitStatus(*_table, shown, frame);
    _overlays->EmitConnectors(*_table, shown, frame);

    if (_flattenView)
    {
        Platform::Vector3 viewer = ViewerLocal();
        // The flattened path takes the relief lift out of the viewer's height beforehand, while
        // EmitSolids gets the lift as an argument of its own.
        viewer.y -= _reliefLift;
        _effects->EmitSolidsFlattened(*_fx, viewer, _screenRise, _towardVc);
    }
    else
    {
        _effects->EmitSolids(*_fx, _heightScale, _reliefLift, ViewerLocal());
    }
    EmitWreckEffects();

    if (_buildActive)
    {
        _overlays->EmitBuildPreview(*_top, _buildType, _buildCell, _buildValid);
    }
    // Runs from 0 at the start of the flash to 1 at its end: a quarter of the duration left gives
    // 0.75. A value of -1 stands for no flash.
    const float flashProgress =
        _cursorFlash > 0.0f ? 1.0f - PresentationMath::Clamp01(_cursorFlash / CursorFlashDuration) : -1.0f;
    // Over the flattened picture the lasso and cursor lie on the real table instead.
    if (!EmitTableTop(flashProgress))
    {
        _overlays->EmitLasso(*_top, _lasso, _lassoCount);
        if (_cursorVisible)
        {
            _overlays->EmitCursor(*_top, _cursorPoint, _cursorHeight, _cursorContact, flashProgress);
        }
    }

    _table->End();
    _fx->End();
    _top->End();
}

// Keeps two strengths: _fadeStrength squashes the miniatures, and _reliefFadeStrength lowers the
// ground and is 0 when the relief does not fade. In the flattened view both also scale with the
// rise, so 0.8 at half rise becomes 0.4.
void BoardPresenter::RefreshFadeStrength() noexcept
{
    const float strength = _fade.Strength(_blend) * (_flattenView ? _screenRise : 1.0f);
    _fadeStrength = strength;
    _reliefFadeStrength = _reliefFades ? strength : 0.0f;
}

// Merges two lists sorted by id, last frame's visuals and the simulation's entities, in one pass.
// With visuals 3, 5, 8 and entities 3, 8, 9, it keeps 3 and 8, releases 5 and acquires a visual
// for 9. The result is sorted again, which FindVisual depends on.
void BoardPresenter::UpdateEntities(float alpha, float dt, float spread)
{
    // A changed look setting is applied before the merge, so visuals acquired below are not made
    // with the former look.
    if (PresentationTuning::V3Look() != _lookV3 || PresentationTuning::VehicleBases() != _lookVehicleBases)
    {
        RebuildLooks();
    }
    _next.clear();
    _groundSettling = false;
    size_t index = 0;
    int32_t lastId = std::numeric_limits<int32_t>::min();
    const int32_t count = _sim->EntityCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const EntityView e = _sim->GetEntityByIndex(i);
        // An id that repeats or goes down would break the sorted order: it is skipped.
        if (e.Id <= lastId)
        {
            continue;
        }
        // Visuals with an id below the current entity's have no counterpart left in the
        // simulation, since both lists ascend.
        while (index < _active.size() && _active[index]->EntityId < e.Id)
        {
            ReleaseVisual(_active[index]);
            ++index;
        }
        EntityVisual* visual = nullptr;
        if (index < _active.size() && _active[index]->EntityId == e.Id)
        {
            EntityVisual* current = _active[index];
            ++index;
            if (current->Type == e.Type && current->Side == e.Side)
            {
                visual = current;
            }
            else
            {
                // Another look under the same id: a fresh visual, never a wreck.
                _pool->Release(current);
            }
        }
        if (visual == nullptr)
        {
            // The look for this type and side is ensured before the pool is asked for a visual of
            // it.
            EnsureLook(e.Type, e.Side);
            visual = _pool->Acquire(e.Id, e.Type, e.Side);
            ConfigureVisual(*visual);
            // Picks up the pop that Reveal could not start because its event came before the
            // visual existed.
            if (PendingReveal(e.Id))
            {
                visual->RevealTimer = RevealDuration;
            }
        }
        UpdateVisual(*visual, e, alpha, dt, spread);
        _next.push_back(visual);
        lastId = e.Id;
    }
    // Visuals left after the last entity have higher ids than any that remain, so they are gone as
    // well. With no entities at all, this releases the whole list.
    for (; index < _active.size(); ++index)
    {
        ReleaseVisual(_active[index]);
    }
    // Until this swap FindVisual still searches last frame's list, including visuals released
    // above, so code called from the loop must not look ids up through it. Swapping lets both
    // vectors keep their storage.
    std::swap(_active, _next);
    _next.clear();
    // Coming after the merge, this also advances wrecks that started in it.
    UpdateWrecks(dt, spread);
}

// Ends the active life of the visual: it passes either to the wrecks or to the pool, never to
// both, and the caller must not use it afterwards. Forgetting the id first keeps the selection and
// path from naming an entity that is gone.
void BoardPresenter::ReleaseVisual(EntityVisual* v)
{
    ForgetEntity(v->EntityId);
    // A destroyed miniature plays its wreck out of the pool when the wrecks take it.
    if (v->Destroyed && StartWreck(*v))
    {
        return;
    }
    _pool->Release(v);
}

void BoardPresenter::ConfigureVisual(EntityVisual& v) const noexcept
{
    // Both flags are assigned outright, true or false, so a visual reused from the pool keeps
    // nothing from its former entity.
    v.BodyMotion = _lookV3 && v.IsUnit && v.Look.Figure == nullptr &&
                   !PresentationTuning::KeepsBase(v.Type, _lookVehicleBases);
    v.Hover = v.Type == EntityType::Skimmer;
}

void BoardPresenter::UpdateProduction(float alpha)
{
    const int32_t count = _sim->ReservationCount();
    const float tick = static_cast<float>(_sim->Tick());
    for (int32_t i = 0; i < count; ++i)
    {
        const ReservationView r = _sim->GetReservationByIndex(i);
        // Only a reservation with a real time span passes. The last test also keeps the division
        // below away from zero.
        if (r.IsConstruction || r.State != ReservationState::Building || r.StartTick < 0 ||
            r.StartTick >= r.FinishTick)
        {
            continue;
        }
        EntityVisual* producer = FindVisual(r.ProducerId);
        if (producer != nullptr)
        {
            // Alpha moves the ring smoothly between ticks: from tick 100 to 140, tick 110 with
            // alpha 0.5 gives 10.5 / 40, or 0.2625. If one producer has several running
            // reservations, the last in the list sets the value.
            producer->ProductionFraction =
                PresentationMath::Clamp01((tick + alpha - static_cast<float>(r.StartTick)) /
                                          static_cast<float>(r.FinishTick - r.StartTick));
        }
    }
}

void BoardPresenter::UpdateRallyFlags(float dt, Platform::Vector3 keyLight)
{
    // Zeroed before the early return, so EmitRallyGuides draws nothing when this pass is skipped.
    _rallyShown = 0;
    const ISimulationViewV3* v3 = _simV3;
    // Rally points are a face of the larger rule sets; without a flag pool nothing is shown.
    if (v3 == nullptr || !_rallyOn)
    {
        return;
    }
    _rallyMaterial->SetVector(RenderSetup::KeyLightDirId, {keyLight.x, keyLight.y, keyLight.z, 0.0f});
    int32_t flag = 0;
    for (EntityVisual* v : _active)
    {
        v->RallyShown = false;
        if (v->IsUnit || v->Side != Side::Player)
        {
            continue;
        }
        LogicalPoint point;
        const bool has = v3->TryGetRallyPoint(v->EntityId, point);
        if (!v->RallyKnown)
        {
            // A rally point already set when the producer is first seen shows only while selected.
            v->RallyKnown = true;
            v->HasRally = has;
            v->RallyPoint = point;
        }
        else if (has != v->HasRally || (has && point != v->RallyPoint))
        {
            // A new, moved or removed rally point restarts the age. Setting one shows its flag for
            // RallyShowSeconds even when the producer is not selected; removing it ends the
            // display at once.
            v->HasRally = has;
            v->RallyPoint = point;
            v->RallyAge = 0.0f;
            v->RallyTimer = has ? RallyShowSeconds : 0.0f;
        }
        else
        {
            v->RallyTimer = std::max(0.0f, v->RallyTimer - dt);
        }
        // Flags are handed out in id order until the pool is used up: with 4 flags and 6 producers
        // that qualify, the 4 lowest ids get one.
        if (has && (v->Selected || v->RallyTimer > 0.0f) && flag < _rallyPooled)
        {
            PlaceRallyFlag(flag, *v);
            v->RallyShown = true;
            // The age grows after the flag is placed, so a flag appears with age 0. Hiding it
            // resets the age, and it starts afresh next time.
            v->RallyAge += dt;
            ++flag;
        }
        else
        {
            v->RallyAge = 0.0f;
        }
    }
    // Passes the number of flags in use, which is also the index of the first one to hide.
    HideRallyFlags(flag);
    _rallyShown = flag;
}

void BoardPresenter::EmitRallyGuides()
{
    // RallyShown can be left from an earlier frame when UpdateRallyFlags returned early; the zero
    // count keeps those old marks from being read.
    if (_rallyShown <= 0)
    {
        return;
    }
    for (const EntityVisual* v : _active)
    {
        if (v->RallyShown && v->Selected)
        {
            _overlays->EmitRallyGuide(*_table, v, v->RallyFlagX, v->RallyFlagZ);
        }
    }
}

Platform::Vector3 BoardPresenter::ViewerLocal() const noexcept
{
    const Platform::Camera* camera = Platform::Camera::Main();
    if (camera == nullptr)
    {
        // A seat in front of the board's near edge.
        return {_geo != nullptr ? _geo->WidthMeters() * 0.5f : 0.0f, 0.4f, -0.15f};
    }
    // Brought into the board's own space, so it can be compared with positions on the board even
    // when the board is moved or turned in the room.
    return Node().InverseTransformPoint(camera->Position());
}

bool BoardPresenter::PendingReveal(int32_t entityId) const noexcept
{
    return std::find(_pendingReveal.begin(), _pendingReveal.end(), entityId) != _pendingReveal.end();
}

void BoardPresenter::EmitPathPreview()
{
    // An id of 0 means no path is wanted. An id whose visual is missing or is not a unit draws
    // nothing, but the id itself is kept.
    if (_pathEntityId == 0)
    {
        return;
    }
    const EntityVisual* visual = FindVisual(_pathEntityId);
    if (visual == nullptr || !visual->IsUnit)
    {
        return;
    }
    const int32_t n = _sim->GetPathWaypoints(_pathEntityId, _pathBuffer);
    if (n > 0)
    {
        // The count is capped before it is passed on, so the overlay gets at most MaxPathPoints
        // whatever number the simulation reports.
        _overlays->EmitPath(*_table, visual, _pathBuffer, std::min(n, MaxPathPoints));
    }
}

// A binary search, correct only while _active is sorted by ascending id without repeats, as
// UpdateEntities leaves it. The pointer is borrowed: a later entity update may release the visual,
// so keep the id and look it up again. Wrecks are not found here.
EntityVisual* BoardPresenter::FindVisual(int32_t entityId) const noexcept
{
    const auto it = std::lower_bound(_active.begin(), _active.end(), entityId,
                                     [](const EntityVisual* v, int32_t id) { return v->EntityId < id; });
    return it != _active.end() && (*it)->EntityId == entityId ? *it : nullptr;
}

// --- Ground and fade ---------------------------------------------------------------------------

float BoardPresenter::FingerWeightAt(float x, float z, float strength) const noexcept
{
    // Written as a negated test so that NaN also gives 0, along with zero and negative strengths.
    if (!(strength > 0.0f))
    {
        return 0.0f;
    }
    const float dx = x - _fade.X();
    const float dz = z - _fade.Z();
    return PresentationMath::FingerFadeWeight(std::sqrt(dx * dx + dz * dz), FadeRadius) * strength;
}

// A factor for heights: 1 away from the finger and 1 - FingerSquash at full weight. With a squash
// of 0.6 and a weight of 0.5 it would be 0.7.
float BoardPresenter::MiniatureSquash(float x, float z) const noexcept
{
    return 1.0f - FingerSquash * MiniatureFadeWeight(x, z);
}

// The height before any finger fade; UnitBase adds the fade. A ground object answers first, then
// the board's geometry, and without either the height is 0.
float BoardPresenter::UnitGround(float x, float z) const
{
    if (_ground.has_value())
    {
        return _ground->Unit(x, z);
    }
    return _geo != nullptr ? _geo->SampleHeight(x, z) : 0.0f;
}

float BoardPresenter::FootprintGround(float x0, float z0, float x1, float z1) const
{
    if (_ground.has_value())
    {
        return _ground->Footprint(x0, z0, x1, z1);
    }
    if (_geo == nullptr)
    {
        return 0.0f;
    }
    // A structure stands on the highest of its corners and centre.
    float h = _geo->SampleHeight((x0 + x1) * 0.5f, (z0 + z1) * 0.5f);
    // Taking the highest sample keeps a structure on a slope from sinking into it at a sampled
    // corner; the low side stands clear instead.
    h = std::max({h, _geo->SampleHeight(x0, z0), _geo->SampleHeight(x1, z0), _geo->SampleHeight(x0, z1),
                  _geo->SampleHeight(x1, z1)});
    return h;
}

float BoardPresenter::FadedGround(float height, float x, float z) const noexcept
{
    // The ground knows how its own relief fades (a chart fades by its own rule).
    const float weight = _ground.has_value()
                             ? _ground->FadeWeight(x, z, _fade.X(), _fade.Z(), _reliefFadeStrength)
                             : FingerWeightAt(x, z, _reliefFadeStrength);
    return PresentationMath::FadeReliefHeight(height, _fadeFloor, weight);
}

float BoardPresenter::FadedFootprint(float height, float x0, float z0, float size) const noexcept
{
    if (!(_reliefFadeStrength > 0.0f))
    {
        return height;
    }
    // The point of the footprint nearest the finger: for a span from 0.20 to 0.30 a finger at 0.35
    // gives 0.30, and one at 0.24 gives 0.24. A large structure thus fades as soon as its edge is
    // within the radius, not only its centre.
    const float nx = std::clamp(_fade.X(), x0, x0 + size);
    const float nz = std::clamp(_fade.Z(), z0, z0 + size);
    const float dx = nx - _fade.X();
    const float dz = nz - _fade.Z();
    if (dx * dx + dz * dz >= FadeRadius * FadeRadius)
    {
        return height;
    }
    const float faded = _ground.has_value()
                            ? _ground->FadedFootprint(x0, z0, x0 + size, z0 + size, _fade.X(), _fade.Z(),
                                                      _reliefFadeStrength, _fadeFloor)
                            : FadedGround(height, nx, nz);
    // The fade may only lower a structure; a faded height above the original is ignored.
    return std::min(height, faded);
}

// The shared answer to where a unit stands at a point. GroundAt returns it to the effects too, so
// they rest on the same faded ground as the pieces.
float BoardPresenter::UnitBase(float x, float z) const
{
    return FadedGround(UnitGround(x, z), x, z);
}

// Uses _fadeStrength, not the relief's strength, so miniatures still duck under the finger when
// the ground itself does not fade.
float BoardPresenter::MiniatureFadeWeight(float x, float z) const noexcept
{
    return FingerWeightAt(x, z, _fadeStrength);
}

} // namespace Duskvane::Presentation

// The derrick objectives of the larger rule sets: one standing piece per derrick on the relief,
// tinted by its holder, with its own reduced-detail choice, blob shadow and capture ring.

#include "Presentation/BoardPresenter.h"

#include "Contracts/ISimulationObjectivesViewV3.h"
#include "Contracts/Ruleset.h"
#include "Platform/Math/Quaternion.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Presentation/Pieces/PieceLod.h"
#include "Presentation/Pieces/PieceSet.h"
#include "Presentation/PresentationMath.h"
#include "Presentation/RenderSetup.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Presentation
{

// Keeps a visual for each derrick objective in step with the scenario and the battle. SyncDerricks
// assigns entries and hides leftovers, then UpdateObjectives reads holder and progress, tints the
// pieces and places them. Detail choice, shadows and rings work on the first _derrickCount entries
// and stop early while _derricksOn is false; the shadows also rely on the heights UpdateObjectives
// stored. The entries share one loaded piece, and without it they have no node and show only their
// rings. A missing scenario, a missing objective list and empty slots count as having no derricks.
bool BoardPresenter::HasDerricks(const ScenarioDef* scenario) noexcept
{
    if (scenario == nullptr || !scenario->Objectives.has_value())
    {
        return false;
    }
    return std::any_of(scenario->Objectives->begin(), scenario->Objectives->end(),
                       [](const std::optional<ObjectiveDef>& o)
                       { return o.has_value() && o->Kind == ObjectiveKind::Derrick; });
}

// Prepares the derricks for a battle. Entries from earlier battles are reused in order, and each
// stores its objective's place in the scenario list: with the list other, derrick, empty, derrick,
// entries 0 and 1 get the indices 1 and 3.
void BoardPresenter::SyncDerricks()
{
    _derrickCount = 0;
    _derricksOn = _battleRules != nullptr && _battleRules->Derricks() && HasDerricks(_scenario.get()) &&
                  _relief != nullptr && _ground.has_value();
    if (_derricksOn)
    {
        // A failed load is remembered, so it is neither tried nor reported again.
        if (UsePieces && _derrickPiece == nullptr && !_derrickPieceTried)
        {
            _derrickPieceTried = true;
            _derrickPiece =
                PieceSet::CreateObjectivePiece(DerrickPieceId, _geo->ModelScale(), _materials.get(),
                                               _ownedMeshes, _pieceCatalogue.get(), _lookV3);
            if (_derrickPiece == nullptr)
            {
                Platform::Log::Warning(
                    "[Duskvane.Presentation] Resources/Pieces/derrick is unusable; Derricks show "
                    "only their ring");
            }
        }
        const std::vector<std::optional<ObjectiveDef>>& objectives = *_scenario->Objectives;
        for (size_t i = 0; i < objectives.size(); ++i)
        {
            if (!objectives[i].has_value() || objectives[i]->Kind != ObjectiveKind::Derrick)
            {
                continue;
            }
            // _derrickCount never passes the size of the list, so a new entry is appended exactly
            // at that position.
            DerrickVisual& d = _derrickCount < static_cast<int32_t>(_derricks.size())
                                   ? *_derricks[static_cast<size_t>(_derrickCount)]
                                   : NewDerrick(_derrickCount);
            d.Index = static_cast<int32_t>(i);
            // The piece has to be loaded by now, because its footprint decides which ground is
            // sampled.
            d.Anchor = DerrickAnchor(objectives[i]->Position);
            d.Base = d.Anchor.y;
            // No holder has the number -1, so the first update is sure to set a material on a
            // reused piece.
            d.Holder = -1;
            d.EventOwned = false;
            d.Owned = false;
            d.Progress = 0.0f;
            ++_derrickCount;
        }
        _derricksOn = _derrickCount > 0;
    }
    // Has to agree with the nodes switched on below, since UpdateObjectives changes their active
    // state only when its own answer differs from this flag.
    _derricksShown = true;
    // Entries left from an earlier battle stay hidden.
    for (size_t i = 0; i < _derricks.size(); ++i)
    {
        Platform::SceneNode* node = _derricks[i]->SceneTransform;
        const bool active = _derricksOn && static_cast<int32_t>(i) < _derrickCount;
        if (node != nullptr && node->ActiveSelf() != active)
        {
            node->SetActive(active);
        }
    }
    if (_derricksOn)
    {
        UpdateObjectives();
    }
}

// Adds an entry and, when the piece is loaded, its node. Entries are held by pointer, so
// references to earlier ones survive growth of the list. Without a piece the node, filter and
// renderer stay unset, which the other methods check for.
BoardPresenter::DerrickVisual& BoardPresenter::NewDerrick(int32_t n)
{
    _derricks.push_back(std::make_unique<DerrickVisual>());
    DerrickVisual& d = *_derricks.back();
    if (_derrickPiece == nullptr)
    {
        return d;
    }
    Platform::MeshRenderer* renderer = nullptr;
    Platform::SceneNode* node = RenderSetup::CreateMeshObject(
        std::string(DerrickNodeName), _relief, _derrickPiece->Mesh, _derrickPiece->Materials[0], renderer);
    RenderSetup::MarkGenerated(node);
    // The turn depends only on the entry's number, so pieces differ from one another but face the
    // same way each time they are made.
    const auto yaw = static_cast<float>(n * DerrickYawStep + DerrickYawStart);
    node->SetLocalRotation(Platform::Quaternion::AngleAxis(yaw, Platform::Vector3::Up()));
    d.SceneTransform = node;
    d.Filter = node->GetComponent<Platform::MeshFilter>();
    d.Renderer = renderer;
    RegisterProp(node);
    return d;
}

// Takes the height from the ground under the whole footprint, not from the centre point alone. At
// x 2.0, z 1.0 with half-width 0.25 the square runs from 1.75 to 2.25 and from 0.75 to 1.25.
// Without a piece, half a cell is the half-width.
Platform::Vector3 BoardPresenter::DerrickAnchor(LogicalPoint p) const
{
    const float x = _geo->MmToMeters(static_cast<float>(p.X));
    const float z = _geo->MmToMeters(static_cast<float>(p.Z));
    const float h = _derrickPiece != nullptr ? _derrickPiece->FootprintHalf : _geo->CellMeters() * 0.5f;
    return {x, FootprintGround(x - h, z - h, x + h, z + h), z};
}

// Brings holder, progress, tint, visibility and position up to date. Materials and active states
// are written only when they change, while shown pieces are placed again on each call.
void BoardPresenter::UpdateObjectives()
{
    if (!_derricksOn)
    {
        return;
    }
    // When the relief is pressed nearly flat the pieces and their shadows go; the rings do not
    // depend on this and stay.
    const bool shown = _heightScale > PropMinHeightScale;
    for (int32_t i = 0; i < _derrickCount; ++i)
    {
        DerrickVisual& d = *_derricks[static_cast<size_t>(i)];
        if (_simObjectives != nullptr && d.Index < _simObjectives->ObjectiveCount())
        {
            const ObjectiveView o = _simObjectives->GetObjective(d.Index);
            d.Owned = o.HasOwner;
            d.Owner = o.Owner;
            // Progress is a share of the capture time, so 30 of 120 ticks gives 0.25. The checks
            // give 0 when nothing is under way and avoid dividing by zero.
            d.Progress = o.ProgressTicks > 0 && o.CaptureTicks > 0
                             ? PresentationMath::Clamp01(static_cast<float>(o.ProgressTicks) /
                                                         static_cast<float>(o.CaptureTicks))
                             : 0.0f;
            d.Capturing = o.CapturingSide;
        }
        else
        {
            // Without the objectives face the capture events tell who holds it.
            d.Progress = 0.0f;
            d.Owned = d.EventOwned;
            d.Owner = d.EventOwner;
        }
        const int32_t holder = ObjectivePiece::HolderOf(d.Owned, d.Owner);
        if (d.SceneTransform == nullptr)
        {
            // A derrick without a node still records its holder, but there is no renderer to tint
            // and perhaps no piece to take a material from.
            d.Holder = holder;
            continue;
        }
        if (holder != d.Holder)
        {
            d.Renderer->SetSharedMaterial(_derrickPiece->Materials[static_cast<size_t>(holder)]);
            d.Holder = holder;
        }
        if (shown != _derricksShown)
        {
            d.SceneTransform->SetActive(shown);
        }
        if (shown)
        {
            PlaceProp(d.SceneTransform, d.Anchor.x, d.Anchor.y, d.Anchor.z);
            // Read back after placing, so the shadow follows the height the node was really given,
            // which may differ from the anchor.
            d.Base = d.SceneTransform->LocalPosition().y;
        }
    }
    // Set only after the loop, because each entry compares against the old value; setting it
    // inside would switch just the first piece.
    _derricksShown = shown;
}

// In a dive each derrick chooses by its own distance from the eye, with its present choice passed
// in; otherwise they all follow _screenLod1. With reduced detail off or no such mesh, the answer
// is the full mesh, so a piece returns to it by itself.
void BoardPresenter::UpdateObjectiveLods(bool lods, bool dive, Platform::Vector3 eye, float perLogical)
{
    if (!_derricksOn || _derrickPiece == nullptr || _derrickCount == 0)
    {
        return;
    }
    for (int32_t i = 0; i < _derrickCount; ++i)
    {
        DerrickVisual& d = *_derricks[static_cast<size_t>(i)];
        if (d.Filter == nullptr)
        {
            continue;
        }
        bool want = false;
        if (lods && _derrickPiece->Lod1 != nullptr)
        {
            if (dive)
            {
                const float dx = d.Anchor.x - eye.x;
                // The anchor's height is measured on the relief, so the lift is added before
                // comparing with the eye. Differences of 0.3, 0 and 0.4 make a distance of 0.5,
                // and with perLogical 10 the value passed on is 5.
                const float dy = _reliefLift + d.Anchor.y - eye.y;
                const float dz = d.Anchor.z - eye.z;
                want = PieceLod::DiveNext(d.Lod1, std::sqrt(dx * dx + dy * dy + dz * dz) * perLogical);
            }
            else
            {
                want = _screenLod1;
            }
        }
        if (want != d.Lod1)
        {
            d.Filter->SetSharedMesh(want ? _derrickPiece->Lod1 : _derrickPiece->Mesh);
            d.Lod1 = want;
        }
    }
}

// Adds one dark quad per drawn derrick, with each corner worked out separately through
// ShadowCorner from the base height.
void BoardPresenter::AddObjectiveShadows()
{
    if (!_derricksOn || !_derricksShown || _derrickPiece == nullptr || _derrickCount == 0)
    {
        return;
    }
    // Turns model millimetres into metres on the board: at a model scale of 2, a length of 5
    // becomes 0.01.
    const float mm = _geo->ModelScale() * 0.001f;
    const float a = _derrickPiece->FootprintHalf * StructureShadowReach;
    const float lift = ShadowLiftMm * mm;
    const float span = ShadowCornerSpanMm * mm;
    for (int32_t i = 0; i < _derrickCount; ++i)
    {
        const DerrickVisual& d = *_derricks[static_cast<size_t>(i)];
        // A derrick that shows only its ring, or whose renderer is switched off, casts no shadow.
        if (d.Renderer == nullptr || d.Renderer->ForcedOff())
        {
            continue;
        }
        const float x = d.Anchor.x;
        const float z = d.Anchor.z;
        // The corners go round the square in order; swapping two neighbours would cross the quad
        // over itself.
        _shadows->Add(
            ShadowCorner(x - a, z - a, d.Base, lift, span), ShadowCorner(x + a, z - a, d.Base, lift, span),
            ShadowCorner(x + a, z + a, d.Base, lift, span), ShadowCorner(x - a, z + a, d.Base, lift, span),
            StructureShadowStrength, {x, d.Base + lift, z});
    }
}

// Draws the rings from the scenario's position and radius, with the holder and progress last
// stored by UpdateObjectives, so that has to run first for the rings to be current.
void BoardPresenter::EmitObjectives()
{
    if (!_derricksOn || _derrickCount == 0 || !_scenario->Objectives.has_value())
    {
        return;
    }
    const std::vector<std::optional<ObjectiveDef>>& objectives = *_scenario->Objectives;
    for (int32_t i = 0; i < _derrickCount; ++i)
    {
        const DerrickVisual& d = *_derricks[static_cast<size_t>(i)];
        // The index was stored by SyncDerricks, so it is checked against the list as it stands now
        // before being used.
        if (d.Index < 0 || d.Index >= static_cast<int32_t>(objectives.size()) ||
            !objectives[static_cast<size_t>(d.Index)].has_value())
        {
            continue;
        }
        const ObjectiveDef& o = *objectives[static_cast<size_t>(d.Index)];
        _overlays->EmitObjective(*_table, o.Position, o.RadiusMm, d.Owned, d.Owner, d.Progress, d.Capturing);
    }
}

// Gives the shared piece its new look and tints the pieces again at once. Leftover entries lose
// their holder too, so they cannot keep a material of the old look when reused.
void BoardPresenter::RelookDerricks()
{
    if (_derrickPiece == nullptr)
    {
        return;
    }
    PieceSet::SetObjectiveLook(_derrickPiece.get(), _lookV3);
    // The holder tints come back with the new look's materials.
    for (const std::unique_ptr<DerrickVisual>& d : _derricks)
    {
        d->Holder = -1;
    }
    UpdateObjectives();
}

// Counts entries that have a node, including hidden ones from earlier battles, so it can exceed
// _derrickCount.
int32_t BoardPresenter::DerrickObjectCount() const noexcept
{
    return static_cast<int32_t>(std::count_if(_derricks.begin(), _derricks.end(),
                                              [](const std::unique_ptr<DerrickVisual>& d)
                                              { return d->SceneTransform != nullptr; }));
}

// Hidden leftovers lie beyond _derrickCount and give null, as does a negative index.
const BoardPresenter::DerrickVisual* BoardPresenter::Derrick(int32_t index) const noexcept
{
    return index >= 0 && index < _derrickCount ? _derricks[static_cast<size_t>(index)].get() : nullptr;
}

// Uses a renamed copy of the full mesh as the reduced one, so a swap shows in the pointer and the
// name though the shape is the same. The piece holds only a raw pointer; _ownedMeshes keeps the
// copy alive.
void BoardPresenter::GiveDerrickLod1ForTests()
{
    if (_derrickPiece == nullptr || _derrickPiece->Mesh == nullptr)
    {
        return;
    }
    auto copy = std::make_unique<Platform::Mesh>(*_derrickPiece->Mesh);
    copy->SetName(_derrickPiece->Mesh->Name() + ".LOD1");
    _derrickPiece->Lod1 = copy.get();
    _ownedMeshes.push_back(std::move(copy));
}

} // namespace Duskvane::Presentation

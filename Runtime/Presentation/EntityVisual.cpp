/*
 * Turns one pooled scene node into the picture of whichever entity it is bound to. Bind settles
 * the look, spawning a rigged figure or falling back to its token, then BindLook clears the
 * previous entity's state and BindParts sets up turret and figure. Binding leaves the renderers
 * off; ApplyScale turns them on once the spread is large enough. The visibility flags mirror what
 * was last sent to the renderers, so they must change together with them.
 */
#include "Presentation/EntityVisual.h"

#include "Contracts/Balance.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/SkinnedMeshRenderer.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Presentation/Pieces/WrightActivity.h"
#include "Presentation/RenderSetup.h"

namespace Duskvane::Presentation
{

const std::vector<Platform::Material*> EntityVisual::NoFallbackMaterials;

// Without a parent the node goes into the active scene. With no active scene either, the scene
// pointers stay null and the visual is headless, although PooledAsUnit is still set and decides
// its free stack.
EntityVisual::EntityVisual(bool pooledAsUnit, Platform::SceneNode* parent, Platform::Material* material)
    : PooledAsUnit(pooledAsUnit)
{
    Platform::Scene* scene = parent != nullptr ? &parent->GetScene() : Platform::Scene::Active();
    if (scene == nullptr)
    {
        return;
    }
    SceneObject = RenderSetup::MarkGenerated(scene->CreateNode(pooledAsUnit ? "Mini.Unit" : "Mini.Structure", parent));
    SceneTransform = SceneObject;
    Filter = SceneObject->AddComponent<Platform::MeshFilter>();
    Renderer = SceneObject->AddComponent<Platform::MeshRenderer>();
    Renderer->SetSharedMaterial(material);
    RenderSetup::ConfigureRenderer(*Renderer, false);
    SceneObject->SetActive(false);
}

// Creates no scene node, so Bind on this visual updates the data only and later scene operations
// return early or find null pointers.
EntityVisual::EntityVisual(int32_t entityId, EntityType type, Duskvane::Side side)
    : PooledAsUnit(Balance::IsUnit(type)), EntityId(entityId), Type(type), Side(side), IsUnit(Balance::IsUnit(type)),
      HealthFraction(1.0f)
{
}

void EntityVisual::Bind(int32_t entityId, EntityType type, Duskvane::Side side, Platform::Mesh* mesh,
                        const std::vector<Platform::Material*>& materials)
{
    Bind(entityId, type, side, MiniatureLook(mesh, materials, materials));
}

void EntityVisual::Bind(int32_t entityId, EntityType type, Duskvane::Side side, const MiniatureLook& look)
{
    // A headless visual skips the spawn and keeps the figure look as data. When the spawn fails,
    // the token is bound in its place, so the entity stays visible if the token has materials.
    if (look.Figure != nullptr && SceneObject != nullptr && !EnsureFigure(*look.Figure))
    {
        const MiniatureLook& token = look.Figure->Token;
        if (token.Normal.empty())
        {
            BindLook(entityId, type, side, MiniatureLook(nullptr, NoFallbackMaterials, NoFallbackMaterials));
        }
        else
        {
            BindLook(entityId, type, side, token);
        }
        return;
    }
    BindLook(entityId, type, side, look);
}

// A visual spawns its figure at most once and reuses it for later binds. SpawnFailed lives in the
// look, which visuals share, so one failure stops further attempts by every visual using that
// look.
bool EntityVisual::EnsureFigure(Presentation::FigureLook& figure)
{
    if (Figure != nullptr)
    {
        return true;
    }
    if (figure.SpawnFailed)
    {
        return false;
    }
    Figure = RiggedFigure::Spawn(figure.Id, SceneTransform, figure.ModelScale, figure.Rust);
    if (Figure == nullptr)
    {
        figure.SpawnFailed = true;
        return false;
    }
    // The spawn brings its own child nodes, so the whole tree is marked and not just the root.
    MarkTree(&Figure->Node());
    return true;
}

// Position, facing, health and build progress are not reset here; they keep the last entity's
// values until the caller writes them.
void EntityVisual::BindLook(int32_t entityId, EntityType type, Duskvane::Side side, const MiniatureLook& look)
{
    EntityId = entityId;
    Type = type;
    Side = side;
    IsUnit = Balance::IsUnit(type);
    ProductionFraction = -1.0f;
    Flashing = false;
    Selected = false;
    Candidate = false;
    GroundValid = false;
    FlashTimer = 0.0f;
    RevealTimer = 0.0f;
    FingerWeight = 0.0f;
    Pop = 1.0f;
    Squash = 1.0f;
    ScaleSquash = 1.0f;

    Look = look;
    Rig = look.Rig;
    FigureLook = look.Figure;

    WreckTiltDeg = 0.0f;
    WreckStartHeight = 1.0f;
    WreckTime = 0.0f;
    WreckStage = 0;
    WreckRotation = Platform::Quaternion::Identity();
    Destroyed = false;
    Wrecked = false;
    FigureState = Presentation::FigureState::Idle;
    BodyMotion = false;
    Hover = false;
    Motion = UnitMotionState{};
    AimTargetId = 0;
    AimHoldTimer = 0.0f;
    RallyKnown = false;
    HasRally = false;
    RallyPoint = LogicalPoint{};
    RallyTimer = 0.0f;
    RallyAge = 0.0f;
    RallyShown = false;

    if (IsHeadless())
    {
        return;
    }
    // The build cut lives in the renderers' property blocks, which outlast a material change. They
    // are cleared here, or the next entity would inherit the cut. HasBuildCut saves the calls when
    // there is nothing to clear.
    if (HasBuildCut)
    {
        Renderer->ClearPropertyBlock();
        if (Turret != nullptr && Turret->TurretRenderer() != nullptr)
        {
            Turret->TurretRenderer()->ClearPropertyBlock();
        }
        HasBuildCut = false;
    }
    Filter->SetSharedMesh(look.Mesh);
    // Must agree with the near mesh just set, because SetLod1 returns early on this flag.
    Lod1Shown = false;
    _hasMesh = look.Mesh != nullptr;
    Renderer->SetSharedMaterials(look.Normal);
    // Switched off together with RendererVisible, so that the first ApplyScale above the threshold
    // sees a change and enables it.
    Renderer->SetEnabled(false);
    RendererVisible = false;
    BindParts(look);
}

// Turret and figure are kept between binds and only hidden when a look has no use for them. Both
// start with their renderers off, matching _partsShown.
void EntityVisual::BindParts(const MiniatureLook& look)
{
    _partsShown = false;
    if (look.Rig != nullptr && look.Rig->Part != nullptr)
    {
        if (Turret == nullptr)
        {
            Turret = TurretRig::CreatePooled(SceneTransform);
        }
        // The pivot is multiplied by the same scale as the part so that the two stay aligned: a
        // pivot height of 0.4 at scale 0.5 is passed as 0.2.
        Turret->Bind(look.Rig->Part, look.Rig->PivotModel * look.Rig->ModelScale, look.Rig->ModelScale, {});
        if (Platform::MeshRenderer* turret = Turret->TurretRenderer(); turret != nullptr)
        {
            turret->SetSharedMaterial(look.Normal.empty() ? nullptr : look.Normal.front());
            turret->SetEnabled(false);
        }
        TurretActive = true;
    }
    else
    {
        if (Turret != nullptr)
        {
            Turret->Unbind();
        }
        TurretActive = false;
    }

    FigureActive = false;
    if (look.Figure != nullptr && Figure != nullptr)
    {
        Platform::SceneNode& node = Figure->Node();
        node.SetActive(true);
        node.SetLocalPose({0.0f, look.Figure->LiftMeters, 0.0f}, Platform::Quaternion::Identity());
        node.SetLocalScale(Platform::Vector3::One() * look.Figure->ModelScale);
        Figure->ApplyMaterial(look.Figure->Normal);
        Figure->Play(WrightActivity::ClipName(Presentation::FigureState::Idle), 0.0f, 1.0f);
        SetFigureRendererEnabled(false);
        FigureActive = true;
    }
    else if (look.Figure == nullptr && Figure != nullptr)
    {
        Figure->Node().SetActive(false);
    }
}

void EntityVisual::MarkTree(Platform::SceneNode* root)
{
    if (root == nullptr)
    {
        return;
    }
    RenderSetup::MarkGenerated(root);
    for (int32_t i = 0; i < root->ChildCount(); ++i)
    {
        MarkTree(root->GetChild(i));
    }
}

// A null argument leaves that group of materials unchanged. The turret has one material and takes
// the first of the set; an empty set leaves it as it was.
void EntityVisual::UseMaterials(const std::vector<Platform::Material*>* set, Platform::Material* figureMaterial)
{
    if (set != nullptr && Renderer != nullptr)
    {
        Renderer->SetSharedMaterials(*set);
        if (TurretActive && !set->empty() && Turret != nullptr && Turret->TurretRenderer() != nullptr)
        {
            Turret->TurretRenderer()->SetSharedMaterial(set->front());
        }
    }
    if (FigureActive && figureMaterial != nullptr && Figure != nullptr)
    {
        Figure->ApplyMaterial(figureMaterial);
    }
}

bool EntityVisual::SetLod1(bool lod1)
{
    if (IsHeadless())
    {
        return false;
    }
    bool shown = false;
    if (lod1)
    {
        const bool available = Look.Lod1 != nullptr;
        // Covers both cases without work: the far mesh is already shown, or the look has none and
        // the near mesh is shown.
        if (available == Lod1Shown)
        {
            return available;
        }
        Filter->SetSharedMesh(available ? Look.Lod1 : Look.Mesh);
        shown = available;
    }
    else
    {
        if (!Lod1Shown)
        {
            return false;
        }
        Filter->SetSharedMesh(Look.Mesh);
        shown = false;
    }
    if (TurretActive && Rig != nullptr && Turret != nullptr)
    {
        // A turret part without a far mesh keeps its near mesh while the body shows the far one.
        Turret->SetPartMesh(shown && Rig->PartLod1 != nullptr ? Rig->PartLod1 : Rig->Part);
    }
    Lod1Shown = shown;
    return shown;
}

void EntityVisual::PrewarmTurret()
{
    if (!IsHeadless() && Turret == nullptr)
    {
        Turret = TurretRig::CreatePooled(SceneTransform);
    }
}

// Returns true also when the figure already existed. FigureActive stays false; BindParts activates
// the node when a look with a figure is bound.
bool EntityVisual::PrewarmFigure(Presentation::FigureLook* figure)
{
    if (IsHeadless() || figure == nullptr)
    {
        return false;
    }
    if (Figure != nullptr)
    {
        return true;
    }
    // The figure is spawned under an active node, as in Acquire, and the node's earlier state is
    // restored afterwards.
    const bool wasActive = SceneObject->ActiveSelf();
    if (!wasActive)
    {
        SceneObject->SetActive(true);
    }
    if (EnsureFigure(*figure))
    {
        Figure->ApplyMaterial(figure->Normal);
        SetFigureRendererEnabled(false);
        Figure->Node().SetActive(false);
    }
    if (!wasActive)
    {
        SceneObject->SetActive(false);
    }
    return Figure != nullptr;
}

void EntityVisual::HideTurret()
{
    if (Turret != nullptr)
    {
        Turret->Unbind();
    }
    TurretActive = false;
}

void EntityVisual::ResetParts()
{
    if (Turret != nullptr)
    {
        Turret->ResetPose();
    }
}

void EntityVisual::SetFigureRendererEnabled(bool enabled)
{
    if (Figure != nullptr && Figure->Renderer() != nullptr)
    {
        Figure->Renderer()->SetEnabled(enabled);
    }
}

// Renderers are touched only when visibility changes, so calling this each frame is cheap. With
// Pop 0.5, a spread of 0.003 gives 0.0015, which is under the threshold and hides everything; with
// Pop 1 it gives 0.003 and shows.
void EntityVisual::ApplyScale(float spread)
{
    if (IsHeadless())
    {
        return;
    }
    const float s = Pop * spread;
    const bool shown = s > MinVisibleSpread;
    const bool visible = shown && _hasMesh;
    if (visible != RendererVisible)
    {
        Renderer->SetEnabled(visible);
        RendererVisible = visible;
    }
    const bool figureHasRenderer = FigureActive && Figure != nullptr && Figure->Renderer() != nullptr;
    if (TurretActive)
    {
        // One flag covers turret and figure, so both must be switched before it is updated.
        if (shown != _partsShown)
        {
            if (Turret != nullptr && Turret->TurretRenderer() != nullptr)
            {
                Turret->TurretRenderer()->SetEnabled(shown);
            }
            if (figureHasRenderer)
            {
                SetFigureRendererEnabled(shown);
            }
            _partsShown = shown;
        }
    }
    else if (FigureActive && shown != _partsShown)
    {
        if (figureHasRenderer)
        {
            SetFigureRendererEnabled(shown);
        }
        _partsShown = shown;
    }
    if (visible || (shown && (TurretActive || FigureActive)))
    {
        // The spread scales only the footprint; height follows Pop and ScaleSquash. Pop 1, spread
        // 0.5 and ScaleSquash 0.2 give (0.5, 0.2, 0.5). A hidden visual keeps its last scale.
        SceneTransform->SetLocalScale({s, Pop * ScaleSquash, s});
    }
}

} // namespace Duskvane::Presentation

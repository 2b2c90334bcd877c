#pragma once
// The pooled scene record of one live entity the board shows: a node with a mesh holder and a
// renderer, plus the per-entity presentation state the presenter updates every frame
// (interpolated position, ground, facing, health, build progress, selection, timers, finger-fade
// squash, the turret and rigged figure it drives, wreck and rally-flag state). A visual can also
// be headless: the data without a scene object (every scene operation then does nothing).

#include "Contracts/Enums.h"
#include "Contracts/LogicalPoint.h"
#include "Platform/Math/Quaternion.h"
#include "Presentation/FigureLook.h"
#include "Presentation/MiniatureLook.h"
#include "Presentation/Pieces/RiggedFigure.h"
#include "Presentation/Pieces/TurretRig.h"
#include "Presentation/Pieces/UnitMotionState.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Duskvane::Platform
{
class Material;
class Mesh;
class MeshFilter;
class MeshRenderer;
class SceneNode;
} // namespace Duskvane::Platform

namespace Duskvane::Presentation
{

class EntityVisual
{
public:
    // Below this displayed spread the visual's renderers are off.
    static constexpr float MinVisibleSpread = 0.002f;
    static const std::vector<Platform::Material*> NoFallbackMaterials;

    // A named, generated, inactive "Mini.Unit" or "Mini.Structure" under parent whose renderer
    // starts with material.
    EntityVisual(bool pooledAsUnit, Platform::SceneNode* parent, Platform::Material* material);
    // A headless visual bound to the entity.
    EntityVisual(int32_t entityId, EntityType type, Side side);
    EntityVisual(const EntityVisual&) = delete;
    EntityVisual& operator=(const EntityVisual&) = delete;

    // --- Scene ------------------------------------------------------------------------------------
    Platform::SceneNode* SceneObject = nullptr;
    Platform::SceneNode* SceneTransform = nullptr;
    Platform::MeshFilter* Filter = nullptr;
    Platform::MeshRenderer* Renderer = nullptr;
    bool PooledAsUnit = false;

    // --- The bound entity -------------------------------------------------------------------------
    int32_t EntityId = 0;
    EntityType Type = EntityType::Skimmer;
    Duskvane::Side Side = Duskvane::Side::Player;
    bool IsUnit = false;
    bool Flashing = false;
    bool RendererVisible = false;

    // --- Placement (presenter-local metres) -------------------------------------------------------
    float X = 0.0f;
    float Z = 0.0f;
    float BaseHeight = 0.0f;
    float Ground = 0.0f;
    bool GroundValid = false;
    float GroundX0 = 0.0f;
    float GroundZ0 = 0.0f;
    float GroundSize = 0.0f;
    float FacingRadians = 0.0f;

    // --- Status -----------------------------------------------------------------------------------
    float HealthFraction = 0.0f;
    bool UnderConstruction = false;
    float BuildFraction = 0.0f;
    float ProductionFraction = -1.0f;
    int32_t FootprintCells = 0;
    float FootprintX0 = 0.0f;
    float FootprintZ0 = 0.0f;
    float FootprintSize = 0.0f;
    bool Selected = false;
    bool Candidate = false;
    float FlashTimer = 0.0f;
    float RevealTimer = 0.0f;
    float FingerWeight = 0.0f;
    float Pop = 1.0f;
    float Squash = 1.0f;
    float ScaleSquash = 1.0f;
    bool HasBuildCut = false;

    // --- Parts ------------------------------------------------------------------------------------
    std::unique_ptr<TurretRig> Turret;
    bool TurretActive = false;
    std::shared_ptr<const PieceRig> Rig;
    RiggedFigure* Figure = nullptr;
    bool FigureActive = false;
    std::shared_ptr<Presentation::FigureLook> FigureLook;
    Presentation::FigureState FigureState = Presentation::FigureState::Idle;
    MiniatureLook Look;
    bool BodyMotion = false;
    bool Hover = false;
    UnitMotionState Motion;
    int32_t AimTargetId = 0;
    float AimHoldTimer = 0.0f;

    // --- Wreck ------------------------------------------------------------------------------------
    bool Destroyed = false;
    bool Wrecked = false;
    float WreckTime = 0.0f;
    int32_t WreckStage = 0;
    float WreckBase = 0.0f;
    float WreckTiltDeg = 0.0f;
    float WreckStartHeight = 1.0f;
    Platform::Quaternion WreckRotation = Platform::Quaternion::Identity();

    // --- Far mesh and rally flag --------------------------------------------------------------
    bool Lod1Shown = false;
    bool RallyKnown = false;
    bool HasRally = false;
    LogicalPoint RallyPoint;
    float RallyTimer = 0.0f;
    float RallyAge = 0.0f;
    bool RallyShown = false;
    float RallyFlagX = 0.0f;
    float RallyFlagZ = 0.0f;

    // --- Operations -------------------------------------------------------------------------------
    bool IsHeadless() const noexcept { return SceneObject == nullptr; }
    void Bind(int32_t entityId, EntityType type, Duskvane::Side side, Platform::Mesh* mesh,
              const std::vector<Platform::Material*>& materials);
    // Binds a look, spawning its rigged figure when it has one; a figure that cannot be spawned
    // falls back to its token look (or an empty look when the token has no materials).
    void Bind(int32_t entityId, EntityType type, Duskvane::Side side, const MiniatureLook& look);
    bool EnsureFigure(Presentation::FigureLook& figure);
    // Resets the per-entity state and installs the look.
    void BindLook(int32_t entityId, EntityType type, Duskvane::Side side, const MiniatureLook& look);
    void BindParts(const MiniatureLook& look);
    // Marks the node and every node below it as generated.
    static void MarkTree(Platform::SceneNode* root);
    // Switches between the normal, flash and burnt looks.
    void UseMaterials(const std::vector<Platform::Material*>* set, Platform::Material* figureMaterial);
    // Shows the far mesh when asked and the look has one; answers whether it is now shown.
    bool SetLod1(bool lod1);
    void PrewarmTurret();
    bool PrewarmFigure(Presentation::FigureLook* figure);
    void HideTurret();
    void ResetParts();
    // The view's miniature spread: renderers on only above MinVisibleSpread.
    void ApplyScale(float spread);

    bool HasMesh() const noexcept { return _hasMesh; }
    bool PartsShown() const noexcept { return _partsShown; }

private:
    void SetRendererEnabled(Platform::MeshRenderer* renderer, bool enabled);
    void SetFigureRendererEnabled(bool enabled);

    bool _hasMesh = false;
    bool _partsShown = false;
};

} // namespace Duskvane::Presentation

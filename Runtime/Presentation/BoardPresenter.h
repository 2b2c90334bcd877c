#pragma once
// The running battle drawn on the table: a scene component on the board's world node that
// builds, under its own node, the relief with the miniatures, the pooled visual of every live
// entity with its look per type and side, and three overlay batches refilled every frame. Each
// frame it merges the battle's id-ordered entities into the id-sorted active visuals (reusing a
// visual of the same id, type and side), interpolates units between ticks, sinks the board under
// the fingertip and redraws the overlays. The setters take what the player's hands are doing.
//
// Split by concern: BoardPresenter.cpp (construction, lifecycle, scene hierarchy, looks),
// BoardPresenter.Frame.cpp (the frame, ground and fade), BoardPresenter.Shadows.cpp (the blob
// shadows), BoardPresenter.Visual.cpp (the per-entity update), BoardPresenter.Inputs.cpp (the
// interaction inputs), BoardPresenter.Props.cpp (the relay and deposit props),
// BoardPresenter.Looks.cpp (the looks per type and side, the figures made ahead), BoardPresenter.Chart.cpp
// (the chart look of the smaller product).

#include "Contracts/EntityView.h"
#include "Contracts/Enums.h"
#include "Contracts/GridCell.h"
#include "Contracts/ISimulationView.h"
#include "Contracts/LogicalPoint.h"
#include "Contracts/ScenarioDef.h"
#include "Contracts/SimEvent.h"
#include "Platform/Math/Color.h"
#include "Platform/Math/Vector2.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Math/Vector4.h"
#include "Platform/Render/PropertyBlock.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Scene/Component.h"
#include "Platform/Scene/SceneRef.h"
#include "Presentation/BlobShadowBatch.h"
#include "Presentation/BoardGeometry.h"
#include "Presentation/BoardOverlays.h"
#include "Presentation/Effects/FxCatalog.h"
#include "Presentation/EffectsSystem.h"
#include "Presentation/EntityVisualPool.h"
#include "Presentation/FingerFade.h"
#include "Presentation/MiniatureFactory.h"
#include "Presentation/MiniatureLook.h"
#include "Presentation/OverlayBatch.h"
#include "Presentation/OverlayColors.h"
#include "Presentation/Pieces/ObjectivePiece.h"
#include "Presentation/Pieces/PieceDims.h"
#include "Presentation/Pieces/PieceParts.h"
#include "Presentation/Pieces/WreckAnchor.h"
#include "Presentation/PresentationMaterials.h"
#include "Presentation/View/BoardGround.h"
#include "Presentation/View/ViewClipMaterials.h"
#include "View/ViewCullState.h"
#include "View/ViewFrame.h"
#include "View/ViewMat4.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Duskvane
{
class ISimulationObjectivesViewV3;
class ISimulationViewV3;
class Ruleset;
} // namespace Duskvane

namespace Duskvane::Platform
{
class Material;
class Mesh;
class MeshFilter;
class MeshRenderer;
class Renderer;
class SceneNode;
class SkinnedMeshRenderer;
struct Matrix4x4;
} // namespace Duskvane::Platform

namespace Duskvane::Presentation
{

class BoardPresenter;
class FxRenderer;

class TerrainView;
class TerrainCurtain;
class TerrainField;

class ChartGround;
class ChartSet;

class BoardPresenter final : public Platform::Component,
                             public EffectsSystem::IGroundProbe,
                             public EffectsSystem::IAnchors
{
public:
    // --- Constants ------------------------------------------------------------------------------
    static constexpr int32_t MaxLassoPoints = 512;
    static constexpr int32_t MaxPathPoints = 256;
    static constexpr int32_t LookCount = 26;
    static constexpr float MaxFrameDelta = 0.1f;
    static constexpr float FlashDuration = 0.12f;
    static constexpr float RevealDuration = 0.3f;
    static constexpr float CursorFlashDuration = 0.22f;
    static constexpr float FadeRadius = 0.06f;
    static constexpr float FingerSquash = 0.78f;
    static constexpr float ConstructionFloor = 0.15f;
    static constexpr float GroundEaseSeconds = 0.1f;
    static constexpr float DefaultCursorHeight = 0.06f;
    static constexpr float PropMinHeightScale = 0.05f;
    static constexpr std::string_view MiniaturesName = "Miniatures";
    static constexpr float UnitShadowStrength = 0.55f;
    static constexpr float HoverShadowStrength = 0.38f;
    static constexpr float StructureShadowStrength = 0.6f;
    static constexpr float ShadowAlong = 1.3f;
    static constexpr float ShadowAcross = 1.45f;
    static constexpr float ShadowPadMm = 1.5f;
    static constexpr float StructureShadowReach = 1.08f;
    static constexpr float ShadowLiftMm = 0.4f;
    static constexpr float ShadowCornerSpanMm = 4.0f;

    static constexpr std::string_view TerrainName = "Terrain";
    // Loaded pieces, props and rigged figures are tried at all; false keeps every look procedural.
    static inline bool UsePieces = true;

    BoardPresenter();
    ~BoardPresenter() override;

    // --- Lifecycle ------------------------------------------------------------------------------
    // Validates before anything changes, tears the old board down and builds the whole board for
    // the battle at metersPerLogicalMeter (0.025 in the screen-flatten view).
    void Initialize(const ISimulationView* sim, float metersPerLogicalMeter);
    // Keeps the built board for a battle on the same layout and terrain kind, else Initialize.
    void Rebind(const ISimulationView* sim);
    void SetViewBlend(float a);
    // Releases everything, destroying the scene objects and the material set.
    void Release();

    // --- Lifecycle, props and the bound battle (BoardPresenter.cpp, BoardPresenter.Props.cpp,
    // BoardPresenter.Looks.cpp) ------------------------------------------------------------------
    static constexpr std::string_view RelayPropId = "relay";
    static constexpr std::string_view DepositPropId = "deposit";
    // Half the relay plinth's side and the deposit plate's top, in model millimetres.
    static constexpr float RelayBaseHalfMm = 6.5f;
    static constexpr float DepositPlateTopMm = 0.6f;
    // Degrees of yaw between one deposit prop and the next, and of the first.
    static constexpr int32_t DepositYawStep = 83;
    static constexpr int32_t DepositYawStart = 37;
    // Share of a prop's height that sinks away under the finger.
    static constexpr float PropFingerSink = 0.85f;
    // Shader overrides set in the editor, handed to the material set when it is made (at the first
    // Initialize, or the first after a release); none looks the shaders up by name.
    PresentationMaterials::ShaderPtr ReliefShader;
    PresentationMaterials::ShaderPtr OverlayShader;

    // The same as Release.
    void Shutdown();
    // Releases everything but leaves the scene objects where they are (edit-time use); the next
    // Initialize removes what was left.
    void ReleaseInEditor();

    // Every renderer under the prop, inactive ones too, becomes a moving, non-clippable cull target.
    void RegisterProp(Platform::SceneNode* prop);
    // The base of a deposit prop on the layered terrain: the centre of the deposit's 2 x 2 cells at
    // the highest ground over them.
    Platform::Vector3 V3DepositAnchor(GridCell cell) const;

    // Diagnostics: the relay prop and one prop per deposit, how many kinds of them, and the
    // measurements of a type's miniature in model millimetres.
    int32_t PropCount() const noexcept;
    int32_t PropKindCount() const noexcept;
    float TopHeightMm(EntityType type) const { return _dims.Top(type); }
    float MuzzleHeightMm(EntityType type) const { return _dims.Muzzle(type); }
    float CenterHeightMm(EntityType type) const { return _dims.Center(type); }
    Platform::SceneNode* RelayProp() const noexcept { return _relayProp; }
    std::span<Platform::SceneNode* const> DepositProps() const noexcept { return _depositProps; }
    std::span<const Platform::Vector3> DepositAnchors() const noexcept { return _depositAnchors; }
    bool PropsVisible() const noexcept { return _propsVisible; }
    float RelayBase() const noexcept { return _relayBase; }
    // The chart look's set and material; none in the layered look.
    const ChartSet* ChartLookSet() const noexcept { return _chartSet.get(); }
    Platform::Material* ChartLookMaterial() const noexcept { return _chartMaterial.get(); }
    // Rigged figures made ahead in the pool.
    int32_t FiguresPrewarmed() const noexcept { return _figuresPrewarmed; }
    // The bound battle's faces and rules (none for a view without them).
    const ISimulationViewV3* SimV3() const noexcept { return _simV3; }
    const ISimulationObjectivesViewV3* SimObjectives() const noexcept { return _simObjectives; }
    const Ruleset* BattleRules() const noexcept { return _battleRules; }
    // The rubble mesh of a structure wreck of that footprint, loaded on first use per look build.
    Platform::Mesh* Rubble(int32_t footprintCells);

    // --- The frame ------------------------------------------------------------------------------
    // RenderFrame with the engine's unscaled frame time.
    void Render(float tickAlpha);
    void RenderFrame(float tickAlpha, float deltaSeconds);

    // --- Interaction inputs ---------------------------------------------------------------------
    void SetSelection(std::span<const int32_t> ids);
    void SetCandidates(std::span<const int32_t> ids);
    void SetBuildPreview(bool active, EntityType type, GridCell cell, bool valid);
    // At most MaxLassoPoints points; a longer polygon is resampled evenly.
    void SetLasso(std::span<const LogicalPoint> polygon);
    void SetFingerCursor(bool visible, LogicalPoint p, float heightAboveSurfaceMeters, bool inContact);
    void SetPathPreview(int32_t entityId) noexcept { _pathEntityId = entityId; }
    Platform::Vector3 SimToLocal(LogicalPoint p, float yMeters) const noexcept;
    // The lasso where the flattened picture shows it on the table top, at most as many points as
    // the array holds.
    int32_t CopyLassoToBoard(float y);

    // --- View hooks (BoardPresenter.View.cpp) ---------------------------------------------------
    // Follows the screen-flatten switch: the clip keyword of the presenter's materials, the
    // effects batch's lift; leaving the flattened view undoes all culling.
    void SyncFlattenMode();
    // The frame of the view update: rise, the direction toward the virtual camera, the frame and
    // its flattening matrix.
    void SetScreenView(const View::ViewFrame& frame);
    // The per-frame culling pass of the flattened view: Outside visuals forced off, the bounds
    // of every visual widened by the picture's reach, the overlay bounds set for the frame.
    void UpdateViewCulling();
    void ResetViewCulling();
    bool FlattenView() const noexcept { return _flattenView; }
    // The board was built with the screen-flatten view switched on.
    bool BuiltForFlatten() const noexcept { return _builtForFlatten; }
    float ScreenRise() const noexcept { return _screenRise; }
    std::span<EntityVisual* const> VisibleVisuals() const noexcept { return _visible; }
    int32_t CulledEntities() const noexcept { return _culledEntities; }
    const ViewClipMaterials& ClipMaterials() const noexcept { return _clipMaterials; }
    bool OverlaysDepthTested() const noexcept { return _overlaysDepthTested; }
    // --- Cull targets and the screen border ------------------------------------------------------
    struct CullTarget
    {
        Platform::MeshRenderer* Renderer = nullptr;
        Platform::MeshFilter* Filter = nullptr;
        Platform::Material* Interior = nullptr;
        bool Clippable = false;
        bool Moving = false;
        bool ScreenBorder = false;
        View::ViewCullState State = View::ViewCullState::Inside;
    };
    static constexpr std::string_view ScreenBorderName = "ScreenBorder";
    static constexpr double ScreenBorderReachM = 64.0;
    static constexpr double ScreenBorderCellM = 16.0;
    static constexpr int32_t SeaStride = 18;
    // A static or moving renderer culled against the view window; a missing renderer is ignored.
    void RegisterCullTarget(Platform::MeshRenderer* renderer, bool clippable, bool moving, bool screenBorder);
    std::span<const CullTarget> CullTargets() const noexcept { return _cullTargets; }
    // The border sea cut into cells of 16 logical metres under root (the "ScreenBorder" node),
    // each its own mesh and renderer, culled and clipped one by one. widthL and depthL are the map
    // in logical metres, k the board metres per logical metre.
    void BuildScreenSea(const Platform::Mesh& water, double widthL, double depthL, double k,
                        Platform::Material* material, Platform::SceneNode* root);
    // A border renderer: disabled until the border shows, culled as a clippable static target.
    void AddScreenBorder(Platform::MeshRenderer* renderer);
    // Shown while the flattened view has a frame and no dive.
    void SyncScreenBorder(bool show);
    bool ScreenBorderShown() const noexcept { return _screenBorderShown; }
    int32_t ScreenSeaCells() const noexcept { return _screenSeaCells; }
    static int32_t FirstScreenBorderLine() noexcept;
    static std::vector<double> ScreenBorderLines(double sizeL, double k);
    static uint8_t ColourByte(float value) noexcept;

    // --- View hooks: table top, view heights and the terrain's view state ------------------------
    // (BoardPresenter.TableTop.cpp and BoardPresenter.ViewFrame.cpp)
    static constexpr std::string_view TableTopName = "TableTop";
    static constexpr std::string_view TableTopMaterialName = "Duskvane.TableTop";
    static constexpr int32_t TableTopVertices = OverlayBatch::TableTopVertices;
    static constexpr int32_t TableTopIndices = OverlayBatch::TableTopIndices;
    static constexpr std::string_view ChartSeaName = "ChartSea";
    static constexpr std::string_view SeaGridName = "Duskvane.ChartSea.Grid";
    static constexpr int32_t SeaGridRows = 24;
    static constexpr float TableTopLassoHeight = 0.0024f;
    static constexpr float TableTopCursorHeight = 0.0025f;
    // The scenario draws its map as the layered terrain (false for none).
    static bool UsesV3Terrain(const ScenarioDef* scenario) noexcept;
    bool IsBuilt() const noexcept { return _initialized; }
    bool BuiltForScreenFlatten() const noexcept { return _initialized && _builtForFlatten; }
    // The ground's terrain field; null on the chart look or before a build.
    std::shared_ptr<const TerrainField> GroundField() const noexcept;
    float MetersPerLogicalMeterValue() const noexcept { return _metersPerLogicalMeter; }
    // The stored frame's zoom, 1 when it is not positive and finite.
    double ViewFrameZeta() const noexcept { return SafeZeta(); }
    // The heights the view frame needs: the plain, the lowest and the highest ground in logical
    // metres and the tallest miniature in model metres. False, all 0, before a board with ground.
    bool TryGetViewHeights(double& plainL, double& minL, double& maxL, double& tallestModelM) const noexcept;
    // The frame's window (the whole board) and its heights; false when the heights are unknown.
    bool FillViewFrame(View::ViewFrame& frame) const noexcept;
    // The frame and its flattening matrix, leaving rise and camera direction as they are.
    void OnViewFrame(const View::ViewFrame& frame);
    // The board root on the real table: the table-top batch hangs under it.
    void SetTableRoot(Platform::SceneNode* root);
    // The table root, else the presenter node's parent, else the presenter node.
    Platform::SceneNode* TableRootOrFallback() const noexcept;
    // The finger in board space; refused unless hasPoint and x and z are finite.
    void SetFingerCursorBoard(bool hasPoint, Platform::Vector3 boardPoint) noexcept;
    // The view camera's world position; refused unless has and every component is finite.
    void SetViewEye(bool has, Platform::Vector3 worldPoint) noexcept;
    // The dive fog's peak density per metre; anything not positive and finite is 0.
    void SetDiveFogDensity(float peakPerMetre) noexcept;
    // The raised window of the curtain in logical metres; only with a curtain while flattened.
    void SetCurtainWindow(double minXL, double minZL, double maxXL, double maxZL, double zeta,
                          const Platform::SceneNode* board);
    // min(rise, 1) while flattened and rise > 0, else 0.
    void SetCurtainRise(double rise);
    // Draws the lasso and the finger cursor on the real table over the flattened picture (not in
    // the dive) and answers true; outside the flattened view or without a frame it empties the
    // table-top batch and answers false, and the top overlay draws them instead.
    bool EmitTableTop(float cursorFlash);
    // Where the current picture shows the ground under a map point, on the table plane at y.
    Platform::Vector3 GroundImageBoard(LogicalPoint p, float y) const noexcept;
    // A flat grid over the box's horizontal extent at its centre height: rows (at least 1) along
    // z, columns after the aspect ratio clamped to 1..4 x rows.
    static std::unique_ptr<Platform::Mesh> BuildSeaGrid(const Platform::Bounds& bounds, int32_t rows);
    // min(frame dive, 1) while flattened with a frame and a positive dive, else 0.
    double ViewDive() const noexcept;
    // The table root set, null when none is (or it is gone).
    Platform::SceneNode* TableRoot() const noexcept { return _tableRoot.Get(); }
    const OverlayBatch* TableTopBatch() const noexcept { return _tableTop.get(); }
    const Platform::Material* TableTopMaterial() const noexcept { return _tableTopMaterial.get(); }
    TerrainCurtain* Curtain() const noexcept { return _curtain; }
    bool HasCurtainWindow() const noexcept { return _hasCurtainWindow; }
    bool FingerBoardSet() const noexcept { return _fingerBoardSet; }
    Platform::Vector3 FingerBoard() const noexcept { return _fingerBoard; }
    bool ViewEyeSet() const noexcept { return _viewEyeSet; }
    Platform::Vector3 ViewEyeWorld() const noexcept { return _viewEyeWorld; }
    float DiveFogPeakDensity() const noexcept { return _diveFogPeakDensity; }
    const Platform::Mesh* SeaGrid() const noexcept { return _seaGrid; }
    bool HasViewFrame() const noexcept { return _hasViewFrame; }
    const View::ViewFrame& StoredViewFrame() const noexcept { return _viewFrame; }

    // The axis-aligned box of a box under a matrix.
    static Platform::Bounds TransformBounds(const Platform::Matrix4x4& m, const Platform::Bounds& b) noexcept;

    // --- View culling: the screen border and the bounds of skinned figures -----------------------
    // The "ScreenBorder" node under the layered terrain: the border sea cut into cells and
    // full-detail copies of the four border chunks, each culled on its own; the part whose
    // material cannot clip is left out.
    void BuildScreenBorder();
    // The terrain, water and relief shaders can cut at the view window.
    static bool ClipCapable(const Platform::Material* material) noexcept;
    // How far the picture of a presenter-space box leans, in board metres, for scenery that may
    // stand outside the frame's height range.
    double ImageLean(const Platform::Bounds& b) const noexcept;
    // The node whose space a skinned renderer's bounds are in: its root bone, else its own node.
    static Platform::SceneNode& SkinnedFrame(const Platform::SkinnedMeshRenderer& renderer) noexcept;
    // The renderer's local bounds as first seen, so that widening never compounds.
    Platform::Bounds SkinnedBase(const Platform::SkinnedMeshRenderer& renderer);
    void ExpandSkinnedBounds(Platform::SkinnedMeshRenderer& renderer, double reach,
                             const Platform::Matrix4x4& w);
    // Gives every live skinned renderer its first-seen bounds back and forgets them all (the
    // board's teardown: a forgotten renderer may be freed and its address reused).
    void RestoreSkinnedBounds();
    int32_t SkinnedBaseCount() const noexcept { return static_cast<int32_t>(_skinnedBase.size()); }

    // --- Ground and fade ------------------------------------------------------------------------
    float FingerWeightAt(float x, float z, float strength) const noexcept;
    float MiniatureSquash(float x, float z) const noexcept;
    float UnitGround(float x, float z) const;
    float FootprintGround(float x0, float z0, float x1, float z1) const;

    // --- Reading --------------------------------------------------------------------------------
    bool Initialized() const noexcept { return _initialized; }
    // Boards built so far: every Initialize that passed its checks, Rebind's fallback included.
    int32_t BuildCount() const noexcept { return _buildCount; }
    float Blend() const noexcept { return _blend; }
    float HeightScale() const noexcept { return _heightScale; }
    float MetersPerLogicalMeter() const noexcept { return _metersPerLogicalMeter; }
    float Time() const noexcept { return _time; }
    const ISimulationView* Sim() const noexcept { return _sim; }
    std::span<EntityVisual* const> Active() const noexcept { return _active; }
    EntityVisual* FindVisual(int32_t entityId) const noexcept;
    Platform::SceneNode* Relief() const noexcept { return _relief; }
    Platform::SceneNode* MiniatureRoot() const noexcept { return _miniRoot; }
    const OverlayBatch* TableBatch() const noexcept { return _table.get(); }
    const OverlayBatch* EffectsBatch() const noexcept { return _fx.get(); }
    const OverlayBatch* TopBatch() const noexcept { return _top.get(); }
    const EntityVisualPool* Pool() const noexcept { return _pool.get(); }
    const PresentationMaterials* Materials() const noexcept { return _materials.get(); }
    // The blob shadows, made on the first frame that draws them (null before).
    const BlobShadowBatch* Shadows() const noexcept { return _shadows.get(); }
    // Entity types shown with a loaded piece.
    int32_t PieceTypeCount() const noexcept { return _pieceTypeCount; }
    const MiniatureLook& Look(int32_t index) const { return _looks.at(static_cast<size_t>(index)); }
    bool LookBuilt(int32_t index) const { return _lookBuilt.at(static_cast<size_t>(index)); }
    bool RevealLook(int32_t index) const { return _revealLooks.at(static_cast<size_t>(index)); }
    int32_t LassoCount() const noexcept { return _lassoCount; }
    std::span<const LogicalPoint> Lasso() const noexcept
    {
        return {_lasso.data(), static_cast<size_t>(_lassoCount)};
    }
    std::span<const Platform::Vector3> LassoBoard() const noexcept { return _lassoBoard; }
    float CursorHeight() const noexcept { return _cursorHeight; }
    float CursorFlash() const noexcept { return _cursorFlash; }
    bool Selected(int32_t id) const noexcept;
    bool Candidate(int32_t id) const noexcept;
    // The selection and the candidates as last set, each id once, in the order given.
    std::span<const int32_t> SelectedIds() const noexcept { return _selected; }
    std::span<const int32_t> CandidateIds() const noexcept { return _candidates; }
    int32_t PathEntityId() const noexcept { return _pathEntityId; }
    float ReliefLift() const noexcept { return _reliefLift; }
    bool GroundSettling() const noexcept { return _groundSettling; }
    const FingerFade& Fade() const noexcept { return _fade; }
    // The layered terrain's view under the relief; null on the chart look.
    TerrainView* Terrain() const noexcept { return _terrainView; }
    const PieceDims& Dims() const noexcept { return _dims; }

    // The pop scale for the time left of a reveal: 0.35 at its start, briefly above 1, 1 at its end.
    static float RevealScale(float timer) noexcept;
    // 0.15 + 0.85 x the build fraction while under construction, else 1.
    static float ConstructionHeight(const EntityVisual& v) noexcept;
    float ModelMm() const noexcept { return _geo != nullptr ? _geo->ModelScale() * 0.001f : 0.0f; }

    // --- Frame: key light, reduced detail, build cut, tread, figures, rally timers (FRAME) -----
    // The key light in board space, turned into world space every frame.
    static constexpr Platform::Vector3 KeyLightBoard{-0.34197238f, 0.83050436f, -0.43967876f};
    static inline const int32_t BuildCutId = Platform::ShaderProperty::ToId("_BuildCut");
    static inline const int32_t TreadOffsetId = Platform::ShaderProperty::ToId("_TreadOffset");
    static constexpr float AimHoldSeconds = 2.5f;
    static constexpr float RallyShowSeconds = 3.0f;
    static constexpr int32_t RallyFlagCapacity = 16;
    static constexpr float WalkClipFloor = 0.2f;
    static constexpr float FigureFadeSeconds = 0.15f;
    static constexpr float WorkRestartFadeSeconds = 0.1f;

    // --- Battle effects (BoardPresenter.Effects.cpp) ---------------------------------------------
    EffectsSystem& Effects() noexcept { return *_effects; }
    const EffectsSystem& Effects() const noexcept { return *_effects; }
    // The live effects by what they show (all zero before the first board).
    FxCensus FxCensusNow() const noexcept { return _initialized ? _effects->TakeCensus() : FxCensus{}; }
    // The instanced renderer of the layered look, made on its first frame; null before, after a
    // teardown, or when it could not be made.
    const FxRenderer* EffectRenderer() const noexcept { return _fxRenderer.get(); }
    // The faded ground a piece stands on at a presenter-local point.
    float GroundAt(float x, float z) override;
    // A map point on that ground.
    Platform::Vector3 GroundPoint(LogicalPoint p) noexcept;
    // The k-th "roofFire" anchor of the visual's piece, presenter-local.
    bool TryRoofFire(const EntityVisual& structure, int32_t k, Platform::Vector3& local) override;
    // The piece's top height, squashed by construction and finger.
    float RoofHeight(const EntityVisual& piece) override;
    bool TryWreckSmoke(const EntityVisual& wreck, Platform::Vector3& local, float& burn) override;

    // --- Simulation events and shots (BoardPresenter.Events.cpp, BoardPresenter.Shots.cpp) -------
    static constexpr float GlyphReachMeters = 0.00752f;
    static constexpr float GlyphHullMeters = 0.005616f;
    static constexpr float StructureHullFraction = 0.42f;
    static constexpr float ContestPulseSeconds = 0.6f;
    static constexpr std::string_view RoofFireAnchor = "roofFire";
    // One event of the last tick: reveals, deaths, shots, flashes, relay pulses, captures, impacts
    // and powers. Nothing before a board is built.
    void ConsumeEvent(const SimEvent& e);
    // Told of each event once the presenter handled it (development tools and tests watch the
    // handling through it); empty by default.
    std::function<void(const SimEvent& e)> EventConsumed;
    // Where an entity stands: from the current tick while the battle knows it, else from its
    // visual (a wreck or a visual not yet released); false with zeroed outputs for neither.
    bool TryAnchor(int32_t entityId, float& x, float& z, float& baseHeight, EntityType& type,
                   Side& side) const;
    // The presenter-local muzzle of the visual's turret now, recoil included.
    bool TryTurretMuzzle(const EntityVisual* v, Platform::Vector3& muzzle) const;
    // Model millimetres from a unit's centre to its hull toward the shooter.
    float UnitHullMm(EntityType type, int32_t entityId, float towardShooter) const;
    static Platform::Vector3 Ground(float x, float z) noexcept { return {x, 0.002f, z}; }
    float LastContestPulse() const noexcept { return _lastContestPulse; }

    // --- Wrecks and rubble (BoardPresenter.Wrecks.cpp) -------------------------------------------
    static constexpr int32_t MaxWrecks = 24;
    static constexpr int32_t UnitWreckLimit = 16;
    static constexpr int32_t StructureWreckLimit = 8;
    static constexpr float WreckBurnSeconds = 4.0f;
    static constexpr float WreckSinkSeconds = 1.5f;
    static constexpr float FigureFallSeconds = 3.0f;
    static constexpr float CollapseSeconds = 1.1f;
    static constexpr float SettleSeconds = 0.6f;
    static constexpr float RubbleSeconds = 8.0f;
    static constexpr float CollapseStump = 0.25f;
    static constexpr float SettleSinkMm = 3.0f;
    static constexpr float BurnFlareSeconds = 0.3f;
    static constexpr float BurnFadeSeconds = 1.0f;
    static constexpr int32_t StructureCollapsing = 0;
    static constexpr int32_t StructureSettled = 1;
    static constexpr int32_t StructureRubble = 2;
    static constexpr int32_t StructureStump = 3;
    // Takes a destroyed visual leaving the active list as a wreck (true: it stays out of the pool).
    bool StartWreck(EntityVisual& v);
    bool WreckSlotsFull(bool unit) const noexcept;
    static float Smooth(float t) noexcept;
    // A rubble mesh from "Fx/", scaled to the board and recoloured; null when missing or unreadable.
    std::unique_ptr<Platform::Mesh> LoadRubble(std::string_view file) const;
    int32_t WreckAnchorCount() const noexcept
    {
        return _initialized ? static_cast<int32_t>(_wrecks.size()) : 0;
    }
    bool TryGetWreckAnchor(int32_t index, WreckAnchor& anchor) const;
    // How strong a wreck's blob shadow is: it fades while the wreck sinks by half its height.
    float WreckShadowFade(const EntityVisual& v) const noexcept;
    std::span<EntityVisual* const> Wrecks() const noexcept { return _wrecks; }
    EntityVisual* FindWreck(int32_t entityId) const noexcept;

    // --- Derricks (BoardPresenter.Derricks.cpp) ---------------------------------------------------
    static constexpr std::string_view DerrickPieceId = "derrick";
    static constexpr std::string_view DerrickNodeName = "Prop.derrick";
    static constexpr int32_t DerrickYawStep = 115;
    static constexpr int32_t DerrickYawStart = 30;
    // One derrick objective on the board; without the piece it has no scene object (ring only).
    class DerrickVisual
    {
    public:
        Platform::SceneNode* SceneTransform = nullptr;
        Platform::MeshFilter* Filter = nullptr;
        Platform::MeshRenderer* Renderer = nullptr;
        int32_t Index = 0;
        Platform::Vector3 Anchor;
        float Base = 0.0f;
        int32_t Holder = -1;
        bool Lod1 = false;
        bool Owned = false;
        Side Owner = Side::Player;
        float Progress = 0.0f;
        Side Capturing = Side::Player;
        bool EventOwned = false;
        Side EventOwner = Side::Player;
    };
    static bool HasDerricks(const ScenarioDef* scenario) noexcept;
    // Where a derrick at the map point stands: the highest ground under its footprint, unfaded.
    Platform::Vector3 DerrickAnchor(LogicalPoint p) const;
    int32_t DerrickCount() const noexcept { return _derrickCount; }
    int32_t DerrickObjectCount() const noexcept;
    const DerrickVisual* Derrick(int32_t index) const noexcept;
    const ObjectivePiece* DerrickPiece() const noexcept { return _derrickPiece.get(); }
    bool DerricksOn() const noexcept { return _derricksOn; }
    bool DerricksShown() const noexcept { return _derricksShown; }
    // Diagnostics: gives the derrick piece a reduced-detail mesh copied from its main mesh.
    void GiveDerrickLod1ForTests();

    // --- Rally flags (BoardPresenter.Rally.cpp) ---------------------------------------------------
    static constexpr float RallyFadeSeconds = 0.4f;
    static constexpr std::string_view RallyRootName = "RallyFlags";
    static constexpr std::string_view RallyFlagName = "RallyFlag";
    static constexpr std::string_view RallyMaterialName = "Duskvane.RallyFlag";
    static constexpr std::string_view RallyShaderName = "Duskvane/FxClip";
    static inline const int32_t VertexPivotId = Platform::ShaderProperty::ToId("_VertexPivot");
    static inline const int32_t RoundnessId = Platform::ShaderProperty::ToId("_Roundness");
    static inline const int32_t LightAmountId = Platform::ShaderProperty::ToId("_LightAmount");
    static inline const int32_t FrameRectId = Platform::ShaderProperty::ToId("_FrameRect");
    // The flag mesh with the kit's zones baked and skin and cloth repainted; null on failure.
    static std::unique_ptr<Platform::Mesh> LoadRallyMesh(bool linear);
    // The flag material; null when its shader is unavailable.
    static std::unique_ptr<Platform::Material> CreateRallyMaterial();
    // The atlas rectangle of the effect catalogue's solid patch (empty without a catalogue).
    static FxRect SolidPatch();
    // Logs only the first rally warning of the process.
    static void WarnRally(const std::string& message);
    static bool RallyWarned() noexcept { return s_rallyWarned; }
    // For tests only: lets the next rally warning through again.
    static void ForgetRallyWarning() noexcept { s_rallyWarned = false; }
    bool RallyOn() const noexcept { return _rallyOn; }
    int32_t RallyPooled() const noexcept { return _rallyPooled; }
    const Platform::Material* RallyMaterial() const noexcept { return _rallyMaterial.get(); }
    Platform::SceneNode* RallyFlag(int32_t k) const noexcept;
    Platform::MeshRenderer* RallyRenderer(int32_t k) const noexcept;

    // --- Counters and state queries ---------------------------------------------------------------
    // Shown visuals plus wrecks.
    int32_t PerfPiecesDrawn() const noexcept;
    int32_t PerfPiecesOnLod1() const noexcept { return _initialized ? _lod1Shown : 0; }
    // The effects batch plus the effect renderer's batches.
    int32_t PerfFxVertices() const noexcept;
    bool FxV3Kinds() const noexcept { return _initialized && _effects->V3(); }
    // A fade, an easing ground, a live effect or the cursor flash is still moving.
    bool IsAnimating() const noexcept;
    int32_t ActiveVisualCount() const noexcept { return static_cast<int32_t>(_active.size()); }
    int32_t DroppedOverlayPrimitives() const noexcept;
    Platform::Vector2 BoardSizeMeters() const noexcept;

    // The key light of this frame in world space.
    Platform::Vector3 KeyLightWorld() const noexcept { return _keyLightWorld; }
    // The viewer in presenter space: the main camera's position, or a seat in front of the
    // board without one.
    Platform::Vector3 ViewerLocal() const noexcept;
    // Visuals shown with their reduced-detail mesh in this frame.
    int32_t Lod1Shown() const noexcept { return _lod1Shown; }
    bool ScreenLod1() const noexcept { return _screenLod1; }
    int32_t RallyShown() const noexcept { return _rallyShown; }
    // The visual of the entity carries a build cut.
    bool HasBuildCut(int32_t entityId) const noexcept;
    bool PendingReveal(int32_t entityId) const noexcept;
    // The faded ground height a unit stands on at a point.
    float UnitBase(float x, float z) const;
    // The finger fade's weight on a miniature at a point.
    float MiniatureFadeWeight(float x, float z) const noexcept;

protected:
    // Outside play a disabled presenter lets its board go, leaving the scene objects; in play
    // nothing happens.
    void OnDisable() override;
    // Destroyed in play, the scene objects go with it; outside play they are left.
    void OnDestroy() override;

private:
    // --- Lifecycle steps (BoardPresenter.cpp) ---------------------------------------------------
    void TeardownContent(bool destroyObjects);
    void DestroyStaleContent();
    void BuildHierarchy();
    void BuildScenery(bool linear);
    void BuildV3Terrain();
    void BuildMiniatures(bool linear);
    // --- The chart look (BoardPresenter.Chart.cpp) -------------------------------------------------
    // The chart set, its ground, material, relief, sea and scenery under the relief node.
    void BuildChartLook(bool linear, bool includeRelay, bool includeCrystals);
    void ReleaseChartLook();
    void UpdateChartLook(Platform::Vector3 keyLight, Platform::Vector4 fade);
    // The chart's top terrace in board metres.
    float ChartMaxTerrainHeight() const noexcept;
    void BuildOverlays();
    void ResetDynamicState();
    void ReleaseAllVisuals();
    void ReleaseAll(bool destroyObjects);
    static void ReleaseBatch(std::unique_ptr<OverlayBatch>& batch, bool destroyObject);

    // --- Lifecycle, props and the bound battle --------------------------------------------------
    void SyncBattle();
    void TeardownView(bool destroyObjects);
    void TeardownUnits(bool destroyObjects);
    void TeardownObjectives();
    void TeardownRally();
    void BuildProps(bool wantRelay, bool wantDeposits);
    void UpdateProps();
    void PlaceProp(Platform::SceneNode* prop, float x, float baseHeight, float z);
    // The highest ground under the relay's plinth (the plain relief's height without a ground).
    float RelayBaseHeight() const;
    Platform::Vector3 ChartDepositAnchor(GridCell cell) const;
    void PrewarmFigures();

    // --- Looks ----------------------------------------------------------------------------------
    void BuildLooks();
    void EnsureLook(EntityType type, Side side);
    void RebuildLooks();
    void RefreshReveal(int32_t index);
    void TrackLookMeshes(size_t from);

    // --- The frame (BoardPresenter.Frame.cpp) ---------------------------------------------------
    void RefreshFadeStrength() noexcept;
    void UpdateEntities(float alpha, float dt, float spread);
    void UpdateProduction(float alpha);
    void ConfigureVisual(EntityVisual& v) const noexcept;
    void ReleaseVisual(EntityVisual* v);
    void EmitPathPreview();
    void FillBatches(BoardOverlays::Visuals shown);

    // --- Blob shadows (BoardPresenter.Shadows.cpp) ----------------------------------------------
    void EmitBlobShadows(BoardOverlays::Visuals shown, float spread);
    bool EnsureShadows();
    void AddShadow(const EntityVisual& v, float spread, float fade) noexcept;
    Platform::Vector3 ShadowCorner(float x, float z, float ground, float lift, float span) const noexcept;
    float FadedGround(float height, float x, float z) const noexcept;
    float FadedFootprint(float height, float x0, float z0, float size) const noexcept;

    // --- Entity update (BoardPresenter.Visual.cpp) ----------------------------------------------
    void UpdateVisual(EntityVisual& v, const EntityView& e, float alpha, float dt, float spread);
    void UpdateGround(EntityVisual& v, float dt);
    void StepMotion(EntityVisual& v, float dt);

    // --- View hooks ---------------------------------------------------------------------------
    void SyncViewMode(bool on);
    void SyncOverlayDepth(bool spill);
    void SetOverlayBounds(double reach);
    View::ViewCullState Classify(const Platform::Bounds& b, bool clipOn, double growth) const noexcept;
    void ExpandBounds(Platform::Renderer& renderer, const Platform::Bounds& local, double reach) const;
    double SafeZeta() const noexcept;

    // --- View hooks: table top and the terrain's view state (TableTop.cpp, ViewFrame.cpp) --------
    bool EnsureTableTop();
    void DestroyStaleTableTop();
    void AttachCurtain(Platform::SceneNode* terrain);
    void UpdateTerrainView();
    void SyncChartSea(bool on);
    Platform::Vector3 ViewEyeOrViewer() const noexcept;
    void TeardownViewHooks(bool destroyObjects);

    // Switches the layered half of the effects with the look and feeds it the view and the shown
    // visuals; TeardownEffects clears them and lets the renderer go.
    void SyncEffectsV3(float dt, BoardOverlays::Visuals shown);
    void TeardownEffects();

    // --- Frame: reduced detail, build cut, tread, figures, rally timers (FRAME) -----------------
    void UpdateUnitLods();
    void UpdateRallyFlags(float dt, Platform::Vector3 keyLight);
    void EmitRallyGuides();
    void UpdateBuildCut(EntityVisual& v, bool reveal, float construction);
    void SetBuildCut(EntityVisual& v, float cut);
    void AimTurret(EntityVisual& v, const EntityView& e, float dt);
    bool TryTargetPoint(int32_t entityId, float& x, float& z) const;
    void AnimateFigure(EntityVisual& v, const EntityView& e);
    bool NearBuildSite(const EntityVisual& builder) const noexcept;
    void SetFigureState(EntityVisual& v, FigureState next, float speedMm);
    void SetTreadOffset(EntityVisual& v);

    static void CopyIds(std::span<const int32_t> ids, std::vector<int32_t>& set);

    // --- Simulation events and shots -------------------------------------------------------------
    void Reveal(int32_t entityId, EntityType type, Side side, LogicalPoint position, SimEventType kind);
    void NoteShot(int32_t shooterId, int32_t targetId);
    void SpawnShot(int32_t shooterId, int32_t targetId, LogicalPoint shooterPosition,
                   EntityType shooterTypeHint, int32_t tick);
    void ForgetEntity(int32_t entityId);
    void MarkDestroyed(int32_t entityId);
    void SpawnDeath(int32_t entityId, EntityType type, Side side, LogicalPoint position);
    void SpawnRelayPulse(Platform::Color32 colour, float fromFactor, float toFactor, float duration);
    void SpawnRelayCapture();
    void SpawnImpactEffect(const SimEvent& e);
    void SpawnPowerEffect(const SimEvent& e);
    void OnObjectiveCaptured(const SimEvent& e);
    void ShotEffect(int32_t shooterId, int32_t tick, Platform::Vector3 from, Platform::Vector3 to,
                    float reach, float hull, float u, EntityType shooterType, Side side);

    // --- Wrecks ----------------------------------------------------------------------------------
    void UpdateWrecks(float dt, float spread);
    bool UpdateVehicleWreck(EntityVisual& v, float dt);
    bool UpdateFigureWreck(EntityVisual& v);
    bool UpdateStructureWreck(EntityVisual& v);
    float CollapseHeight(const EntityVisual& v) const noexcept;
    bool RevealLookOf(const EntityVisual& v) const noexcept;
    void EmitWreckEffects();
    void ReleaseWrecks();

    // --- Derricks --------------------------------------------------------------------------------
    void SyncDerricks();
    DerrickVisual& NewDerrick(int32_t n);
    void UpdateObjectives();
    void UpdateObjectiveLods(bool lods, bool dive, Platform::Vector3 eye, float perLogical);
    void AddObjectiveShadows();
    void EmitObjectives();
    void RelookDerricks();

    // --- Rally flags -----------------------------------------------------------------------------
    void SyncRally();
    bool EnsureRallyFlags();
    void PlaceRallyFlag(int32_t k, EntityVisual& producer);
    void HideRallyFlags(int32_t from);

    // --- The bound battle and the board ---------------------------------------------------------
    const ISimulationView* _sim = nullptr;
    std::shared_ptr<const ScenarioDef> _scenario;
    bool _initialized = false;
    int32_t _buildCount = 0;
    float _metersPerLogicalMeter = 0.025f;
    std::unique_ptr<PresentationMaterials> _materials;
    std::unique_ptr<OverlayColors> _colors;
    std::unique_ptr<BoardGeometry> _geo;
    std::unique_ptr<BoardOverlays> _overlays;
    Platform::SceneNode* _relief = nullptr;
    Platform::SceneNode* _miniRoot = nullptr;
    float _reliefLift = 0.002f;
    bool _layeredTerrain = false;
    TerrainView* _terrainView = nullptr;
    std::optional<BoardGround> _ground;
    std::vector<std::unique_ptr<Platform::Mesh>> _ownedMeshes;
    // --- The chart look ---------------------------------------------------------------------------
    std::unique_ptr<ChartSet> _chartSet;
    std::shared_ptr<const ChartGround> _chartGround;
    std::unique_ptr<Platform::Material> _chartMaterial;

    // --- Looks ----------------------------------------------------------------------------------
    std::array<MiniatureLook, LookCount> _looks{};
    std::array<bool, LookCount> _lookBuilt{};
    std::array<bool, LookCount> _revealLooks{};
    std::unique_ptr<MiniatureFactory> _miniFactory;
    std::vector<Platform::Material*> _miniNormal;
    std::vector<Platform::Material*> _miniFlash;
    std::vector<Platform::Material*> _miniBurnt;
    bool _lookV3 = false;
    bool _lookVehicleBases = true;
    bool _lookLinear = false;
    PieceDims _dims;
    std::unique_ptr<PieceParts::Catalogue> _pieceCatalogue;
    std::array<bool, 13> _pieceTried{};
    int32_t _pieceTypeCount = 0;
    // The part of _ownedMeshes made for looks: a look rebuild destroys exactly these.
    std::vector<Platform::Mesh*> _lookMeshes;

    // --- Visuals and batches --------------------------------------------------------------------
    std::unique_ptr<EntityVisualPool> _pool;
    std::vector<EntityVisual*> _active;
    std::vector<EntityVisual*> _next;
    std::unique_ptr<OverlayBatch> _table;
    std::unique_ptr<OverlayBatch> _top;
    std::unique_ptr<OverlayBatch> _fx;
    std::unique_ptr<BlobShadowBatch> _shadows;
    bool _shadowsUnavailable = false;
    std::unique_ptr<EffectsSystem> _effects;
    std::unique_ptr<FxRenderer> _fxRenderer;
    bool _fxRendererTried = false;

    // --- View and frame state -------------------------------------------------------------------
    float _blend = 0.0f;
    float _heightScale = 0.0f;
    float _time = 0.0f;
    bool _groundSettling = false;
    FingerFade _fade;
    float _fadeStrength = 0.0f;
    float _reliefFadeStrength = 0.0f;
    bool _reliefFades = false;
    float _fadeFloor = 0.0f;

    // --- Interaction inputs ---------------------------------------------------------------------
    std::vector<int32_t> _selected;
    std::vector<int32_t> _candidates;
    std::vector<int32_t> _pendingReveal;
    bool _buildActive = false;
    EntityType _buildType = EntityType::Core;
    GridCell _buildCell;
    bool _buildValid = false;
    std::array<LogicalPoint, MaxLassoPoints> _lasso{};
    int32_t _lassoCount = 0;
    std::array<Platform::Vector3, MaxLassoPoints> _lassoBoard{};
    bool _cursorVisible = false;
    LogicalPoint _cursorPoint;
    float _cursorHeight = DefaultCursorHeight;
    float _cursorFadeHeight = std::numeric_limits<float>::quiet_NaN();
    bool _cursorContact = false;
    float _cursorFlash = 0.0f;
    int32_t _pathEntityId = 0;
    std::array<LogicalPoint, MaxPathPoints> _pathBuffer{};

    // --- The flattened view ---------------------------------------------------------------------
    bool _flattenView = false;
    bool _builtForFlatten = false;
    float _screenRise = 1.0f;
    Platform::Vector3 _towardVc{0.0f, 1.0f, 0.0f};
    View::ViewFrame _viewFrame = View::ViewFrame::CreateDefault();
    bool _hasViewFrame = false;
    View::ViewMat4 _viewFlatten = View::ViewMat4::Identity;
    std::vector<EntityVisual*> _visible;
    std::vector<Platform::Renderer*> _entityRenderers;
    std::vector<CullTarget> _cullTargets;
    std::vector<Platform::MeshRenderer*> _screenBorder;
    std::vector<std::unique_ptr<Platform::Mesh>> _screenBorderMeshes;
    int32_t _screenSeaCells = 0;
    bool _screenBorderShown = false;
    int32_t _culledEntities = 0;
    double _boundsReach = std::numeric_limits<double>::quiet_NaN();
    double _boundsZeta = std::numeric_limits<double>::quiet_NaN();
    double _boundsYOffset = std::numeric_limits<double>::quiet_NaN();
    bool _overlaysDepthTested = false;
    ViewClipMaterials _clipMaterials;

    // --- View culling: the two passes and the first-seen bounds of skinned figures --------------
    void CullTargetsPass(const Platform::Matrix4x4& w, bool clipOn, double growth, double reach,
                         bool boundsChanged);
    void CullVisualsPass(const Platform::Matrix4x4& w, bool clipOn, double growth, double reach);
    // Culls one visual's renderers against the window; true when it lies outside.
    // One event's handling (ConsumeEvent's body).
    void HandleEvent(const SimEvent& e);
    bool CullVisual(EntityVisual& visual, const Platform::Matrix4x4& w, bool clipOn, double growth, double reach);
    // Keyed by the renderer; the reference tells a live entry from one left by a freed renderer.
    struct SkinnedBaseEntry
    {
        Platform::SceneRef<Platform::SkinnedMeshRenderer> Renderer;
        Platform::Bounds Base;
    };
    std::unordered_map<const Platform::SkinnedMeshRenderer*, SkinnedBaseEntry> _skinnedBase;
    // --- Lifecycle, props and the bound battle --------------------------------------------------
    Platform::SceneNode* _relayProp = nullptr;
    float _relayX = 0.0f;
    float _relayZ = 0.0f;
    float _relayBase = 0.0f;
    std::vector<Platform::SceneNode*> _depositProps;
    std::vector<Platform::Vector3> _depositAnchors;
    bool _propsVisible = true;
    const ISimulationViewV3* _simV3 = nullptr;
    const ISimulationObjectivesViewV3* _simObjectives = nullptr;
    const Ruleset* _battleRules = nullptr;
    int32_t _figuresPrewarmed = 0;
    std::array<Platform::Mesh*, 2> _rubble{};
    bool _rubbleLoaded = false;

    // --- View hooks: table top, finger, eye, dive fog, curtain and the chart's sea grid ----------
    Platform::SceneRef<Platform::SceneNode> _tableRoot;
    std::unique_ptr<OverlayBatch> _tableTop;
    std::unique_ptr<Platform::Material> _tableTopMaterial;
    bool _fingerBoardSet = false;
    Platform::Vector3 _fingerBoard;
    TerrainCurtain* _curtain = nullptr;
    bool _hasCurtainWindow = false;
    bool _viewEyeSet = false;
    Platform::Vector3 _viewEyeWorld;
    float _diveFogPeakDensity = 0.0f;
    Platform::Mesh* _seaGrid = nullptr;
    Platform::Mesh* _chartSeaOwn = nullptr;

    // --- Frame: key light, reduced detail, build cut, tread, rally timers (FRAME) ---------------
    Platform::Vector3 _keyLightWorld = KeyLightBoard;
    // Shared by every visual, made on first use (a renderer keeps a copy of what it is given).
    std::unique_ptr<Platform::PropertyBlock> _buildBlock;
    std::unique_ptr<Platform::PropertyBlock> _treadBlock;
    bool _screenLod1 = false;
    int32_t _lod1Shown = 0;
    int32_t _rallyShown = 0;

    // --- Events, wrecks, derricks and rally flags -------------------------------------------------
    float _lastContestPulse = -std::numeric_limits<float>::infinity();
    std::vector<EntityVisual*> _wrecks;
    std::unique_ptr<ObjectivePiece> _derrickPiece;
    bool _derrickPieceTried = false;
    std::vector<std::unique_ptr<DerrickVisual>> _derricks;
    int32_t _derrickCount = 0;
    bool _derricksOn = false;
    bool _derricksShown = true;
    bool _rallyOn = false;
    bool _rallyTried = false;
    Platform::Mesh* _rallyMesh = nullptr;
    std::unique_ptr<Platform::Material> _rallyMaterial;
    Platform::SceneNode* _rallyRoot = nullptr;
    std::array<Platform::SceneNode*, RallyFlagCapacity> _rallyFlags{};
    std::array<Platform::MeshRenderer*, RallyFlagCapacity> _rallyRenderers{};
    std::array<bool, RallyFlagCapacity> _rallyActive{};
    int32_t _rallyPooled = 0;
    std::unique_ptr<Platform::PropertyBlock> _rallyBlock;
    static inline bool s_rallyWarned = false;
};

} // namespace Duskvane::Presentation

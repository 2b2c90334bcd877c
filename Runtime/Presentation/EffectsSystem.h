#pragma once
// The board's visual battle effects: short-lived value records kept in fixed-capacity pools,
// aged by frame time and redrawn from scratch every frame into overlay batches. Every record's
// look is a pure function of its spawn inputs and its age, so emitting twice in one frame gives
// the same triangles. The classic half draws tracers, flashes, sparks, chips, puffs, scorches,
// rings and beams as flat-coloured triangles; the V3 half (layered look only) keeps its own
// pools here. One plain object, owned by the board presenter; main thread only.
//
// Positions are presenter-local metres in relief space: x and z on the board, y the relief
// height before the view's height scale is applied. Sizes from tuning arrive as model
// millimetres times the caller's unit u (metres per model millimetre).

#include "Contracts/Enums.h"
#include "Platform/Math/Color.h"
#include "Platform/Math/Matrix4x4.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Math/Vector4.h"
#include "Presentation/Effects/FxCatalog.h"
#include "Presentation/Effects/FxCensus.h"
#include "Presentation/Effects/Pure/FxBezier3.h"
#include "Presentation/Effects/Pure/FxExplosionCap.h"
#include "Presentation/Effects/Pure/FxVec3.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace Duskvane::Presentation
{

class EntityVisual;
class FxBatch;
class FxRenderer;
class OverlayBatch;
class OverlayColors;

class EffectsSystem
{
public:
    using Vector3 = Platform::Vector3;
    using Color32 = Platform::Color32;

    // --- Kinds and capacities ----------------------------------------------------------------
    enum class Kind : int32_t
    {
        Tracer = 0,
        Flash = 1,
        Sparks = 2,
        Chip = 3,
        Puff = 4,
        Scorch = 5,
        Ring = 6,
        Beam = 7,
    };
    enum class V3Kind : int32_t
    {
        Missile = 0,
        Shell = 1,
        RainShell = 2,
        Explosion = 3,
        SmokeColumn = 4,
        Crater = 5,
        Dust = 6,
        Sprite = 7,
        Flare = 8,
        Repair = 9,
        Burning = 10,
        Site = 11,
    };
    static constexpr int32_t V3KindCount = 12;

    static constexpr int32_t TracerCapacity = 64;
    static constexpr int32_t FlashCapacity = 40;
    static constexpr int32_t SparkCapacity = 32;
    static constexpr int32_t ChipCapacity = 96;
    static constexpr int32_t PuffCapacity = 32;
    static constexpr int32_t ScorchCapacity = 10;
    static constexpr int32_t RingCapacity = 48;
    static constexpr int32_t BeamCapacity = 4;
    static constexpr int32_t MissileCapacity = 16;
    static constexpr int32_t ShellCapacity = 16;
    static constexpr int32_t RainCapacity = 12;
    static constexpr int32_t ExplosionCapacity = 12;
    static constexpr int32_t SmokeColumnCapacity = 12;
    static constexpr int32_t CraterCapacity = 16;
    static constexpr int32_t DustCapacity = 64;
    static constexpr int32_t SpriteCapacity = 48;
    static constexpr int32_t FlareCapacity = 2;
    static constexpr int32_t RepairCapacity = 2;
    static constexpr int32_t BurnCapacity = 16;
    static constexpr int32_t BurnAnchorsPerSlot = 4;
    static constexpr int32_t SiteCapacity = 8;
    static constexpr int32_t WakeCapacity = 64;

    // --- Geometry per record and the frame budgets they add up to ----------------------------
    static constexpr int32_t TracerVertices = 12;
    static constexpr int32_t TracerIndices = 18;
    static constexpr int32_t FlashVertices = 20;
    static constexpr int32_t FlashIndices = 30;
    static constexpr int32_t MaxSparkStreaks = 6;
    static constexpr int32_t StreakVertices = 3;
    static constexpr int32_t StreakIndices = 3;
    static constexpr int32_t ChipVertices = 4;
    static constexpr int32_t ChipIndices = 6;
    static constexpr int32_t PuffVertices = 24;
    static constexpr int32_t PuffIndices = 36;
    static constexpr int32_t ScorchVertices = 34;
    static constexpr int32_t ScorchIndices = 90;
    static constexpr int32_t BeamMotes = 5;
    static constexpr int32_t BeamVertices = 28;
    static constexpr int32_t BeamIndices = 42;
    static constexpr int32_t RingSegments = 28;
    static constexpr int32_t RingVertices = 58;
    static constexpr int32_t RingIndices = 168;
    // The classic solids at full pools (the effects batch's share of the classic half).
    static constexpr int32_t MaxSolidVertices = 3748;
    static constexpr int32_t MaxSolidIndices = 5724;
    // Scorches and rings at full pools (the ground batch's share).
    static constexpr int32_t MaxGroundVertices = 3124;
    static constexpr int32_t MaxGroundIndices = 8964;
    // The classic solids plus the construction-site sparks of the V3 half.
    static constexpr int32_t SiteSparkVertices = 96;
    static constexpr int32_t SiteSparkIndices = 96;
    static constexpr int32_t MaxSolidVerticesV3 = 3844;
    static constexpr int32_t MaxSolidIndicesV3 = 5820;
    // The effects batch: the solid part plus four vertices per V3 sprite quad.
    static constexpr int32_t SolidBatchVertices = 14208;
    static constexpr int32_t MaxClipQuads = 432;
    static constexpr int32_t MaxAdditiveQuads = 96;
    static constexpr int32_t MaxMultiplyQuads = 16;
    static constexpr int32_t EffectsVertexBudget = 16384;

    // --- Depth layers of the flattened view (alpha = 255 - layer) ------------------------------
    static constexpr int32_t ScorchCoreDepthLayer = 1;
    static constexpr int32_t ChipDepthLayer0 = 2;
    static constexpr int32_t ChipLayers = 16;
    static constexpr int32_t PuffDepthLayers = 4;
    static constexpr int32_t TracerCoreDepthLayer = 1;
    static constexpr int32_t TracerHeadDepthLayer = 2;
    static constexpr int32_t FlashRaysDepthLayer = 1;
    static constexpr int32_t FlashCoreDepthLayer = 2;
    static constexpr int32_t BeamCoreDepthLayer = 1;
    static constexpr int32_t BeamMoteDepthLayer = 2;
    static constexpr int32_t MaxDepthLayer = 17;
    static constexpr int32_t FxGroundDepthLayer = 1;
    static constexpr int32_t FxPuffDepthLayer0 = 2;
    static constexpr int32_t FxPuffDepthLayers = 4;
    static constexpr int32_t FxFlameDepthLayer = 6;
    static constexpr int32_t FxFireballDepthLayer = 7;
    static constexpr int32_t MaxFxDepthLayer = 7;

    // --- View constants ------------------------------------------------------------------------
    static constexpr float MinFlatten = 0.05f;
    static constexpr uint32_t InitialSeed = 0x2545F491u;

    // --- Timing and sizes of the classic producers (seconds; sizes in model mm) -----------------
    static constexpr float TracerSeconds = 0.12f;
    static constexpr float TracerTravel = 0.7f;
    static constexpr float TracerLandingSeconds = 0.084f;
    static constexpr float TracerWidthMm = 1.0f;
    static constexpr float HeavyTracerWidthMm = 1.5f;
    static constexpr float MuzzleFlashSeconds = 0.07f;
    static constexpr float MuzzleFlashMm = 2.7f;
    static constexpr float HeavyMuzzleFlashMm = 3.4f;
    static constexpr float ImpactSparkSeconds = 0.16f;
    static constexpr int32_t ImpactSparksMin = 4;
    static constexpr float ImpactSparkSpeedMm = 70.0f;
    static constexpr float ImpactSparkGravityMm = 250.0f;
    static constexpr float ImpactSparkWidthMm = 0.55f;
    static constexpr float DeathStructureScale = 1.4f;
    static constexpr float DeathFlashMm = 3.6f;
    static constexpr float DeathFlashSeconds = 0.1f;
    static constexpr float DeathSparkSeconds = 0.32f;
    static constexpr float DeathSparkSpeedMm = 105.0f;
    static constexpr float DeathSparkGravityMm = 150.0f;
    static constexpr float DeathSparkWidthMm = 0.6f;
    static constexpr int32_t UnitDeathChips = 8;
    static constexpr int32_t StructureDeathChips = 14;
    static constexpr float ChipSeconds = 1.3f;
    static constexpr float StructureChipSeconds = 1.7f;
    static constexpr float ChipGravityMm = 650.0f;
    static constexpr float SmokeSeconds = 0.75f;
    static constexpr float StructureSmokeSeconds = 0.9f;
    static constexpr float ScorchMm = 4.5f;
    static constexpr float ScorchSeconds = 1.6f;
    static constexpr float StructureScorchSeconds = 2.2f;
    static constexpr int32_t DustPuffs = 8;
    static constexpr float DustSeconds = 0.5f;
    static constexpr float GlintSeconds = 0.42f;
    static constexpr float GlintMm = 6.0f;
    static constexpr float SparkleSeconds = 0.28f;
    static constexpr float SparkleMm = 2.2f;
    static constexpr float SpawnFlashSeconds = 0.12f;
    static constexpr float SpawnFlashMm = 3.0f;
    static constexpr float BeamSeconds = 1.6f;

    // --- Timing and sizes of the battle-event entry points and the V3 half ------------------------
    static constexpr float GlowSeconds = 0.07f;
    static constexpr float HitGlowSeconds = 0.09f;
    static constexpr float HitPuffSeconds = 0.6f;
    static constexpr float HitPuffMm = 3.2f;
    static constexpr float ColumnDelaySeconds = 0.35f;
    static constexpr float FallbackRoofMm = 18.0f;
    static constexpr float WakeBackMm = 7.0f;
    static constexpr float WakeLiftMm = 0.6f;
    static constexpr float WakeJumpMm = 30.0f;
    static constexpr int32_t MaxWakePuffsPerFrame = 2;
    static constexpr float LateColumnMinSeconds = 1.0f;
    // A late wreck column gets a death column's whole time (its life plus its delay) less the
    // wreck's age.
    static constexpr float LateColumnSeconds = 6.35f;
    static constexpr float GroundFxLift = 0.0002f;
    static constexpr float DiveAt = 0.5f;

    // --- Shape constants of the classic emitters -----------------------------------------------
    static constexpr float FlashAttack = 0.25f;
    static constexpr float FlashOutlineTip = 0.2f;
    static constexpr float FlashOutlineSide = 0.1f;
    static constexpr float FlashLayer = 0.06f;
    static constexpr float SparkTrailSeconds = 0.035f;
    static constexpr float SparkCoolAt = 0.3f;
    static constexpr float ChipSettleSeconds = 0.12f;
    static constexpr float ChipShrinkFrom = 0.78f;
    static constexpr float ChipShadeMin = 0.62f;
    static constexpr float ChipRestLift = 0.00035f;
    static constexpr float ChipLayerStep = 0.00003f;
    static constexpr float PuffShrinkFrom = 0.6f;
    static constexpr float PuffLit = 1.3f;
    static constexpr float ScorchShrinkFrom = 0.6f;
    static constexpr float ScorchLift = 0.00015f;
    static constexpr float ScorchCoreLayer = 0.0001f;
    // The shortest stored duration; shorter (and non-number) durations are raised to it.
    static constexpr float MinDuration = 0.01f;

    // --- Static defaults -----------------------------------------------------------------------
    // Whether wreck smoke follows the presenter's wreck anchors.
    static inline bool WreckSmokeFromAnchors = true;
    // The unit light direction that shades chips.
    static const Vector3 KeyLight;
    static const std::array<float, 10> DecagonCos;
    static const std::array<float, 10> DecagonSin;
    static const std::array<float, 6> HexagonCos;
    static const std::array<float, 6> HexagonSin;

    // --- What the presenter tells the effects about its board ------------------------------------
    class IGroundProbe
    {
    public:
        virtual ~IGroundProbe() = default;
        // Ground height in metres under the presenter-local point (x, z).
        virtual float GroundAt(float x, float z) = 0;
    };
    class IAnchors
    {
    public:
        virtual ~IAnchors() = default;
        // The k-th roof-fire anchor of a structure's visual, presenter-local; false when the
        // piece has no such anchor.
        virtual bool TryRoofFire(const EntityVisual& structure, int32_t k, Vector3& local) = 0;
        // The roof height in metres of a visual.
        virtual float RoofHeight(const EntityVisual& piece) = 0;
        // The smoke point and burn strength (0..1) of a wreck's visual; false when the visual is
        // no current wreck.
        virtual bool TryWreckSmoke(const EntityVisual& wreck, Vector3& local, float& burn) = 0;
    };

    // --- Classic records (colours are 8-bit RGBA; Age is negative while a delay runs) -----------
    struct Tracer
    {
        bool Alive = false;
        float Age = 0.0f;
        float Duration = 0.0f;
        float Width = 0.0f;
        // The shot's full line, kept for the probes; Start to End is the visible streak.
        Vector3 From;
        Vector3 To;
        Vector3 Start;
        Vector3 End;
        Color32 Color;
        Color32 Edge;
        Color32 Head;
    };
    struct Flash
    {
        bool Alive = false;
        bool Directional = false;
        float Age = 0.0f;
        float Duration = 0.0f;
        float Size = 0.0f;
        float Angle = 0.0f;
        float Spin = 0.0f;
        Vector3 Position;
        Vector3 Forward;
        Color32 Edge;
        Color32 Rays;
        Color32 Core;
    };
    struct Sparks
    {
        bool Alive = false;
        int32_t Count = 0;
        // Odd; every frame draws the streaks again from it.
        uint32_t Seed = 1;
        float Age = 0.0f;
        float Duration = 0.0f;
        float Spread = 0.0f;
        float Speed = 0.0f;
        float Gravity = 0.0f;
        float Width = 0.0f;
        Vector3 Origin;
        Vector3 Direction;
        Color32 Hot;
        Color32 Cool;
        Color32 Ember;
    };
    struct Chip
    {
        bool Alive = false;
        float Age = 0.0f;
        float Duration = 0.0f;
        float HalfLength = 0.0f;
        float HalfWidth = 0.0f;
        float Floor = 0.0f;
        float Gravity = 0.0f;
        // Flight time until the chip lands.
        float Land = 0.0f;
        float Yaw = 0.0f;
        float YawSpin = 0.0f;
        float Tilt = 0.0f;
        float TiltSpin = 0.0f;
        Vector3 Origin;
        Vector3 Velocity;
        Color32 Color;
    };
    struct Puff
    {
        bool Alive = false;
        float Age = 0.0f;
        float Duration = 0.0f;
        float R0 = 0.0f;
        float R1 = 0.0f;
        float Phase = 0.0f;
        // Metres pushed toward the eye.
        float Layer = 0.0f;
        Vector3 Origin;
        Vector3 Velocity;
        Color32 From;
        Color32 To;
    };
    struct Scorch
    {
        bool Alive = false;
        float Age = 0.0f;
        float Duration = 0.0f;
        float Radius = 0.0f;
        float Phase = 0.0f;
        Vector3 Center;
        Color32 Inner;
        Color32 Outer;
    };
    struct Ring
    {
        bool Alive = false;
        float Age = 0.0f;
        float Duration = 0.0f;
        float R0 = 0.0f;
        float R1 = 0.0f;
        float Width = 0.0f;
        Vector3 Center;
        Color32 Color;
    };
    struct Beam
    {
        bool Alive = false;
        float Age = 0.0f;
        float Duration = 0.0f;
        float Height = 0.0f;
        float Width = 0.0f;
        Vector3 Base;
        Color32 Color;
        Color32 Core;
    };

    // --- V3 records ----------------------------------------------------------------------------
    struct Missile
    {
        bool Alive = false;
        bool Rocket = false;
        float Age = 0.0f;
        float Flight = 0.0f;
        float U = 0.0f;
        FxBezier3 Arc;
        uint32_t Seed = 1;
        Color32 Body;
        Color32 Smoke;
        Color32 Exhaust;
    };
    struct Shell
    {
        bool Alive = false;
        float Age = 0.0f;
        float Flight = 0.0f;
        float Apex = 0.0f;
        float Ring = 0.0f;
        float U = 0.0f;
        Vector3 From;
        Vector3 To;
        Color32 Body;
        Color32 RingTint;
    };
    struct Rain
    {
        bool Alive = false;
        float Age = 0.0f;
        float Ring = 0.0f;
        float U = 0.0f;
        Vector3 Impact;
        uint32_t Seed = 1;
        Color32 Body;
        Color32 RingTint;
    };
    struct Explosion
    {
        bool Alive = false;
        bool Large = false;
        float Age = 0.0f;
        float Radius = 0.0f;
        float UnitLength = 0.0f;
        float U = 0.0f;
        Vector3 Ground;
        uint32_t Seed = 1;
        Color32 ChunkA;
        Color32 ChunkB;
        Color32 Flash;
    };
    struct Column
    {
        bool Alive = false;
        bool Anchored = false;
        int32_t EntityId = 0;
        float Age = 0.0f;
        float Life = 0.0f;
        float HeightMm = 0.0f;
        float U = 0.0f;
        float Burn = 0.0f;
        Vector3 Base;
        uint32_t Seed = 1;
    };
    struct Crater
    {
        bool Alive = false;
        float Age = 0.0f;
        float Life = 0.0f;
        float Radius = 0.0f;
        Vector3 Ground;
        uint32_t Seed = 1;
    };
    struct Dust
    {
        bool Alive = false;
        float Age = 0.0f;
        float U = 0.0f;
        Vector3 Origin;
        Vector3 Back;
        uint32_t Seed = 1;
        Color32 Tint;
    };
    struct Sprite
    {
        bool Alive = false;
        bool Additive = false;
        float Age = 0.0f;
        float Life = 0.0f;
        float Size0 = 0.0f;
        float Size1 = 0.0f;
        float Strength = 0.0f;
        float Rise = 0.0f;
        float Emissive = 0.0f;
        FxSequence Sequence = FxSequence::Fireball;
        Vector3 Position;
        Color32 Tint;
        int32_t Layer = 0;
    };
    struct Flare
    {
        bool Alive = false;
        float Age = 0.0f;
        float U = 0.0f;
        Vector3 Centre;
        uint32_t Seed = 1;
        Color32 Tint;
    };
    struct Repair
    {
        bool Alive = false;
        float Age = 0.0f;
        float Radius = 0.0f;
        Vector3 Centre;
        Color32 Tint;
    };
    struct Burn
    {
        bool Alive = false;
        int32_t Id = 0;
        int32_t Seen = 0;
        int32_t Anchors = 0;
        float Since = 0.0f;
        float Hp = 0.0f;
        float U = 0.0f;
        uint32_t Seed = 1;
    };
    struct Site
    {
        bool Alive = false;
        int32_t Id = 0;
        int32_t Seen = 0;
        float Footprint = 0.0f;
        float Cut = 0.0f;
        float U = 0.0f;
        Vector3 Base;
        uint32_t Seed = 1;
    };
    struct Wake
    {
        bool Alive = false;
        int32_t Id = 0;
        int32_t Seen = 0;
        float X = 0.0f;
        float Z = 0.0f;
        float Carry = 0.0f;
        uint32_t Seed = 1;
    };

    // --- Construction ----------------------------------------------------------------------------
    // Every pool is allocated here, once; nothing grows afterwards.
    EffectsSystem();
    ~EffectsSystem();
    EffectsSystem(const EffectsSystem&) = delete;
    EffectsSystem& operator=(const EffectsSystem&) = delete;

    // --- Frame -----------------------------------------------------------------------------------
    // Ages every live record by dt seconds and retires those past their duration.
    void Update(float dt) noexcept;
    // The raised views: scorches on the relief while the view has risen, then chips, puffs,
    // tracers, sparks, flashes and beams.
    void EmitSolids(OverlayBatch& fx, float heightScale, float lift, Vector3 viewer) noexcept;
    // The same pieces for the flattened screen view: heights as they are, layered alphas, and
    // billboards turned toward the virtual camera.
    void EmitSolidsFlattened(OverlayBatch& fx, Vector3 viewer, float rise,
                             Vector3 towardVirtualCamera) noexcept;
    // Scorches on the table batch, fading out as the view rises.
    void EmitScorchMarks(OverlayBatch& ground, float heightScale) noexcept;
    void EmitRings(OverlayBatch& ground) noexcept;
    // Retires every record; cursors, seed and view state stay.
    void Clear() noexcept;

    // --- View state ------------------------------------------------------------------------------
    void SetView(float heightScale, float lift, Vector3 viewer) noexcept;
    // How far billboards turn from lying flat toward the viewer at a height scale.
    static float Raise(float heightScale) noexcept;

    // --- Probes ----------------------------------------------------------------------------------
    // Live records of both halves; records still waiting out a delay count.
    int32_t ActiveCount() const noexcept;
    int32_t ActiveTracerCount() const noexcept { return ActiveOf(Kind::Tracer); }
    // 0 for a value outside the enumeration.
    int32_t ActiveOf(Kind kind) const noexcept;
    // Beam and any value outside the enumeration give the beam pool's 4.
    static int32_t CapacityOf(Kind kind) noexcept;
    // The tracer slot written last (the last slot on a fresh system): its line and core colour,
    // and whether it is live.
    bool TryGetNewestTracer(Vector3& from, Vector3& to, Color32& color) const noexcept;
    bool TryGetNewestFlash(Vector3& position) const noexcept;
    // Explosions the dive cap has refused.
    int32_t DiveCapRefusals() const noexcept { return _diveCapRefusals; }

    // --- Per-shot randomness -----------------------------------------------------------------------
    // One step of the shot seed (wrapping 32-bit arithmetic); the result has bit 0 set.
    uint32_t NextSeed() noexcept;

    // --- Classic spawns (each takes the next slot of its pool) --------------------------------------
    void SpawnTracer(Vector3 from, Vector3 to, Vector3 start, Vector3 end, float duration, float width,
                     Color32 color, Color32 edge, Color32 head) noexcept;
    // The streak is the whole line, and all three colours are color.
    void SpawnTracer(Vector3 from, Vector3 to, float duration, float width, Color32 color) noexcept;
    // A zero forward makes a turning star; any other points it.
    void SpawnFlash(Vector3 position, Vector3 forward, float size, float duration, float delay, float angle,
                    float spin, Color32 edge, Color32 rays, Color32 core) noexcept;
    // At most MaxSparkStreaks streaks; a zero direction shoots up.
    void SpawnSparks(Vector3 origin, Vector3 direction, int32_t count, float spread, float speed,
                     float gravity, float width, float duration, float delay, uint32_t seed, Color32 hot,
                     Color32 cool, Color32 ember) noexcept;
    // A floor above the flight's apex is lowered to the apex, so that the chip still lands.
    void SpawnChip(Vector3 origin, Vector3 velocity, float floor, float gravity, float halfLength,
                   float halfWidth, float duration, float delay, float yaw, float yawSpin, float tilt,
                   float tiltSpin, Color32 color) noexcept;
    void SpawnPuff(Vector3 origin, Vector3 velocity, float r0, float r1, float duration, float delay,
                   float phase, float layer, Color32 from, Color32 to) noexcept;
    void SpawnScorch(Vector3 ground, float radius, float duration, float phase, Color32 inner,
                     Color32 outer) noexcept;
    void SpawnRing(Vector3 center, float r0, float r1, float width, float duration, Color32 color) noexcept;
    void SpawnBeam(Vector3 basePosition, float height, float width, float duration, Color32 color,
                   Color32 core) noexcept;

    // --- Board events (u: metres per model mm; footprint, roof and height in metres) -------------------
    void ConstructionStarted(float x, float z, float ground, float footprint, float u,
                             const OverlayColors& colors) noexcept;
    void ConstructionCompleted(float x, float z, float ground, float footprint, float roof, float u,
                               Side side, const OverlayColors& colors) noexcept;
    void UnitProduced(float x, float z, float ground, float height, float u, Side side,
                      const OverlayColors& colors) noexcept;
    // Always in the player's colours: the relay only announces the player's capture.
    void RelayCapture(Vector3 dish, float u, const OverlayColors& colors) noexcept;

    // --- Battle-event entry points (the presenter calls them between frames) ------------------------
    // from: the muzzle point; to: the target's centre; reach: how far in front of from the
    // visible shot starts; hull: the target's hull radius. The timed form carries the flight
    // time and ground point of the simulation's pending shell (impactSeconds < 0: none).
    void Shot(Vector3 from, Vector3 to, float reach, float hull, float u, EntityType shooter, Side side,
              const OverlayColors& colors) noexcept;
    void Shot(Vector3 from, Vector3 to, float reach, float hull, float u, EntityType shooter, Side side,
              const OverlayColors& colors, float impactSeconds, Vector3 impact) noexcept;
    // The classic shot.
    void Shot(Vector3 from, Vector3 to, float reach, float hull, float u, bool heavy, Side side,
              const OverlayColors& colors) noexcept;
    // The streak, muzzle flash and (sparkDelay >= 0) impact sparks every shot shares; answers the
    // visible ends and the horizontal direction.
    void ShotCore(Vector3 from, Vector3 to, float reach, float hull, float u, float tracerWidthMm,
                  float flashMm, Side side, const OverlayColors& colors, float sparkDelay, Vector3& start,
                  Vector3& end, Vector3& dir) noexcept;
    // (x, z) and floor: where the entity stood; centre: the height of its centre above floor;
    // footprint: its width in metres (0 for units); ground may be null.
    void Death(float x, float z, float floor, float centre, bool structure, float footprint, float u,
               Side side, const OverlayColors& colors, uint32_t seed, IGroundProbe* ground, bool wreck,
               int32_t entityId) noexcept;
    // The classic death.
    void Death(float x, float z, float floor, float centre, bool structure, float footprint, float u,
               Side side, const OverlayColors& colors, uint32_t seed, IGroundProbe* ground) noexcept;
    // The V3 half only (nothing while it is off).
    void Impact(Vector3 point, float u, Side side, const OverlayColors& colors) noexcept;
    void BarrageWarning(Vector3 centre, float u, Side side, const OverlayColors& colors,
                        uint32_t seed) noexcept;
    void BarrageShell(Vector3 impact, float secondsToImpact, float splashRadius, float u, Side side,
                      const OverlayColors& colors, uint32_t seed) noexcept;
    void FieldRepair(Vector3 centre, float radius, Side side, const OverlayColors& colors) noexcept;

    // --- Census and V3 probes ----------------------------------------------------------------------
    FxCensus TakeCensus() const noexcept;
    // Whether a trail puff of a missile of that flight shows at that age.
    static bool TrailShows(float age, float flight) noexcept;
    static float Distance(Vector3 a, Vector3 b) noexcept { return (a - b).Length(); }
    // Live records of a V3 pool, delayed ones included; 0 for a value outside the enumeration.
    int32_t ActiveOf(V3Kind kind) const noexcept;
    // Site and any value outside the enumeration give 8.
    static int32_t CapacityOf(V3Kind kind) noexcept;
    int32_t ActiveV3Count() const noexcept;
    // The slot written last; the outputs are written even when it is not alive.
    bool TryGetNewestExplosion(Vector3& ground, float& radius, bool& large) const noexcept;
    bool TryGetNewestColumn(Vector3& basePoint, float& heightMm, float& life) const noexcept;
    // The live column of an entity (lowest slot first); all zero and false when there is none.
    bool TryGetColumnOf(int32_t entityId, Vector3& basePoint, float& burn, float& age,
                        float& life) const noexcept;
    void SetDiveCapRefusals(int32_t value) noexcept { _diveCapRefusals = value; }

    // --- V3 switch and view --------------------------------------------------------------------------
    // Switching off retires the whole half first; the renderer, probe and anchors are kept only
    // while the half is on.
    void SetV3(bool on, FxRenderer* renderer, IGroundProbe* ground, IAnchors* anchors) noexcept;
    // Retires every V3 record and frees the dive cap; cursors, clock and seed stay.
    void ClearV3() noexcept;
    bool V3() const noexcept { return _v3; }
    FxRenderer* Renderer() const noexcept { return _renderer; }
    float Clock() const noexcept { return _clock; }
    // A zero or non-number gaze becomes (0, 0, 1); it is kept unnormalised.
    void SetViewState(float dive, Vector3 eyeLocal, Vector3 gazeLocal) noexcept;
    bool InDive() const noexcept { return _dive >= DiveAt; }
    bool OnScreen(Vector3 relief) const noexcept;

    // --- V3 spawns (each but SpawnColumn takes the next slot of its pool) -----------------------------
    void SpawnMissile(Vector3 start, Vector3 end, float flight, bool rocket, float u, Color32 body,
                      Color32 smoke, Color32 exhaust) noexcept;
    void SpawnShell(Vector3 start, Vector3 impact, float flight, float ring, float u, Color32 body,
                    Color32 ringTint) noexcept;
    void SpawnExplosion(Vector3 ground, float radius, float unitLength, float u, bool large, float delay,
                        uint32_t seed, Color32 chunkA, Color32 chunkB, Color32 flash) noexcept;
    void SpawnCrater(Vector3 ground, float radius, float life, float delay, uint32_t seed) noexcept;
    // A free slot, else the non-burning column with the least life left; -1 when every column
    // burns.
    int32_t SpawnColumn(Vector3 basePoint, float heightMm, float life, float delay, float u, uint32_t seed,
                        int32_t entityId) noexcept;
    void SpawnSprite(Vector3 position, bool additive, FxSequence sequence, float size0, float size1,
                     float strength, float life, float delay, float rise, float emissive, Color32 tint,
                     int32_t layer) noexcept;
    // A burning column that has not begun to fade is never replaced.
    bool ColumnBurning(int32_t slot) const noexcept;

    // --- V3 observation (every frame while the half is on) ----------------------------------------------
    // Keeps construction sites, burning structures, unit wakes and wreck columns in step with the
    // shown visuals; records of entities not seen this frame are retired.
    void Observe(std::span<EntityVisual* const> active, std::span<EntityVisual* const> wrecks, float u,
                 float dt, const OverlayColors& colors) noexcept;
    void TrackSite(const EntityVisual& visual, float u) noexcept;
    void TrackBurn(const EntityVisual& visual, float u) noexcept;
    void TrackWake(const EntityVisual& visual, float u, float dt, const OverlayColors& colors) noexcept;
    void FollowWrecks(std::span<EntityVisual* const> wrecks, float dt) noexcept;
    // A column for a burning wreck that has none yet, while at least a second of its smoke is left.
    void TrackWreckSmoke(int32_t entityId, Vector3 smoke, float burn, float ageSeconds, bool structure,
                         float u) noexcept;

    // --- V3 frame --------------------------------------------------------------------------------------
    // Advances the clock (also while the half is off) and retires records at their pools' ends.
    void UpdateV3(float dt) noexcept;
    static float ExplosionLife(bool large) noexcept { return large ? 1.6f : 1.2f; }
    // Site sparks into fx, then everything else through the renderer.
    void EmitV3(OverlayBatch& fx) noexcept;

    // --- V3 helpers --------------------------------------------------------------------------------------
    static FxVec3 F(Vector3 v) noexcept { return {v.x, v.y, v.z}; }
    static Vector3 V(const FxVec3& v) noexcept { return {v.X, v.Y, v.Z}; }
    // Red, green and blue kept; alpha 255 - layer in every view.
    static Color32 Layered255(Color32 color, int32_t layer) noexcept;
    // Red, green and blue kept; alpha the clamped strength in bytes, halves to even.
    static Color32 Strength(Color32 color, float strength) noexcept;
    // The instance colour of a mesh effect; the colour's alpha is ignored.
    static Platform::Vector4 Tint(Color32 color) noexcept;
    static Platform::Matrix4x4 Basis(Vector3 position, Vector3 x, Vector3 y, Vector3 z) noexcept;
    static Platform::Matrix4x4 AxisAngle(Vector3 position, Vector3 axis, float angle, float scale) noexcept;
    void SquashY(Platform::Matrix4x4& m) const noexcept;
    // A flying mesh whose local x axis points along its motion.
    Platform::Matrix4x4 Solid(Vector3 p, Vector3 forward, float scale) const noexcept;
    // Quads in relief space, at the drawn height of the current view. The billboards go to the
    // renderer's additive or clip batch; a ground quad lies 0.2 mm above the ground, turned by
    // angle; a standing quad rises from its base with its top moved sideways by lean.
    void AdditiveBillboard(Vector3 p, float half, FxSequence sequence, int32_t frame, float strength,
                           Color32 tint) noexcept;
    void ClipBillboard(Vector3 p, float half, FxSequence sequence, int32_t frame, float emissive,
                       float coverage, Color32 tint, int32_t layer) noexcept;
    void GroundQuad(FxBatch& batch, Vector3 g, float half, float angle, Platform::Vector4 rect,
                    float emissive, float coverage, Color32 color) noexcept;
    void StandingQuad(FxBatch& batch, Vector3 base, float width, float height, Vector3 lean,
                      Platform::Vector4 rect, float emissive, float coverage, Color32 color) noexcept;

    // --- Helpers of the classic half ------------------------------------------------------------------
    // Xorshift step of state; the low 24 bits over 16777215, in 0..1 inclusive.
    static float NextRandom(uint32_t& state) noexcept;
    // Seconds until a body launched at height y0 with vertical speed vy falls to floor; the
    // largest float when nothing pulls it down.
    static float LandingTime(float y0, float vy, float g, float floor) noexcept;
    // A launch speed decaying linearly to zero at life, plus gravity.
    static Vector3 SparkAt(Vector3 origin, Vector3 dir, float speed, float gravity, float t,
                           float life) noexcept;
    // Red, green and blue times k, truncated and capped at 255; alpha kept.
    static Color32 Shade(Color32 color, float k) noexcept;
    // Channel by channel from one colour to another, f clamped to 0..1, truncated toward zero.
    static Color32 LerpColor(Color32 from, Color32 to, float f) noexcept;
    static uint8_t Channel(uint8_t v, float k) noexcept;

private:
    // --- Frame helpers ---------------------------------------------------------------------------
    // The slot at the cursor, live and otherwise zeroed, whether or not it held a live record.
    template <typename Record>
    static Record& Take(std::vector<Record>& pool, int32_t& cursor) noexcept
    {
        Record& record = pool[static_cast<size_t>(cursor)];
        cursor = (cursor + 1) % static_cast<int32_t>(pool.size());
        record = Record{};
        record.Alive = true;
        return record;
    }
    // max(duration, MinDuration), with a non-number raised too.
    static float StoredDuration(float duration) noexcept
    {
        return duration > MinDuration ? duration : MinDuration;
    }
    // The start age of a delayed record; a negative or non-number delay starts at once.
    static float StartAge(float delay) noexcept { return delay > 0.0f ? -delay : 0.0f; }
    void EmitPieces(OverlayBatch& fx) noexcept;

    // --- View helpers (EffectsSystem.cpp) -------------------------------------------------------------
    float DrawnHeight(float y) const noexcept { return _flattened ? y : _lift + y * _heightScale; }
    Vector3 Visual(Vector3 relief) const noexcept { return {relief.x, DrawnHeight(relief.y), relief.z}; }
    void Facing(Vector3 p, Vector3& right, Vector3& up, Vector3& toEye) const noexcept;
    void FacingFlattened(Vector3 d, Vector3& right, Vector3& up, Vector3& toEye) const noexcept;
    Vector3 Across(Vector3 axis, Vector3 p, Vector3& toEye) const noexcept;
    Color32 Layered(Color32 color, int32_t layer) const noexcept;

    // --- Classic emitters (EffectsSystem.Classic.cpp) ---------------------------------------------------
    void EmitScorches(OverlayBatch& batch, float weight, bool onRelief) noexcept;
    void EmitChips(OverlayBatch& batch) noexcept;
    void EmitPuffs(OverlayBatch& batch) noexcept;
    void EmitTracers(OverlayBatch& batch) noexcept;
    void EmitSparks(OverlayBatch& batch) noexcept;
    void EmitFlashes(OverlayBatch& batch) noexcept;
    void EmitBeams(OverlayBatch& batch) noexcept;
    static void Star(OverlayBatch& batch, Vector3 c, Vector3 ax, Vector3 ay, float r, float front, float back,
                     float half, float side, float sideHalf, float grow, float widen, Color32 color) noexcept;

    // --- Entry-point helpers (EffectsSystem.Events.cpp) ---------------------------------------------------
    void SpawnImpact(Vector3 point, float u, Side side, const OverlayColors& colors, float delay) noexcept;
    // The table rings and spark burst every death starts with; top: the height of its centre.
    void DeathBurst(float x, float z, float top, bool structure, float u, Side side,
                    const OverlayColors& colors, uint32_t seed) noexcept;
    // Whether a V3 death at a point may be large: the dive cap, on screen in the dive view only.
    bool AllowLarge(Vector3 point) noexcept;

    // --- V3 keyed pools and emitters (Effects/EffectsSystem.V3*.cpp) ---------------------------------------
    template <typename Record>
    static int32_t FindOrFree(std::vector<Record>& pool, int32_t id) noexcept;
    void EmitSiteSparks(OverlayBatch& fx) noexcept;
    void EmitMissiles() noexcept;
    void EmitShells() noexcept;
    void EmitExplosions() noexcept;
    void EmitColumns() noexcept;
    void EmitCraters() noexcept;
    void EmitDust() noexcept;
    void EmitSprites() noexcept;
    void EmitFlares() noexcept;
    void EmitRepairs() noexcept;
    void EmitFlames() noexcept;

    // --- Classic pools ----------------------------------------------------------------------------
    std::vector<Tracer> _tracers;
    std::vector<Flash> _flashes;
    std::vector<Sparks> _sparks;
    std::vector<Chip> _chips;
    std::vector<Puff> _puffs;
    std::vector<Scorch> _scorches;
    std::vector<Ring> _rings;
    std::vector<Beam> _beams;
    // The next slot of each pool; never reset, so a full pool replaces its oldest record.
    int32_t _nextTracer = 0;
    int32_t _nextFlash = 0;
    int32_t _nextSpark = 0;
    int32_t _nextChip = 0;
    int32_t _nextPuff = 0;
    int32_t _nextScorch = 0;
    int32_t _nextRing = 0;
    int32_t _nextBeam = 0;

    // --- V3 pools (the keyed burns, sites and wakes have no cursor) ---------------------------------
    std::vector<Missile> _missiles;
    std::vector<Shell> _shells;
    std::vector<Rain> _rain;
    std::vector<Explosion> _explosions;
    std::vector<Column> _columns;
    std::vector<Crater> _craters;
    std::vector<Dust> _dust;
    std::vector<Sprite> _sprites;
    std::vector<Flare> _flares;
    std::vector<Repair> _repairs;
    std::vector<Burn> _burns;
    // Four flame anchors per burn slot.
    std::vector<Vector3> _burnAnchors;
    std::vector<Site> _sites;
    std::vector<Wake> _wakes;
    int32_t _nextMissile = 0;
    int32_t _nextShell = 0;
    int32_t _nextRain = 0;
    int32_t _nextExplosion = 0;
    int32_t _nextColumn = 0;
    int32_t _nextCrater = 0;
    int32_t _nextDust = 0;
    int32_t _nextSprite = 0;
    int32_t _nextFlare = 0;
    int32_t _nextRepair = 0;

    // --- V3 switch and view (non-null renderer, probe and anchors only while the half is on) --------
    bool _v3 = false;
    FxRenderer* _renderer = nullptr;
    IGroundProbe* _probe = nullptr;
    IAnchors* _anchors = nullptr;
    float _clock = 0.0f;
    float _dive = 0.0f;
    Vector3 _eye;
    Vector3 _gaze{0.0f, 0.0f, 1.0f};
    FxExplosionCap _cap;
    int32_t _observeFrame = 0;
    Color32 _sparkHot;
    Color32 _sparkCool;
    Color32 _sparkEmber;
    int32_t _diveCapRefusals = 0;

    // --- View state shared by every emitter ---------------------------------------------------------
    float _heightScale = 1.0f;
    float _lift = 0.0f;
    // 0: billboards lie flat facing up; 1: they face the viewer.
    float _raise = 1.0f;
    // The vertical squash of chips, at least MinFlatten.
    float _flatten = 1.0f;
    Vector3 _viewer;
    // Set only while the flattened screen view is being emitted.
    bool _flattened = false;
    Vector3 _towardVc;

    // --- Scratch and randomness ----------------------------------------------------------------------
    std::array<Vector3, 10> _rim;
    uint32_t _seed = InitialSeed;
};

} // namespace Duskvane::Presentation

#pragma once
// A fresh effects system with headless batches of the presenter's sizes, and the two ways a
// frame draws it: the raised views and the flattened screen view.

#include "Presentation/EffectsSystem.h"
#include "Presentation/OverlayBatch.h"

#include <gtest/gtest.h>

namespace Duskvane::Tests
{

class EffectsSystemTest : public ::testing::Test
{
protected:
    using EffectsSystem = Presentation::EffectsSystem;
    using Kind = EffectsSystem::Kind;
    using OverlayBatch = Presentation::OverlayBatch;
    using Vector3 = Platform::Vector3;
    using Color32 = Platform::Color32;

    // Colours whose own alpha differs from every layered alpha (255 - layer).
    static constexpr Color32 ColorA{200, 40, 30, 180};
    static constexpr Color32 ColorB{30, 200, 40, 170};
    static constexpr Color32 ColorC{40, 30, 200, 160};
    // Above and in front of the board's origin.
    static constexpr Vector3 Viewer{0.0f, 0.6f, -0.8f};

    void Raised(float heightScale = 1.0f, float lift = 0.0f)
    {
        fx.Begin();
        effects.EmitSolids(fx, heightScale, lift, Viewer);
    }
    void Flattened(float rise = 0.5f, Vector3 toward = {0.0f, 1.0f, 0.0f})
    {
        fx.Begin();
        effects.EmitSolidsFlattened(fx, Viewer, rise, toward);
    }
    void Ground(float heightScale)
    {
        table.Begin();
        effects.EmitScorchMarks(table, heightScale);
        effects.EmitRings(table);
    }

    Vector3 At(int32_t i) const { return fx.Positions()[static_cast<size_t>(i)]; }
    Color32 ColorAt(int32_t i) const { return fx.Colors()[static_cast<size_t>(i)]; }

    // Spawns of one record each with round numbers, enough to see every piece drawn.
    void OneTracer(float duration = 1.0f)
    {
        effects.SpawnTracer({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, duration, 0.01f, ColorA, ColorB,
                            ColorC);
    }
    void OneFlash(float delay = 0.0f, Vector3 forward = {})
    {
        effects.SpawnFlash({0, 0.01f, 0}, forward, 1.0f, 1.0f, delay, 0.0f, 0.0f, ColorA, ColorB, ColorC);
    }
    void OneSparks(int32_t count = 6, float delay = 0.0f)
    {
        effects.SpawnSparks({0, 0.01f, 0}, {0, 1, 0}, count, 0.5f, 1.0f, 0.0f, 0.002f, 1.0f, delay, 12345u,
                            ColorA, ColorB, ColorC);
    }
    void OneChip(Color32 color = ColorA, float delay = 0.0f)
    {
        effects.SpawnChip({0, 0.01f, 0}, {0.1f, 0, 0}, 0.0f, 1.0f, 0.002f, 0.001f, 1.0f, delay, 0.0f, 0.0f,
                          0.0f, 0.0f, color);
    }
    void OnePuff(float delay = 0.0f)
    {
        effects.SpawnPuff({0, 0.01f, 0}, {0, 0, 0}, 0.2f, 1.0f, 1.0f, delay, 0.0f, 0.0f, ColorA, ColorB);
    }
    void OneScorch(float duration = 1.0f)
    {
        effects.SpawnScorch({0, 0, 0}, 1.0f, duration, 0.0f, ColorA, ColorB);
    }
    void OneRing(float width = 0.001f)
    {
        effects.SpawnRing({0, 0.002f, 0}, 0.01f, 0.03f, width, 1.0f, ColorA);
    }
    void OneBeam(float width = 0.004f) { effects.SpawnBeam({0, 0, 0}, 0.07f, width, 1.0f, ColorA, ColorB); }

    EffectsSystem effects;
    OverlayBatch fx{OverlayBatch::EffectsVertices, OverlayBatch::EffectsIndices};
    OverlayBatch table{OverlayBatch::TableOverlayVertices, OverlayBatch::TableOverlayIndices};
};

} // namespace Duskvane::Tests

// Per-frame paths of the presentation foundation allocate nothing once their arrays exist: an
// overlay batch filled with every kind of shape and uploaded, a blob-shadow frame, and a motion
// step for a full battle's 60 units.

#include "Platform/Render/Material.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Scene/Scene.h"
#include "Presentation/BlobShadowBatch.h"
#include "Presentation/OverlayBatch.h"
#include "Presentation/OverlayIcons.h"
#include "Presentation/Pieces/UnitMotion.h"
#include "Support/AllocationScope.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace Duskvane::Tests
{
namespace
{

using Platform::Color32;
using Platform::Vector3;
using Presentation::OverlayBatch;

// Draws one whole frame between Begin and End: 60 rounds of eleven shape calls, 660 in all. Only
// the dashed ring and the icon take pulse, so frames with another pulse repeat the same calls with
// slightly different input.
void FillFrame(OverlayBatch& batch, float pulse)
{
    const Color32 c(200, 100, 50, 255);
    batch.Begin();
    for (int32_t i = 0; i < 60; ++i)
    {
        const Vector3 p{0.01f * static_cast<float>(i), 0.002f, 0.3f};
        batch.RoundedTriangleStroke(p, 0.0082f, 0.003f, 0.0016f, c);
        batch.Ring(p, 0.0116f, 0.0132f, 32, c);
        batch.DashedRing(p, 0.018f, 0.02f, 8, 0.5f, pulse, c);
        // The remainder keeps the role within 0 to 12: round 12 uses value 12 and round 13 starts
        // again at 0.
        batch.Icon(Presentation::OverlayIcons::Role(static_cast<EntityType>(i % 13)), p, 0.013f, pulse, c);
        batch.Rect(p.x, p.z, p.x + 0.016f, p.z + 0.0022f, 0.002f, c);
        batch.RectOutline(p.x, p.z, p.x + 0.03f, p.z + 0.03f, 0.002f, 0.0016f, c);
        batch.CornerBrackets(p.x, p.z, p.x + 0.03f, p.z + 0.03f, 0.002f, 0.0016f, 0.006f, c);
        batch.Line(p, p + Vector3(0.02f, 0, 0.01f), 0.0012f, c);
        batch.Disc(p, 0.003f, 12, c);
        batch.Stem(p, 0.01f, 0.00055f, c);
        batch.Beam(p, p + Vector3(0.01f, 0.02f, 0), 0.001f, c);
    }
    batch.End();
}

class SteadyStateAllocationTest : public RenderTest
{
};

TEST_F(SteadyStateAllocationTest, OverlayFrameAllocatesNothing)
{
    Platform::Scene scene;
    Platform::Material material(RequireShader("Duskvane/Overlay"), "Duskvane.TableOverlay");
    // The batch is given the material's address, so the material is declared first and outlives
    // it.
    OverlayBatch batch("TableOverlay", scene.CreateNode("Board"), &material, OverlayBatch::TableOverlayVertices,
                       OverlayBatch::TableOverlayIndices, Platform::Bounds({0.5f, 0.09f, 0.5f}, {1.4f, 0.24f, 1.4f}));
    FillFrame(batch, 0.0f); // the mesh's own arrays grow once
    ASSERT_GT(batch.VertexCount(), 0);
    // A frame that dropped shapes would have done less work, and a zero allocation count would
    // then prove little. The ASSERT stops the test before measuring.
    ASSERT_EQ(batch.DroppedPrimitives(), 0);
    // The scope must open after the first frame, or that frame's one-time growth would be counted.
    Testing::AllocationScope scope;
    FillFrame(batch, 0.5f);
    FillFrame(batch, 0.7f);
    EXPECT_EQ(scope.Close(), 0);
}

TEST_F(SteadyStateAllocationTest, BlobShadowFrameAllocatesNothing)
{
    Platform::Scene scene;
    Platform::Material material(RequireShader("Duskvane/BlobShadow"), "Duskvane.BlobShadow");
    Presentation::BlobShadowBatch shadows(scene.CreateNode("Relief"), &material,
                                          Presentation::BlobShadowBatch::BlobShadowCapacity, {});
    auto frame = [&shadows] {
        shadows.Begin();
        // Ten more shadows than fit: 170 added and 10 dropped leaves 160, so the overflow path is
        // measured too.
        for (int32_t i = 0; i < 170; ++i)
        {
            const float x = 0.01f * static_cast<float>(i);
            shadows.Add({x, 0, 0}, {x + 0.01f, 0, 0}, {x + 0.01f, 0, 0.01f}, {x, 0, 0.01f}, 0.6f, {x, 0, 0});
        }
        shadows.End();
    };
    frame();
    Testing::AllocationScope scope;
    frame();
    EXPECT_EQ(scope.Close(), 0);
    // Two frames have run by now, so 10 rather than 20 shows that the count starts afresh with
    // each frame.
    EXPECT_EQ(shadows.Dropped(), 10);
}

TEST(SteadyStateAllocation, UnitMotionStepAllocatesNothing)
{
    std::array<Presentation::UnitMotionState, 60> states{};
    // There is no warm-up here, so even the first step of a fresh state must not allocate.
    Testing::AllocationScope scope;
    for (int32_t frame = 0; frame < 10; ++frame)
    {
        for (size_t i = 0; i < states.size(); ++i)
        {
            // The angle differs per unit and grows by 0.05 each frame, so the inputs below keep
            // moving along a circle of radius 100. Even and odd units take opposite flags.
            const float a = 0.05f * static_cast<float>(frame) + 0.1f * static_cast<float>(i);
            Presentation::UnitMotion::Step(states[i], 100.0f * std::cos(a), 100.0f * std::sin(a), a, 1.0f, 0.0f,
                                           i % 2 == 0, 1.0f / 72.0f);
        }
    }
    EXPECT_EQ(scope.Close(), 0);
}

} // namespace
} // namespace Duskvane::Tests

// The layered terrain's per-frame pass in the dive allocates nothing.

#include "Presentation/Terrain/TerrainView.h"

#include "Presentation/Terrain/TerrainSceneFixture.h"
#include "Support/AllocationScope.h"

#include <gtest/gtest.h>

namespace Duskvane::Tests
{
namespace
{

using Platform::Vector3;

class TerrainFrameAllocationTest : public TerrainSceneTest
{
};

TEST_F(TerrainFrameAllocationTest, TheDiveFramePassAllocatesNothing)
{
    auto* view = terrain->AddComponent<Presentation::TerrainView>();
    view->Build(PackedField("harbour-delta"), 0.025f, nullptr, nullptr);
    const auto frame = [view](float dive, Vector3 eye)
    {
        view->SetKeyLight({-0.3f, 0.8f, -0.4f});
        view->SetDive(dive);
        view->UpdateLods(eye);
    };
    // Warm-up: every level switch and the border's first clip-variant swap happen once.
    frame(0.3f, {0.0f, 0.1f, 0.0f});
    frame(0.8f, {5.0f, 0.1f, 5.0f});
    frame(0.8f, {0.0f, 0.1f, 0.0f});
    Testing::AllocationScope scope;
    for (int32_t n = 0; n < 20; ++n)
        frame(n % 2 == 0 ? 0.8f : 0.3f,
              {0.02f * static_cast<float>(n % 5), 0.1f, 0.3f * static_cast<float>(n % 3)});
    EXPECT_EQ(scope.Close(), 0);
}

} // namespace
} // namespace Duskvane::Tests

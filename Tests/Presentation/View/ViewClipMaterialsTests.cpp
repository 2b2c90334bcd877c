/*
 * Checks the cache that keeps one clipped clone per base material. ClipOf creates the clone on
 * first request and returns the same one afterwards, SyncAll copies later changes of the base into
 * it, and Destroy empties the cache, which can then be filled again.
 */
#include "Presentation/View/ViewClipMaterials.h"

#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Render/ShaderProperty.h"

#include <gtest/gtest.h>

namespace Duskvane::Tests
{
namespace
{

using Presentation::ViewClipMaterials;

class ViewClipMaterialsTest : public RenderTest
{
};

TEST_F(ViewClipMaterialsTest, OneClonePerBaseKeptInStepAndDestroyed)
{
    const auto shader = RequireShader(Platform::ShaderLibrary::UnlitShaderName);
    Platform::Material base(shader, "Duskvane.TableOverlay");
    base.SetRenderQueue(2001);
    ViewClipMaterials clips;
    // A null base gives null and adds no entry, as the count of 1 below confirms.
    EXPECT_EQ(nullptr, clips.ClipOf(nullptr));
    Platform::Material* clip = clips.ClipOf(&base);
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ(clip, clips.ClipOf(&base));
    EXPECT_EQ(1, clips.Count());
    EXPECT_EQ("Duskvane.TableOverlay.Clip", clip->Name());
    EXPECT_TRUE(clip->IsKeywordEnabled(ViewClipMaterials::Keyword));
    EXPECT_FALSE(base.IsKeywordEnabled(ViewClipMaterials::Keyword));
    EXPECT_TRUE(clips.IsClip(clip));
    EXPECT_FALSE(clips.IsClip(&base));
    EXPECT_FALSE(clips.IsClip(nullptr));
    // InteriorOf leads from a clone back to its base, and returns a material that is not a clone
    // unchanged.
    EXPECT_EQ(&base, clips.InteriorOf(clip));
    EXPECT_EQ(&base, clips.InteriorOf(&base));

    // The base changes; the clone follows on the next sync and keeps its keyword.
    const int32_t id = Platform::ShaderProperty::ToId("_BaseColor");
    base.SetColor(id, {0.2f, 0.4f, 0.6f, 1.0f});
    base.SetRenderQueue(3050);
    // The base does not have the clip keyword, so the sync must not carry that state over to the
    // clone.
    clips.SyncAll();
    EXPECT_EQ(base.GetColor(id), clip->GetColor(id));
    EXPECT_EQ(3050, clip->RenderQueue());
    EXPECT_TRUE(clip->IsKeywordEnabled(ViewClipMaterials::Keyword));

    // The old clone pointer is not used past this point; asking again creates a new entry.
    clips.Destroy();
    EXPECT_EQ(0, clips.Count());
    EXPECT_NE(nullptr, clips.ClipOf(&base));
    EXPECT_EQ(1, clips.Count());

    ViewClipMaterials::SetKeyword(&base, true);
    EXPECT_TRUE(base.IsKeywordEnabled(ViewClipMaterials::Keyword));
    ViewClipMaterials::SetKeyword(&base, false);
    EXPECT_FALSE(base.IsKeywordEnabled(ViewClipMaterials::Keyword));
    // Null is accepted and does nothing.
    ViewClipMaterials::SetKeyword(nullptr, true);
}

// The base dies while its clone is still cached. A new material may be given the same address, so
// the name check shows that the old clone was not returned for it, and the count shows that the
// dead entry is gone.
TEST_F(ViewClipMaterialsTest, ACloneOfADeadBaseIsReplaced)
{
    const auto shader = RequireShader(Platform::ShaderLibrary::UnlitShaderName);
    ViewClipMaterials clips;
    {
        Platform::Material gone(shader, "Gone");
        clips.ClipOf(&gone);
        EXPECT_EQ(1, clips.Count());
    }
    clips.SyncAll(); // a dead base is skipped
    Platform::Material fresh(shader, "Fresh");
    Platform::Material* clip = clips.ClipOf(&fresh);
    EXPECT_EQ("Fresh.Clip", clip->Name());
    EXPECT_EQ(1, clips.Count());
}

} // namespace
} // namespace Duskvane::Tests

// The effect renderer on the packed effect assets records the same draw submissions whether the
// desktop backend draws them or the headless backend only records them.

#include "DesktopGameTestSupport.h"

#include "Platform/Math/Bounds.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"
#include "Presentation/Effects/FxCatalog.h"
#include "Presentation/Effects/FxKit.h"
#include "Presentation/Effects/FxRenderer.h"

#include <string>

namespace Duskvane::Tests
{
namespace
{

using Platform::Matrix4x4;
using Platform::Vector3;
using Platform::Vector4;
using Presentation::FxRenderer;
using Presentation::FxSequence;

// One frame of every batch and group, as text.
std::string RecordFrame()
{
    Platform::Resources::SetDefaultRoot(DesktopResources()->Root());
    Presentation::FxKit::ResetWarnings();
    std::unique_ptr<FxRenderer> renderer;
    {
        // Log output is captured only while the renderer is created; the capture ends with this
        // block, so later messages go out as usual.
        Platform::Log::Capture quiet;
        renderer = FxRenderer::Create();
    }
    Platform::Resources::SetDefaultRoot(Platform::Resources::DefaultRoot());
    // The empty text returned here comes with a recorded failure, so a missing renderer cannot
    // pass as two equal frames.
    if (renderer == nullptr)
    {
        ADD_FAILURE() << "no renderer on the packed effect assets";
        return {};
    }
    renderer->Begin();
    const Platform::Color32 white(255, 255, 255, 255);
    // Each pass takes the next picture of both sequences and moves 0.1 along x, from 0 to 0.4; all
    // ten quads go into just two batches.
    for (int i = 0; i < 5; ++i)
    {
        const Vector3 at(0.1f * static_cast<float>(i), 0.02f, 0.0f);
        renderer->Clip().Billboard(at, {1, 0, 0}, {0, 1, 0}, 0.01f, 0.01f,
                                   renderer->Rect(FxSequence::SmokePuff, i), 0.0f, 1.0f, white);
        renderer->Additive().Billboard(at, {1, 0, 0}, {0, 1, 0}, 0.02f, 0.02f,
                                       renderer->Rect(FxSequence::Fireball, i), 1.0f, 1.0f, white);
    }
    // Spanned by the x and z axes, this quad lies flat, a millimetre above the board's plane,
    // while the billboards above stand upright.
    renderer->Multiply().Billboard({0, 0.001f, 0}, {1, 0, 0}, {0, 0, 1}, 0.03f, 0.03f,
                                   renderer->Rect(FxSequence::Crater, 0), 0.0f, 0.8f, white);
    const Matrix4x4 small = Matrix4x4::Scale(Vector3(0.01f, 0.01f, 0.01f));
    renderer->AddInstance(FxRenderer::Group::Fireball, small, Vector4(0.3f, 0.5f, 0, 0));
    renderer->AddInstance(FxRenderer::Group::Missile, small, Vector4(1, 1, 1, 1));
    renderer->AddInstance(FxRenderer::Group::Shell, small, Vector4(1, 1, 1, 1));
    // The last argument picks a separate debris group, so these eight instances make eight draws
    // rather than one.
    for (int32_t m = 0; m < 8; ++m)
    {
        renderer->AddInstance(FxRenderer::Group::DebrisGroup, small, Vector4(0.6f, 0.5f, 0.4f, 1), m);
    }
    renderer->Submit(Matrix4x4::Translate(Vector3(0.0f, 0.75f, 0.6f)), Platform::Bounds({}, {1, 1, 1}), 0);
    // The frame must be ended before LastFrame can describe what was submitted.
    Platform::Graphics::EndFrame();
    // The text is built before Dispose because Describe reads names through the submissions' mesh
    // and material pointers.
    std::string text = Describe(Platform::Graphics::LastFrame());
    renderer->Dispose();
    Presentation::FxKit::ResetWarnings();
    return text;
}

class DesktopFxRendererTest : public DesktopTest
{
};

TEST_F(DesktopFxRendererTest, TheDesktopAndHeadlessBackendsRecordTheSameEffectSubmissions)
{
    const std::string drawn = RecordFrame();
    // Clip, additive and multiply make three; fireball, missile, shell and eight debris groups
    // make eleven, so at least 14.
    EXPECT_GE(backend->IssuedDrawCalls(), 14) << "three batches and eleven instanced groups";

    // The desktop backend is detached before the reset, so the second recording runs without it.
    Platform::Graphics::SetBackend(nullptr);
    ResetRendering();
    const std::string recorded = RecordFrame();
    // The texts hold order, matrices, queues, counts and statistics, so a difference in any of
    // them fails here.
    EXPECT_EQ(drawn, recorded);
    EXPECT_NE(std::string::npos, recorded.find("Duskvane.Fx.ClipBatch"));
}

} // namespace
} // namespace Duskvane::Tests

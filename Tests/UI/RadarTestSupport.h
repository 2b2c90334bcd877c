#pragma once
// A clean scene for the radar and desk-map tests: fresh rendering state, the shared UI
// materials and the radar's shader choice forgotten before and after, and a holder object to
// build under.

#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "UI/RadarView.h"
#include "UI/UiMaterials.h"

namespace Duskvane::Tests
{

class RadarSceneTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        UI::UiMaterials::Reset();
        UI::RadarView::ResetShader();
        holder = scene.CreateNode("Holder");
    }
    void TearDown() override
    {
        scene.Unload();
        UI::RadarView::ResetShader();
        UI::UiMaterials::Reset();
        RenderTest::TearDown();
    }

    Platform::Scene scene;
    Platform::SceneNode* holder = nullptr;
};

} // namespace Duskvane::Tests

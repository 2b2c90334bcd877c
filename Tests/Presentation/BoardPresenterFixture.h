#pragma once
// A board presenter on a world node of its own scene, bound to a fake battle on harbour-delta,
// with the screen-flatten switch and the presentation tuning put back after each test.

#include "../Interaction/FakeSimulationView.h"
#include "PackedScenario.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Presentation/BoardPresenter.h"
#include "Presentation/PresentationTuning.h"
#include "View/ViewFeatures.h"

namespace Duskvane::Tests
{

class BoardPresenterFixture : public RenderTest
{
protected:
    explicit BoardPresenterFixture(bool flattened = false) : _flattened(flattened) {}

    void SetUp() override
    {
        RenderTest::SetUp();
        View::ViewFeatures::SetScreenFlatten(_flattened);
        Presentation::PresentationTuning::Reset();
        _scene.MakeActive();
        _world = _scene.CreateNode("World");
        presenter = _world->AddComponent<Presentation::BoardPresenter>();
        sim.ScenarioValue = Presentation::Testing::LoadPacked("harbour-delta");
    }
    void TearDown() override
    {
        View::ViewFeatures::SetScreenFlatten(false);
        Presentation::PresentationTuning::Reset();
        RenderTest::TearDown();
    }

    bool _flattened;
    Platform::Scene _scene;
    Platform::SceneNode* _world = nullptr;
    Presentation::BoardPresenter* presenter = nullptr;
    Interaction::Testing::FakeSimulationView sim;
};

} // namespace Duskvane::Tests

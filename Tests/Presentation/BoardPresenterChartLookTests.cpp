/*
 * Runs the board presenter with its painted chart look and checks what reaches the scene: meshes,
 * material values, unit heights and allocations. The fixture loads one packed scenario into its
 * sim. A case then calls Initialize with a simulation and a table scale, sets the view blend and
 * renders frames. The set and material exist between Initialize and Release, and per-frame
 * material values are read after RenderFrame has run. One case plays a complete match instead of
 * using the fixture's sim.
 */
#include "Presentation/BoardPresenter.h"

#include "BoardPresenterFixture.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Render/Texture2D.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Presentation/Chart/ChartMaterial.h"
#include "Presentation/Chart/ChartSet.h"
#include "Presentation/ChartGround.h"
#include "Presentation/EntityVisual.h"
#include "Presentation/RenderSetup.h"
#include "Simulation/Battle/Simulation.h"
#include "Support/AllocationScope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Presentation::BoardPresenter;

class BoardPresenterChartLookTest : public BoardPresenterFixture
{
protected:
    // The base setup has to run first; the scenario must be in place before a case calls
    // Initialize, which is why no case sets it later.
    void SetUp() override
    {
        BoardPresenterFixture::SetUp();
        sim.ScenarioValue = Presentation::Testing::LoadPacked("last-harbor");
    }

    // Returns null both when the relief node is missing and when it has no such child, so callers
    // assert on the result before using it.
    Platform::SceneNode* Child(std::string_view name) const
    {
        Platform::SceneNode* relief = presenter->Node().FindChild(Presentation::RenderSetup::ReliefName);
        return relief != nullptr ? relief->FindChild(name) : nullptr;
    }
};

TEST_F(BoardPresenterChartLookTest, TheSmallerProductsBoardIsThePaintedChartOnItsReliefAndSea)
{
    presenter->Initialize(&sim, 0.05f);
    const Presentation::ChartSet* set = presenter->ChartLookSet();
    ASSERT_NE(nullptr, set);
    EXPECT_FALSE(set->FromBake());
    EXPECT_FLOAT_EQ(0.05f, static_cast<float>(set->Metrics().MetersPerLogicalMeter()));
    Platform::Material* material = presenter->ChartLookMaterial();
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(Presentation::ChartMaterial::ShaderName, material->Shader()->Name());
    EXPECT_EQ(0.15f, material->GetFloat(Presentation::RenderSetup::FadeKeepId));
    // Relief and sea share one material and use the set's own meshes, not copies. The meshes are
    // in their own units, and the node scale brings them to table metres.
    for (const auto& [name, mesh] :
         {std::pair{"ChartRelief", set->Relief()}, std::pair{"ChartSea", set->Sea()}})
    {
        const Platform::SceneNode* node = Child(name);
        ASSERT_NE(nullptr, node) << name;
        EXPECT_EQ(mesh, node->GetComponent<Platform::MeshFilter>()->SharedMesh());
        EXPECT_EQ(material, node->GetComponent<Platform::MeshRenderer>()->SharedMaterial());
        EXPECT_EQ(set->MeshScale(), node->LocalScale().x);
    }
    const Platform::SceneNode* scenery = Child("Scenery");
    ASSERT_NE(nullptr, scenery);
    EXPECT_EQ("Duskvane.Scenery", scenery->GetComponent<Platform::MeshFilter>()->SharedMesh()->Name());
    // The ground is the chart's: units stand on its terraces, at most on the walkable one.
    Presentation::ChartGround ground(set);
    EXPECT_EQ(ground.Unit(0.3f, 0.2f), presenter->UnitGround(0.3f, 0.2f));

    // Every frame the material gets the board's key light and the finger fade in mesh units.
    presenter->SetViewBlend(1.0f);
    presenter->RenderFrame(0.0f, 0.016f);
    const Platform::Vector4 light = material->GetVector(Platform::ShaderProperty::ToId("_KeyLightDir"));
    EXPECT_EQ(presenter->KeyLightWorld().x, light.x);
    EXPECT_EQ(presenter->KeyLightWorld().y, light.y);
    EXPECT_EQ(0.0f, material->GetFloat(Platform::ShaderProperty::ToId("_UseMainLight")));
    const Platform::Vector4 fade = material->GetVector(Platform::ShaderProperty::ToId("_FingerFade"));
    // The shader value is in mesh units, so the 0.06 m on the table is divided by the mesh scale.
    EXPECT_FLOAT_EQ(0.06f / set->MeshScale(), fade.z);

    presenter->Release();
    EXPECT_EQ(nullptr, presenter->ChartLookSet());
    EXPECT_EQ(nullptr, presenter->ChartLookMaterial());
}

TEST_F(BoardPresenterChartLookTest, AWholeLastHarborMatchRendersOnTheChartLook)
{
    // The match is local while the presenter belongs to the fixture and outlives it. The presenter
    // holds a plain pointer to it, hence the explicit Release before the end of the case.
    std::unique_ptr<Simulation> battle = Simulation::Create(sim.ScenarioValue, 7, Difficulty::Standard);
    presenter->Initialize(battle.get(), 0.025f);
    presenter->SetViewBlend(1.0f);
    ASSERT_NE(nullptr, presenter->ChartLookSet());
    const Presentation::ChartGround ground(presenter->ChartLookSet());
    int32_t ticks = 0;
    int32_t seen = 0;
    // Rendering 0.2 s per 4 ticks means 20 ticks a second, so the limit of 24000 ticks is 20
    // minutes. A match that stalls leaves the loop there and fails the phase check below.
    while (battle->Phase() == MatchPhase::Running && ticks < 20 * 60 * 20)
    {
        battle->Step();
        ++ticks;
        if (ticks % 4 == 0)
        {
            presenter->RenderFrame(0.5f, 0.2f);
            for (const Presentation::EntityVisual* v : presenter->Active())
            {
                ++seen;
                // The small factor and offset absorb float rounding for units standing exactly on
                // the highest walkable terrace.
                ASSERT_LE(v->BaseHeight, ground.WalkableCeiling() * 1.0001f + 1e-6f)
                    << "entity " << v->EntityId;
            }
        }
    }
    // Without this, a match in which no visual was active would pass the height check by never
    // reaching it.
    EXPECT_GT(seen, 0);
    EXPECT_NE(MatchPhase::Running, battle->Phase()) << "the match ran to its end in " << ticks << " ticks";
    presenter->RenderFrame(0.0f, 0.016f);
    presenter->Release();
}

TEST_F(BoardPresenterChartLookTest, ASteadyFrameOnTheChartLookAllocatesNothing)
{
    presenter->Initialize(&sim, 0.025f);
    for (int32_t i = 0; i < 8; ++i)
    {
        EntityView& e = sim.Add(i + 1, i % 2 == 0 ? Side::Player : Side::Opponent, EntityType::Skimmer,
                                {3000 + 900 * i, 3000 + 600 * i});
        // Positions 100 mm apart make the units move with the interpolation factor, so the
        // measured frames do real placement work.
        e.PreviousPosition = {e.Position.X - 100, e.Position.Z};
    }
    presenter->SetViewBlend(1.0f);
    presenter->SetFingerCursor(true, {6000, 5000}, 0.01f, false);
    // These frames let first-use allocations happen before the scope opens. The measured frames
    // then step the factor through 0, 0.25, 0.5 and 0.75.
    for (int32_t i = 0; i < 6; ++i)
        presenter->RenderFrame(0.5f, 0.016f);
    Testing::AllocationScope scope;
    for (int32_t i = 0; i < 4; ++i)
        presenter->RenderFrame(0.25f * i, 0.016f);
    EXPECT_EQ(0, scope.Close());
}

} // namespace
} // namespace Duskvane::Tests

// The derrick objectives on the board: the packed piece standing on every derrick's anchor of a
// bound battle, and its material following who holds the derrick.

#include "BoardPresenterFixture.h"
#include "Pieces/PieceTestSupport.h"
#include "Platform/Math/Quaternion.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Services/Log.h"
#include "Presentation/Pieces/ObjectivePiece.h"
#include "Simulation/Battle/Simulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace Duskvane::Tests
{
namespace
{

using Platform::LogLevel;
using Presentation::BoardPresenter;
using Presentation::ObjectivePiece;

// Checks that the board stands the packed derrick piece on each objective's anchor and gives it
// its holder's material. One test binds a real battle, which answers for its own objectives; the
// other uses the faked simulation, which does not, so the holders come from capture events. After
// an event, Show renders the frame in which the material is brought up to date. Materials are
// compared by address with those in the piece's own list.
class BoardPresenterDerrickTest : public BoardPresenterFixture
{
protected:
    void SetUp() override
    {
        // The caches are emptied before and after each test, so that nothing loaded under one
        // resource root is reused under another. The root is pointed at the repository before a
        // test calls Initialize, which needs the packed piece.
        PieceResourcesTest::ResetCaches();
        BoardPresenterFixture::SetUp();
        Platform::Resources::SetDefaultRoot(RepositoryResourceRoot());
    }
    void TearDown() override
    {
        BoardPresenterFixture::TearDown();
        PieceResourcesTest::ResetCaches();
        Platform::Resources::SetDefaultRoot(Platform::Resources::DefaultRoot());
    }

    void Show()
    {
        presenter->SetViewBlend(1.0f);
        presenter->RenderFrame(0.0f, 0.016f);
    }
    void Captured(int32_t objective, Side side)
    {
        SimEvent e;
        e.Type = SimEventType::ObjectiveCaptured;
        // The objective's index travels in Value, not in EntityId. Tests call Show after this and
        // before they read a material.
        e.Value = objective;
        e.Side = side;
        presenter->ConsumeEvent(e);
    }
    const Platform::Material* MaterialOf(int32_t derrick) const
    {
        // The index must name a derrick that has been built, as neither the visual nor its
        // renderer is checked for null on the way.
        return presenter->Derrick(derrick)->Renderer->SharedMaterial();
    }
    const Platform::Material* Tint(int32_t holder) const
    {
        // Holder codes double as indexes into the piece's materials, so each code passed in needs
        // an entry there.
        return presenter->DerrickPiece()->Materials[static_cast<size_t>(holder)];
    }
};

TEST_F(BoardPresenterDerrickTest, AV3BattleStandsEachDerrickOnItsAnchorInTheHoldersTint)
{
    std::unique_ptr<Simulation> battle = Simulation::Create(sim.ScenarioValue, 1, Difficulty::Standard);
    Platform::Log::Capture capture;
    presenter->Initialize(battle.get(), 0.025f);
    Show();
    EXPECT_TRUE(capture.Texts(LogLevel::Warning).empty());

    const ObjectivePiece* piece = presenter->DerrickPiece();
    ASSERT_NE(piece, nullptr) << "the packed derrick piece is usable";
    ASSERT_EQ(2, presenter->DerrickCount());
    EXPECT_EQ(2, presenter->DerrickObjectCount());
    const auto& objectives = *sim.ScenarioValue->Objectives;
    for (int32_t i = 0; i < presenter->DerrickCount(); ++i)
    {
        SCOPED_TRACE(i);
        const BoardPresenter::DerrickVisual& d = *presenter->Derrick(i);
        EXPECT_EQ(i, d.Index);
        const Platform::Vector3 anchor =
            presenter->DerrickAnchor(objectives[static_cast<size_t>(i)]->Position);
        EXPECT_FLOAT_EQ(anchor.x, d.Anchor.x);
        EXPECT_FLOAT_EQ(anchor.y, d.Anchor.y);
        EXPECT_FLOAT_EQ(anchor.z, d.Anchor.z);

        const Platform::SceneNode* node = d.SceneTransform;
        ASSERT_NE(node, nullptr);
        EXPECT_EQ("Prop.derrick", node->Name());
        EXPECT_TRUE(node->ActiveInHierarchy());
        const Platform::Vector3 at = node->LocalPosition();
        EXPECT_FLOAT_EQ(d.Anchor.x, at.x);
        EXPECT_FLOAT_EQ(d.Anchor.z, at.z);
        EXPECT_FLOAT_EQ(d.Anchor.y, at.y) << "no finger is near, so it stands on its ground";
        EXPECT_FLOAT_EQ(at.y, d.Base);
        const Platform::Quaternion yaw = Platform::Quaternion::AngleAxis(
            static_cast<float>(i * BoardPresenter::DerrickYawStep + BoardPresenter::DerrickYawStart),
            Platform::Vector3::Up());
        // A quaternion and its negative describe the same rotation, so the absolute value of the
        // dot product is compared with 1. The first derrick is turned by the start angle alone,
        // and each later one by a further step.
        EXPECT_NEAR(1.0f, std::abs(Platform::Quaternion::Dot(yaw, node->LocalRotation())), 1e-5f);
        EXPECT_EQ(piece->Mesh, node->GetComponent<Platform::MeshFilter>()->SharedMesh());
        EXPECT_EQ(ObjectivePiece::Neutral, d.Holder);
        EXPECT_EQ(Tint(ObjectivePiece::Neutral), MaterialOf(i));
    }
    EXPECT_GT(presenter->DerrickAnchor(objectives[0]->Position).y, 0.0f) << "the anchors follow the relief";

    // The battle's own objectives face outranks a capture event it has not confirmed.
    Captured(0, Side::Player);
    Show();
    EXPECT_EQ(Tint(ObjectivePiece::Neutral), MaterialOf(0));
}

TEST_F(BoardPresenterDerrickTest, WithoutAnObjectivesFaceCaptureEventsSetTheTint)
{
    presenter->Initialize(&sim, 0.025f);
    Show();
    ASSERT_EQ(2, presenter->DerrickObjectCount());
    // With no objectives to ask, the presenter has just the events to go by; in the battle test, a
    // capture event on its own leaves the tint neutral.
    EXPECT_EQ(nullptr, presenter->SimObjectives());

    struct Step
    {
        int32_t objective;
        Side side;
        int32_t first;
        int32_t second;
    };
    // The rows build on each other, each starting from the holders the last one left. After the
    // second row derrick 0 is the opponent's while derrick 1 is still the player's. Index 7 lies
    // past the two derricks, so that event must change neither.
    const Step steps[] = {
        {1, Side::Player, ObjectivePiece::Neutral, ObjectivePiece::PlayerHolder},
        {0, Side::Opponent, ObjectivePiece::OpponentHolder, ObjectivePiece::PlayerHolder},
        {1, Side::Opponent, ObjectivePiece::OpponentHolder, ObjectivePiece::OpponentHolder},
        {7, Side::Player, ObjectivePiece::OpponentHolder, ObjectivePiece::OpponentHolder}, // no such derrick
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.objective);
        Captured(s.objective, s.side);
        Show();
        EXPECT_EQ(Tint(s.first), MaterialOf(0));
        EXPECT_EQ(Tint(s.second), MaterialOf(1));
        EXPECT_EQ(s.second, presenter->Derrick(1)->Holder);
    }

    // A rebind starts every derrick neutral again.
    presenter->Rebind(&sim);
    Show();
    EXPECT_EQ(Tint(ObjectivePiece::Neutral), MaterialOf(0));
    EXPECT_EQ(Tint(ObjectivePiece::Neutral), MaterialOf(1));
}

} // namespace
} // namespace Duskvane::Tests

/*
 * Checks that a model and its clips are parsed from JSON, built into scene nodes and moved by an
 * animation graph. Parse yields a template, Instantiate hangs its nodes under a parent, and a
 * graph's clip players feed its one mixer, whose output is the Animator on the model's root.
 * Scene::RunFrame then advances the players and writes the blended pose into the bones. Graph and
 * Animator point at each other, so the last test destroys them in either order.
 */
#include "Contracts/Errors.h"
#include "Platform/Animation/AnimationGraph.h"
#include "Platform/Animation/AnimationResources.h"
#include "Platform/Animation/Animator.h"
#include "Platform/Animation/ModelTemplate.h"
#include "Platform/Render/SkinnedMeshRenderer.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace Duskvane::Platform
{
namespace
{

// A root with a hip and an arm; the arm carries the skinned mesh weighted to both bones.
constexpr const char* ModelJson = R"({
  "format": "duskvane-model/1", "animator": true,
  "nodes": [
    { "name": "Figure", "parent": -1 },
    { "name": "Hip", "parent": 0, "position": [0, 0.5, 0] },
    { "name": "Arm", "parent": 1, "position": [0.1, 0.2, 0], "scale": [2, 2, 2] },
    { "name": "Body", "parent": 0 }
  ],
  "skins": [ { "node": 3, "bones": [1, 2], "rootBone": 1,
               "mesh": { "positions": [0,0,0, 1,0,0, 0,1,0], "uvs": [0,0, 1,0, 0,1], "indices": [0, 2, 1] } } ]
})";

// Rotations are x, y, z, w. The rest clip holds Arm unturned and has no position keys; raise turns
// it 90 degrees about z within a second and moves y from 0 to 1. The mixer test relies on that
// difference.
constexpr const char* ClipsJson = R"({
  "format": "duskvane-clips/1",
  "clips": [
    { "name": "rest", "length": 1, "tracks": [ { "bone": "Arm", "times": [0], "rotations": [[0, 0, 0, 1]] } ] },
    { "name": "raise", "length": 1,
      "tracks": [ { "bone": "Arm", "times": [0, 1], "rotations": [[0, 0, 0, 1], [0, 0, 0.7071068, 0.7071068]],
                    "positions": [[0, 0, 0], [0, 1, 0]] } ] }
  ]
})";

float ZAngleDegrees(Quaternion q)
{
    return 2.0f * std::atan2(q.z, q.w) * 57.29578f;
}

class AnimationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Application and Time are shared by the whole process, so a time scale left by another
        // test would change the results here.
        Application::Reset();
        Time::Reset();
        std::string error;
        model = ModelTemplate::Parse(ModelJson, "Rigged/test", error);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use model
        // and both clips without checking them again.
        ASSERT_NE(model, nullptr) << error;
        ASSERT_TRUE(AnimationResources::ParseClips(ClipsJson, clips, error)) << error;
        ASSERT_EQ(clips.size(), 2u);
    }
    void TearDown() override { Time::Reset(); }

    Scene scene;
    std::unique_ptr<ModelTemplate> model;
    // The graphs are locals of the tests, so they are gone before the clips their players were
    // made from.
    std::vector<std::unique_ptr<AnimationClip>> clips;
};

TEST_F(AnimationTest, InstantiateBuildsTheHierarchyWithBonesAndAnimator)
{
    SceneNode* parent = scene.CreateNode("Parent");
    SceneNode* root = model->Instantiate(parent);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "Figure");
    EXPECT_EQ(root->Parent(), parent);
    SceneNode* hip = root->FindChild("Hip");
    ASSERT_NE(hip, nullptr);
    SceneNode* arm = hip->FindChild("Arm");
    ASSERT_NE(arm, nullptr);
    // No node above Arm has a scale of its own, so its local 2 is also its world scale.
    EXPECT_FLOAT_EQ(arm->LossyScale().x, 2.0f);
    // The skin names node 3, which is Body. Its bones [1, 2] are indices into the node list, so
    // bone 0 is Hip and bone 1 is Arm.
    auto* skin = root->FindChild("Body")->GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->BoneCount(), 2);
    EXPECT_EQ(skin->GetBone(0), hip);
    EXPECT_EQ(skin->GetBone(1), arm);
    EXPECT_EQ(skin->RootBone(), hip);
    ASSERT_NE(skin->SharedMesh(), nullptr);
    EXPECT_EQ(skin->SharedMesh()->VertexCount(), 3);
    EXPECT_NE(root->GetComponent<Animator>(), nullptr);
    EXPECT_THROW(model->Instantiate(nullptr), ArgumentNullError);
}

TEST_F(AnimationTest, MalformedDescriptionsAreRefusedWithAReason)
{
    // The entries break, in turn: the format version, the need for a node, a parent listed before
    // its child (b names itself), the -1 root mark, the single root, four numbers to a rotation, a
    // skin node that exists, mesh indices below the vertex count (index 1 with one vertex), and
    // closed JSON.
    const char* cases[] = {
        R"({"format": "duskvane-model/2", "nodes": [{"name": "a"}]})",
        R"({"format": "duskvane-model/1", "nodes": []})",
        R"({"format": "duskvane-model/1", "nodes": [{"name": "a"}, {"name": "b", "parent": 1}]})",
        // Only -1 marks the root: -2 is no index and no root either.
        R"({"format": "duskvane-model/1", "nodes": [{"name": "a", "parent": -2}, {"name": "b", "parent": 0}]})",
        R"({"format": "duskvane-model/1", "nodes": [{"name": "a"}, {"name": "b", "parent": -1}]})",
        R"({"format": "duskvane-model/1", "nodes": [{"name": "a", "rotation": [0, 0, 0]}]})",
        R"({"format": "duskvane-model/1", "nodes": [{"name": "a"}], "skins": [{"node": 4}]})",
        R"({"format": "duskvane-model/1", "nodes": [{"name": "a"}],
            "skins": [{"node": 0, "mesh": {"positions": [0,0,0], "indices": [0, 0, 1]}}]})",
        R"({"format": "duskvane-model/1", "nodes": [{"name": "a"}] )",
    };
    for (const char* json : cases)
    {
        std::string error;
        EXPECT_EQ(ModelTemplate::Parse(json, "m", error), nullptr) << json;
        EXPECT_FALSE(error.empty()) << json;
    }
    std::vector<std::unique_ptr<AnimationClip>> parsed;
    std::string error;
    // Key times must not run backwards, as 1, 0 does.
    EXPECT_FALSE(AnimationResources::ParseClips(
        R"({"format": "duskvane-clips/1", "clips": [{"name": "x", "tracks": [{"bone": "a", "times": [1, 0]}]}]})",
        parsed, error));
    // A rotation key with one number instead of four.
    EXPECT_FALSE(AnimationResources::ParseClips(
        R"({"format": "duskvane-clips/1", "clips": [{"tracks": [{"bone": "a", "times": [0], "rotations": [[1]]}]}]})",
        parsed, error));
}

TEST_F(AnimationTest, MixerWeighsTheClipsIntoTheBonePose)
{
    SceneNode* root = model->Instantiate(scene.CreateNode("Parent"));
    auto* animator = root->GetComponent<Animator>();
    SceneNode* arm = root->FindChild("Hip")->FindChild("Arm");

    AnimationGraph graph("g");
    AnimationMixer& mixer = graph.CreateMixer(2);
    AnimationClipPlayer& rest = graph.CreateClipPlayer(*clips[0]);
    AnimationClipPlayer& raise = graph.CreateClipPlayer(*clips[1]);
    graph.Connect(rest, 0, 0.5f);
    graph.Connect(raise, 1, 0.5f);
    // With a duration the player stops at 1.0 and reports that it is done; without one its time
    // would run on, as in the looping test.
    raise.SetDuration(clips[1]->Length());
    graph.SetOutput("Animation", animator);
    EXPECT_EQ(animator->Graph(), &graph);
    // A graph holds one mixer, and its two inputs are 0 and 1, so both calls have to throw.
    EXPECT_THROW(graph.CreateMixer(1), InvalidOperationError);
    EXPECT_THROW(mixer.SetInputWeight(2, 1.0f), ArgumentOutOfRangeError);

    graph.Play();
    scene.RunFrame(2.0f); // past the raise clip's duration: it holds its last key
    EXPECT_DOUBLE_EQ(raise.Time(), 1.0);
    EXPECT_TRUE(raise.IsDone());
    // Rest gives 0 degrees and raise 90, each at half weight.
    EXPECT_NEAR(ZAngleDegrees(arm->LocalRotation()), 45.0f, 0.01f);
    // Weights count among the clips that have position keys, so raise at 0.5 still sets y to 1.0
    // and not to 0.5.
    EXPECT_NEAR(arm->LocalPosition().y, 1.0f, 1e-6f); // only the raise clip moves the position

    mixer.SetInputWeight(0, 0.0f);
    mixer.SetInputWeight(1, 1.0f);
    // Takes the finished player back to the middle of its clip, where full weight gives half of 90
    // degrees.
    raise.SetTime(0.5);
    raise.Pause();
    scene.RunFrame(0.25f);
    EXPECT_DOUBLE_EQ(raise.Time(), 0.5); // paused players keep their time
    EXPECT_NEAR(ZAngleDegrees(arm->LocalRotation()), 45.0f, 0.01f);

    raise.Play();
    raise.SetSpeed(2.0);
    Time::SetTimeScale(0.5f); // the graph runs on game time
    scene.RunFrame(0.2f);
    // 0.2 s of frame * 0.5 time scale * 2.0 speed adds 0.2 to the 0.5 it was paused at.
    EXPECT_NEAR(raise.Time(), 0.7, 1e-6);
    Time::SetTimeScale(1.0f);
}

TEST_F(AnimationTest, LoopingPlayersWrapAndCulledModelsKeepTheirBones)
{
    SceneNode* root = model->Instantiate(scene.CreateNode("Parent"));
    auto* animator = root->GetComponent<Animator>();
    SceneNode* arm = root->FindChild("Hip")->FindChild("Arm");
    AnimationGraph graph("g");
    graph.CreateMixer(1);
    AnimationClipPlayer& raise = graph.CreateClipPlayer(*clips[1]);
    graph.Connect(raise, 0, 1.0f);
    graph.SetOutput("Animation", animator);
    graph.Play();

    // No duration is set, so Time may pass the clip's one second and just the sampling wraps: 2.5
    // is sampled at 0.5.
    raise.SetTime(2.5);
    EXPECT_FLOAT_EQ(raise.SampleTime(), 0.5f);

    animator->SetCulling(AnimatorCulling::CullUpdateTransforms);
    // Body carries the model's skinned renderer; with it off the model counts as culled.
    root->FindChild("Body")->GetComponent<SkinnedMeshRenderer>()->SetEnabled(false);
    const Quaternion before = arm->LocalRotation();
    scene.RunFrame(0.1f);
    EXPECT_NEAR(raise.Time(), 2.6, 1e-6); // time moves on
    EXPECT_EQ(arm->LocalRotation(), before); // but the bones stay
    root->FindChild("Body")->GetComponent<SkinnedMeshRenderer>()->SetEnabled(true);
    // A frame of zero length leaves the time at 2.6 but writes the pose, now that the renderer is
    // back.
    scene.RunFrame(0.0f);
    // 0.6 of the way between the keys, interpolated on the chord and renormalised.
    EXPECT_NEAR(ZAngleDegrees(arm->LocalRotation()), 54.47f, 0.01f);
}

TEST_F(AnimationTest, DestroyingEitherSideDetachesTheOther)
{
    SceneNode* root = model->Instantiate(scene.CreateNode("Parent"));
    auto* animator = root->GetComponent<Animator>();
    auto graph = std::make_unique<AnimationGraph>("g");
    graph->CreateMixer(0);
    graph->SetOutput("Animation", animator);
    graph->Play();
    EXPECT_TRUE(graph->IsPlaying());
    graph.reset();
    // Unless the graph clears this pointer as it goes, the next frame would reach into freed
    // memory.
    EXPECT_EQ(animator->Graph(), nullptr);
    scene.RunFrame(0.1f); // nothing dangles

    // The animator's model goes first, then its graph: neither touches the other afterwards.
    {
        SceneNode* other = model->Instantiate(scene.CreateNode("Other"));
        auto late = std::make_unique<AnimationGraph>("e");
        late->CreateMixer(0);
        late->SetOutput("Animation", other->GetComponent<Animator>());
        // The model goes with its parent node, and the graph's output is already cleared when
        // Destroy returns, with no frame in between.
        scene.Destroy(other->Parent());
        EXPECT_EQ(late->Output(), nullptr);
        late.reset();
    }

    AnimationGraph second("h");
    second.CreateMixer(0);
    second.SetOutput("Animation", animator);
    scene.Destroy(root);
    EXPECT_EQ(second.Output(), nullptr);
    // Destroy ends the graph while the object lives on: Play no longer starts it, and the
    // destructor still runs at the end of the test.
    second.Destroy();
    EXPECT_FALSE(second.IsValid());
    second.Play();
    EXPECT_FALSE(second.IsPlaying());
}

} // namespace
} // namespace Duskvane::Platform

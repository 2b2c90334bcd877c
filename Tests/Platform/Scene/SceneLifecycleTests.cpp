/*
 * Pins down which hooks a scene delivers to its components, and in what order. Recorder components
 * append each hook they receive to the fixture's journal; a test changes the scene, runs frames
 * and compares Take() with the expected sequence. Take empties the journal, so each comparison
 * covers only what happened since the one before. Time and Application hold state shared by all
 * tests, so the fixture resets them on both sides and turns play mode on, which makes destruction
 * wait for the end of a frame. The later tests cover component searches, the clock, the
 * application flags and the release of other objects.
 */
#include "Contracts/Errors.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneRef.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Duskvane::Platform
{
namespace
{

using Journal = std::vector<std::string>;

// Writes "<tag>.<Hook>" for every hook the scene delivers; optional actions run inside hooks.
class Recorder : public Component
{
public:
    // Keeps a reference to the journal, so the journal must outlive the component, including the
    // hooks delivered while its scene is torn down.
    Recorder(Journal& journal, std::string tag) : _journal(journal), _tag(std::move(tag)) {}

    // Each action runs after its hook is noted, so whatever it causes follows that entry in the
    // journal, and a throwing action still leaves the entry behind.
    std::function<void(Recorder&)> OnUpdate;
    std::function<void(Recorder&)> OnStart;
    std::function<void(Recorder&)> OnDestroyed;

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override
    {
        Note("Start");
        Run(OnStart);
    }
    void Update() override
    {
        Note("Update");
        Run(OnUpdate);
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnApplicationFocus(bool focused) override { Note(focused ? "Focus(true)" : "Focus(false)"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override
    {
        Note("OnDestroy");
        Run(OnDestroyed);
    }

private:
    // A copy runs, so an action may replace or clear itself.
    void Run(const std::function<void(Recorder&)>& action)
    {
        if (action)
        {
            // Assigning nullptr to OnUpdate from inside the action would otherwise destroy the
            // captures it is still using, such as the node pointer in
            // ComponentAddedDuringUpdateStartsNextFrame.
            auto copy = action;
            copy(*this);
        }
    }
    void Note(const char* hook) { _journal.push_back(_tag + "." + hook); }

    Journal& _journal;
    std::string _tag;
};

class SceneLifecycleTest : public ::testing::Test
{
protected:
    SceneLifecycleTest()
    {
        Time::Reset();
        Application::Reset();
        // Must come after the reset, which turns play mode off.
        Application::SetPlaying(true);
    }
    ~SceneLifecycleTest() override
    {
        // Runs before the members are destroyed, so the scene is unloaded with play mode already
        // off.
        Application::Reset();
        Time::Reset();
    }

    // The journal since the last call.
    Journal Take()
    {
        Journal taken;
        // The swap hands over the entries and leaves the journal empty in one step.
        taken.swap(journal);
        return taken;
    }

    // Declared before the scene so that it is destroyed after it: the hooks delivered while the
    // scene unloads still write here.
    Journal journal;
    Scene scene;
};

TEST_F(SceneLifecycleTest, FrameRunsStartsThenUpdatesThenLateUpdatesInRegistrationOrder)
{
    SceneNode* first = scene.CreateNode("First");
    SceneNode* second = scene.CreateNode("Second", first);
    first->AddComponent<Recorder>(journal, "A");
    second->AddComponent<Recorder>(journal, "B");
    // Added to the first node last, so registration order (A, B, C) differs from node order (A, C,
    // B) and the test can tell them apart.
    first->AddComponent<Recorder>(journal, "C");
    // On an active node Awake and OnEnable run inside AddComponent, before any frame.
    EXPECT_EQ((Journal{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "C.Awake", "C.OnEnable"}), Take());

    scene.RunFrame(0.02f);
    // Every Start comes before the first Update, and every Update before the first LateUpdate: the
    // scene goes through all components once per phase.
    EXPECT_EQ((Journal{"A.Start", "B.Start", "C.Start", "A.Update", "B.Update", "C.Update", "A.LateUpdate",
                       "B.LateUpdate", "C.LateUpdate"}),
              Take());
    scene.RunFrame(0.02f);
    EXPECT_EQ((Journal{"A.Update", "B.Update", "C.Update", "A.LateUpdate", "B.LateUpdate", "C.LateUpdate"}),
              Take());
}

TEST_F(SceneLifecycleTest, LoadHookRunsOnceBeforeTheFirstStart)
{
    scene.CreateNode("Boot")->AddComponent<Recorder>(journal, "A");
    scene.AddLoadHook([this] { journal.push_back("load"); });
    // Drops the Awake and OnEnable entries. The load hook has not run yet, as its entry appears
    // only after the first frame.
    Take();
    scene.RunFrame(0.01f);
    scene.RunFrame(0.01f);
    EXPECT_EQ((Journal{"load", "A.Start", "A.Update", "A.LateUpdate", "A.Update", "A.LateUpdate"}), Take());
    EXPECT_THROW(scene.AddLoadHook(nullptr), ArgumentNullError);
}

TEST_F(SceneLifecycleTest, ComponentAddedDuringUpdateStartsNextFrame)
{
    SceneNode* node = scene.CreateNode("Node");
    auto* a = node->AddComponent<Recorder>(journal, "A");
    a->OnUpdate = [this, node](Recorder& self)
    {
        // Cleared first, or every later frame would add another B.
        self.OnUpdate = nullptr;
        node->AddComponent<Recorder>(journal, "B");
    };
    Take();
    scene.RunFrame(0.01f);
    // B wakes in the middle of A's Update but gets no frame call until the next frame, not even
    // the LateUpdate of this one.
    EXPECT_EQ((Journal{"A.Start", "A.Update", "B.Awake", "B.OnEnable", "A.LateUpdate"}), Take());
    scene.RunFrame(0.01f);
    EXPECT_EQ((Journal{"B.Start", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"}), Take());
}

TEST_F(SceneLifecycleTest, DisabledComponentsGetNoFrameCallsAndStartOnce)
{
    SceneNode* node = scene.CreateNode("Node");
    auto* a = node->AddComponent<Recorder>(journal, "A");
    a->SetEnabled(false);
    EXPECT_FALSE(a->IsActiveAndEnabled());
    EXPECT_EQ((Journal{"A.Awake", "A.OnEnable", "A.OnDisable"}), Take());
    // Start is only held back here: it arrives in the first frame that finds the component
    // enabled, further down.
    scene.RunFrame(0.01f);
    EXPECT_EQ(Journal{}, Take());

    a->SetEnabled(true);
    a->SetEnabled(true); // no change, no call
    EXPECT_EQ((Journal{"A.OnEnable"}), Take());
    // A component that disables itself in Update misses its LateUpdate; re-enabled, it does
    // not start again.
    a->OnUpdate = [](Recorder& self)
    {
        self.OnUpdate = nullptr;
        self.SetEnabled(false);
    };
    scene.RunFrame(0.01f);
    EXPECT_EQ((Journal{"A.Start", "A.Update", "A.OnDisable"}), Take());
    a->SetEnabled(true);
    scene.RunFrame(0.01f);
    EXPECT_EQ((Journal{"A.OnEnable", "A.Update", "A.LateUpdate"}), Take());
}

TEST_F(SceneLifecycleTest, ActivityFollowsTheHierarchy)
{
    SceneNode* root = scene.CreateNode("Root");
    SceneNode* child = scene.CreateNode("Child", root);
    SceneNode* grandchild = scene.CreateNode("Grandchild", child);
    root->AddComponent<Recorder>(journal, "R");
    child->AddComponent<Recorder>(journal, "C");
    auto* g = grandchild->AddComponent<Recorder>(journal, "G");
    // Switched off by its own flag, so G stays out of the journal through all the node changes
    // below.
    g->SetEnabled(false);
    Take();

    root->SetActive(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
    // ActiveSelf is the node's own flag, untouched by the root; ActiveInHierarchy also needs every
    // ancestor to be active.
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_EQ((Journal{"R.OnDisable", "C.OnDisable"}), Take());
    scene.RunFrame(0.01f);
    EXPECT_EQ(Journal{}, Take());

    // Deactivating a child under an inactive root changes nothing yet; reactivating the
    // root then leaves the child's subtree off.
    child->SetActive(false);
    EXPECT_EQ(Journal{}, Take());
    root->SetActive(true);
    EXPECT_EQ((Journal{"R.OnEnable"}), Take());
    child->SetActive(true);
    EXPECT_EQ((Journal{"C.OnEnable"}), Take());
    // The node is active again, yet no G.OnEnable was noted because the component itself is still
    // disabled.
    EXPECT_TRUE(grandchild->ActiveInHierarchy());
}

TEST_F(SceneLifecycleTest, ComponentOnInactiveNodeWakesWhenActivated)
{
    SceneNode* board = scene.CreateNode("Board");
    board->SetActive(false);
    SceneNode* world = scene.CreateNode("World", board);
    // World's own flag is on, but its parent is off, so even Awake waits until the board is
    // activated.
    auto* presenter = world->AddComponent<Recorder>(journal, "P");
    EXPECT_EQ(Journal{}, Take());
    EXPECT_FALSE(presenter->IsActiveAndEnabled());
    scene.RunFrame(0.01f);
    EXPECT_EQ(Journal{}, Take());

    board->SetActive(true);
    EXPECT_EQ((Journal{"P.Awake", "P.OnEnable"}), Take());
    scene.RunFrame(0.01f);
    EXPECT_EQ((Journal{"P.Start", "P.Update", "P.LateUpdate"}), Take());
}

TEST_F(SceneLifecycleTest, ReparentingUnderInactiveParentDisables)
{
    SceneNode* off = scene.CreateNode("Off");
    off->SetActive(false);
    SceneNode* node = scene.CreateNode("Node");
    node->AddComponent<Recorder>(journal, "N");
    Take();
    node->SetParent(off, false);
    EXPECT_EQ((Journal{"N.OnDisable"}), Take());
    // A null parent makes the node a root again, listed after Off. Leaving the inactive parent
    // enables the component at once, without a frame.
    node->SetParent(nullptr, true);
    EXPECT_EQ((Journal{"N.OnEnable"}), Take());
    EXPECT_EQ(off, scene.GetRoot(0));
    EXPECT_EQ(node, scene.GetRoot(1));
}

TEST_F(SceneLifecycleTest, DeferredDestroyWaitsForFrameEndAndGoesThroughTheSubtreeOnce)
{
    SceneNode* root = scene.CreateNode("Root");
    SceneNode* a = scene.CreateNode("A", root);
    SceneNode* b = scene.CreateNode("B", root);
    SceneNode* a1 = scene.CreateNode("A1", a);
    auto* killer = scene.CreateNode("Killer")->AddComponent<Recorder>(journal, "K");
    a->AddComponent<Recorder>(journal, "A");
    auto* inner = a1->AddComponent<Recorder>(journal, "A1");
    // A disabled component that has been awake: its destruction should bring OnDestroy but no
    // second OnDisable.
    inner->SetEnabled(false);
    b->AddComponent<Recorder>(journal, "B");
    // These references can be tested after the objects are gone, which the raw pointers cannot.
    const SceneRef<SceneNode> aRef(a);
    const SceneRef<Component> innerRef(inner);
    scene.RunFrame(0.01f);
    Take();

    // Asked twice, and for a descendant too: still one destruction of each.
    killer->OnUpdate = [this, a, a1](Recorder& self)
    {
        self.OnUpdate = nullptr;
        scene.Destroy(a1);
        scene.Destroy(a);
        scene.Destroy(a);
        journal.push_back("destroy asked");
    };
    scene.RunFrame(0.01f);
    // A still gets its Update and LateUpdate, since destruction waits until the frame's calls are
    // done. A1 goes before its parent because it was asked for first, and A's own destruction does
    // not repeat it.
    EXPECT_EQ((Journal{"K.Update", "destroy asked", "A.Update", "B.Update", "K.LateUpdate", "A.LateUpdate",
                       "B.LateUpdate", "A1.OnDestroy", "A.OnDisable", "A.OnDestroy"}),
              Take());
    EXPECT_FALSE(aRef);
    EXPECT_FALSE(innerRef);
    EXPECT_EQ(1, root->ChildCount());
    EXPECT_EQ(b, root->GetChild(0));
}

TEST_F(SceneLifecycleTest, DestroyingANodeDisablesTheWholeSubtreeBeforeAnyOnDestroy)
{
    SceneNode* root = scene.CreateNode("Root");
    SceneNode* child = scene.CreateNode("Child", root);
    root->AddComponent<Recorder>(journal, "R1");
    child->AddComponent<Recorder>(journal, "C");
    // Registered after the child's component, so frame order is R1, C, R2 while teardown goes node
    // by node: R1, R2, C.
    auto* r2 = root->AddComponent<Recorder>(journal, "R2");
    // Tearing down owned children from OnDestroy (as a presenter does) must not destroy twice.
    r2->OnDestroyed = [this, child](Recorder&) { scene.Destroy(child); };
    Take();
    scene.Destroy(root);
    EXPECT_EQ(Journal{}, Take());
    // The request is recorded at once, but the node stays alive until the frame ends, so it can
    // still be asked.
    EXPECT_TRUE(root->IsDestroyRequested());
    scene.RunFrame(0.01f);
    EXPECT_EQ((Journal{"R1.Start", "C.Start", "R2.Start", "R1.Update", "C.Update", "R2.Update",
                       "R1.LateUpdate", "C.LateUpdate", "R2.LateUpdate", "R1.OnDisable", "R2.OnDisable",
                       "C.OnDisable", "R1.OnDestroy", "R2.OnDestroy", "C.OnDestroy"}),
              Take());
    EXPECT_EQ(0, scene.RootCount());
}

TEST_F(SceneLifecycleTest, DestroyIsImmediateWhenNotPlaying)
{
    Application::SetPlaying(false);
    SceneNode* node = scene.CreateNode("Node");
    SceneNode* child = scene.CreateNode("Child", node);
    child->AddComponent<Recorder>(journal, "C");
    const SceneRef<SceneNode> childRef(child);
    Take();
    scene.Destroy(node);
    // No frame has run: outside play mode the hooks are delivered inside Destroy itself.
    EXPECT_EQ((Journal{"C.OnDisable", "C.OnDestroy"}), Take());
    EXPECT_FALSE(childRef);
    EXPECT_EQ(0, scene.RootCount());
    // Destroying null does nothing. The cast gives the null a type, as Destroy takes both node and
    // component pointers.
    scene.Destroy(static_cast<SceneNode*>(nullptr));
}

TEST_F(SceneLifecycleTest, ImmediateDestroyOfOwnNodeInsideAFrameIsSafe)
{
    Application::SetPlaying(false);
    SceneNode* node = scene.CreateNode("Node");
    auto* a = node->AddComponent<Recorder>(journal, "A");
    node->AddComponent<Recorder>(journal, "B");
    // With play mode off this tears the node down while its own Update is running, so the scene
    // has to cope with its component list changing mid-frame.
    a->OnUpdate = [this](Recorder& self) { scene.Destroy(&self.Node()); };
    Take();
    scene.RunFrame(0.01f);
    // B had its Start but gets no Update, and neither component gets a LateUpdate, because both
    // are gone before their turn.
    EXPECT_EQ((Journal{"A.Start", "B.Start", "A.Update", "A.OnDisable", "B.OnDisable", "A.OnDestroy",
                       "B.OnDestroy"}),
              Take());
    EXPECT_EQ(0, scene.RootCount());
    scene.RunFrame(0.01f);
    EXPECT_EQ(Journal{}, Take());
}

TEST_F(SceneLifecycleTest, DestroyingOneComponentKeepsTheNode)
{
    SceneNode* node = scene.CreateNode("Node");
    auto* a = node->AddComponent<Recorder>(journal, "A");
    node->AddComponent<Recorder>(journal, "B");
    scene.RunFrame(0.01f);
    Take();
    scene.Destroy(a);
    EXPECT_EQ(a, node->GetComponent<Recorder>()); // pending: still there this frame
    scene.RunFrame(0.01f);
    // The pending component gets one last full frame and then its teardown; its neighbour sees
    // neither OnDisable nor OnDestroy.
    EXPECT_EQ((Journal{"A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate", "A.OnDisable", "A.OnDestroy"}),
              Take());
    EXPECT_EQ(1, node->ComponentCount());
    scene.RunFrame(0.01f);
    EXPECT_EQ((Journal{"B.Update", "B.LateUpdate"}), Take());
}

TEST_F(SceneLifecycleTest, NeverAwakeComponentsGetNoOnDestroy)
{
    SceneNode* node = scene.CreateNode("Node");
    node->SetActive(false);
    node->AddComponent<Recorder>(journal, "A");
    // Awake never ran on the inactive node, so there is no OnDestroy to pair with it.
    scene.Destroy(node);
    scene.RunFrame(0.01f);
    EXPECT_EQ(Journal{}, Take());
}

TEST_F(SceneLifecycleTest, FocusGoesToActiveEnabledComponentsOnChange)
{
    scene.CreateNode("One")->AddComponent<Recorder>(journal, "A");
    scene.CreateNode("Two")->AddComponent<Recorder>(journal, "B")->SetEnabled(false);
    SceneNode* off = scene.CreateNode("Off");
    off->AddComponent<Recorder>(journal, "C");
    off->SetActive(false);
    Take();
    EXPECT_TRUE(scene.ApplicationFocused());
    // A scene starts out focused, so this is no change and nothing is delivered.
    scene.SetApplicationFocus(true);
    EXPECT_EQ(Journal{}, Take());
    scene.SetApplicationFocus(false);
    scene.SetApplicationFocus(false);
    scene.SetApplicationFocus(true);
    // Three more calls give two deliveries, as the repeated false is dropped. B is disabled and C
    // sits on an inactive node, so neither hears of it.
    EXPECT_EQ((Journal{"A.Focus(false)", "A.Focus(true)"}), Take());
}

TEST_F(SceneLifecycleTest, RaisingHookIsLoggedAndTheFrameGoesOn)
{
    SceneNode* node = scene.CreateNode("Thrower");
    auto* a = node->AddComponent<Recorder>(journal, "A");
    node->AddComponent<Recorder>(journal, "B");
    a->OnUpdate = [](Recorder&) { throw std::runtime_error("scenario rejected"); };
    Take();
    Log::Capture capture;
    scene.RunFrame(0.01f);
    // The exception ends only A's Update. B still updates, and A itself still gets its LateUpdate
    // in the same frame.
    EXPECT_EQ((Journal{"A.Start", "B.Start", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"}),
              Take());
    // The message names the hook and the node, not the component.
    EXPECT_EQ((std::vector<std::string>{"[Scene] Update failed on \"Thrower\": scenario rejected"}),
              capture.Texts(LogLevel::Error));
}

TEST_F(SceneLifecycleTest, UnloadDestroysEverythingWithHooks)
{
    {
        Scene local;
        SceneNode* node = local.CreateNode("Node");
        node->AddComponent<Recorder>(journal, "A");
        local.CreateNode("Child", node)->AddComponent<Recorder>(journal, "B");
        Take();
    }
    // Leaving the block destroys the scene, and the hooks arrive without a frame even though play
    // mode is on. All components are disabled before the first is destroyed.
    EXPECT_EQ((Journal{"A.OnDisable", "B.OnDisable", "A.OnDestroy", "B.OnDestroy"}), Take());
}

TEST_F(SceneLifecycleTest, NestedFrameIsRefused)
{
    auto* a = scene.CreateNode("Node")->AddComponent<Recorder>(journal, "A");
    bool refused = false;
    a->OnUpdate = [this, &refused](Recorder&)
    {
        // Caught inside the hook, because the scene would otherwise catch and log the exception
        // itself and the flag would stay false.
        try
        {
            scene.RunFrame(0.01f);
        }
        catch (const InvalidOperationError&)
        {
            refused = true;
        }
    };
    scene.RunFrame(0.01f);
    EXPECT_TRUE(refused);
    // The refused frame is not counted; only the outer one is.
    EXPECT_EQ(1, Time::FrameCount());
}

// --- Searches --------------------------------------------------------------------------

class IHandSource
{
public:
    virtual ~IHandSource() = default;
    virtual int Provider() const = 0;
};

// The interface has no tie to Component, so finding this one through IHandSource depends on the
// object's real type.
class FakeHands : public Component, public IHandSource
{
public:
    explicit FakeHands(int provider) : _provider(provider) {}
    int Provider() const override { return _provider; }

private:
    int _provider;
};

TEST_F(SceneLifecycleTest, FindFirstAndGetComponentMatchTypesAndInterfaces)
{
    SceneNode* hidden = scene.CreateNode("Hidden");
    hidden->AddComponent<FakeHands>(1);
    hidden->SetActive(false);
    SceneNode* shown = scene.CreateNode("Shown");
    shown->AddComponent<Recorder>(journal, "R");
    shown->AddComponent<FakeHands>(2);

    // The hidden node was created first but is skipped, because inactive nodes are searched only
    // on request; the next line asks for them and gets provider 1.
    EXPECT_EQ(2, scene.FindFirst<FakeHands>()->Provider());
    EXPECT_EQ(1, scene.FindFirst<FakeHands>(true)->Provider());
    EXPECT_EQ(2, shown->GetComponent<IHandSource>()->Provider());
    EXPECT_EQ(nullptr, hidden->GetComponent<Recorder>());
    std::vector<Component*> all;
    scene.GetRoot(0)->GetComponentsInChildren(all, false);
    EXPECT_TRUE(all.empty());
    // The node's own components count as well: Hidden has no children, yet one component is found.
    hidden->GetComponentsInChildren(all, true);
    EXPECT_EQ(1u, all.size());
}

TEST_F(SceneLifecycleTest, TimeAdvancesByHand)
{
    EXPECT_EQ(0, Time::FrameCount());
    // The times used here are sums of powers of two, so they are exact in binary and can be
    // compared for equality.
    scene.RunFrame(0.5f);
    scene.RunFrame(0.25f);
    EXPECT_EQ(2, Time::FrameCount());
    EXPECT_EQ(0.25f, Time::UnscaledDeltaTime());
    EXPECT_EQ(0.75, Time::UnscaledTimeAsDouble());
    // Moves only the real-time clock, to 0.75 + 0.125 = 0.875; frame time stands still until the
    // next frame.
    Time::AdvanceRealtime(0.125);
    EXPECT_EQ(0.875, Time::RealtimeSinceStartup());
    EXPECT_EQ(0.75, Time::UnscaledTimeAsDouble());
    Time::SetTimeScale(0.5f);
    // At half scale one second adds 0.5 to game time (0.75 to 1.25) and the full 1.0 to unscaled
    // time (0.75 to 1.75).
    scene.RunFrame(1.0f);
    EXPECT_EQ(0.5f, Time::DeltaTime());
    EXPECT_EQ(1.25, Time::GameTimeAsDouble());
    EXPECT_EQ(1.75, Time::UnscaledTimeAsDouble());
    EXPECT_THROW(scene.RunFrame(-0.1f), ArgumentOutOfRangeError);
    // NaN compares false with everything, so a plain test for negative values would let it
    // through.
    EXPECT_THROW(scene.RunFrame(std::nanf("")), ArgumentOutOfRangeError);
    EXPECT_THROW(Time::SetTimeScale(-1.0f), ArgumentOutOfRangeError);
    // The refused calls left the frame count at 3.
    EXPECT_EQ(3, Time::FrameCount());
}

TEST_F(SceneLifecycleTest, ApplicationFlags)
{
    EXPECT_FALSE(Application::IsEditor());
    EXPECT_TRUE(Application::IsPlaying());
    EXPECT_FALSE(Application::QuitRequested());
    // Quit only records the request; the code after it keeps running.
    Application::Quit();
    EXPECT_TRUE(Application::QuitRequested());
    Application::SetDebugBuild(true);
    EXPECT_TRUE(Application::IsDebugBuild());
    Application::Reset();
    EXPECT_FALSE(Application::IsPlaying());
    EXPECT_FALSE(Application::QuitRequested());
}

TEST_F(SceneLifecycleTest, OtherEngineObjectsAreHeldToFrameEndWhilePlaying)
{
    struct Probe
    {
        explicit Probe(bool& freed) : Freed(freed) {}
        // Reports its release through a reference, so the flag must outlive the probe.
        ~Probe() { Freed = true; }
        bool& Freed;
    };
    bool freed = false;
    // Ownership passes to the scene, which keeps an object that is neither node nor component
    // until the frame ends.
    scene.DestroyObject(std::make_unique<Probe>(freed));
    EXPECT_FALSE(freed);
    scene.RunFrame(0.01f);
    EXPECT_TRUE(freed);
    Application::SetPlaying(false);
    freed = false;
    // Outside play mode the object is freed before the call returns.
    scene.DestroyObject(std::make_unique<Probe>(freed));
    EXPECT_TRUE(freed);
}

} // namespace
} // namespace Duskvane::Platform

#pragma once
// The scene: owns the root nodes (and through them every node and component), runs one frame
// of the component lifecycle, answers scene-wide component searches, delivers the
// application-load hooks and focus changes, and destroys nodes and components, deferred to
// the frame's end while the application is playing and at once otherwise.

#include "Platform/Scene/Application.h"
#include "Platform/Scene/Component.h"
#include "Platform/Scene/SceneNode.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Duskvane::Platform
{

class Scene
{
public:
    Scene();
    // Unloads (see Unload).
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene that engine-wide helpers without a node at hand use (the first scene made and
    // still alive, or the one made active since); null when there is none.
    static Scene* Active() noexcept;
    void MakeActive() noexcept;

    // --- Nodes --------------------------------------------------------------------------
    // A new active node with the identity local pose, last among the parent's children (or
    // the roots for null). The parent must belong to this scene (ArgumentError "parent").
    SceneNode* CreateNode(std::string name, SceneNode* parent = nullptr);
    int32_t RootCount() const noexcept { return static_cast<int32_t>(_roots.size()); }
    // ArgumentOutOfRangeError ("index") outside 0..RootCount-1.
    SceneNode* GetRoot(int32_t index) const;

    // --- Destruction --------------------------------------------------------------------
    // Destroys a node with its whole subtree, or one component. Null, or an object whose
    // destruction was already asked for or is under way, does nothing, so a subtree is
    // destroyed once. While the
    // application is playing the destruction waits for the end of the current (or next)
    // frame and the object keeps its calls until then; otherwise it happens at once. Either
    // way the subtree first gets OnDisable (for every component enabled on an active node),
    // then OnDestroy (for every component that was awake), each pass parents before
    // children and in attachment order, and only then leaves the tree.
    void Destroy(SceneNode* node);
    void Destroy(Component* component);
    // Holds any other engine object until the end of the frame while playing, or frees it at
    // once otherwise.
    template <typename T>
    void DestroyObject(std::unique_ptr<T> object);

    // --- Frame --------------------------------------------------------------------------
    // One frame: time advances by the unscaled delta (Time::AdvanceFrame); load hooks not yet
    // delivered run; then pending Starts, every Update, every LateUpdate, all in registration
    // order (the order components were added), and finally the deferred destructions in the
    // order asked. A hook that raises is logged as an error and the frame goes on. Calling
    // RunFrame from inside a frame is an InvalidOperationError.
    void RunFrame(float unscaledDeltaSeconds);
    bool InFrame() const noexcept { return _inFrame; }

    // --- Application events -------------------------------------------------------------
    // A hook run once, at the beginning of the next frame, before any Start of that frame.
    void AddLoadHook(std::function<void()> hook);
    // Records the focus and, when it changed, calls OnApplicationFocus(focused) on every
    // active and enabled component in registration order.
    void SetApplicationFocus(bool focused);
    bool ApplicationFocused() const noexcept { return _focused; }

    // --- Searches -----------------------------------------------------------------------
    // The first component of type T in registration order; components on nodes inactive in
    // the hierarchy count only with includeInactive. Components being destroyed never count.
    template <typename T>
    T* FindFirst(bool includeInactive = false) const noexcept;

    // --- Teardown -----------------------------------------------------------------------
    // Destroys every root at once (with the hooks, as Destroy does) and drops pending
    // destructions; the scene stays usable.
    void Unload();

private:
    friend class SceneNode;
    friend class Component;

    // Marks a span in which hooks may run: memory of destroyed objects is kept until the
    // outermost span closes, so a hook that destroys its own node can still return safely.
    class DispatchScope
    {
    public:
        explicit DispatchScope(Scene& scene) noexcept : _scene(scene) { ++_scene._dispatchDepth; }
        ~DispatchScope();
        DispatchScope(const DispatchScope&) = delete;
        DispatchScope& operator=(const DispatchScope&) = delete;

    private:
        Scene& _scene;
    };

    enum class Hook : uint8_t
    {
        Awake,
        OnEnable,
        Start,
        Update,
        LateUpdate,
        OnApplicationFocus,
        OnDisable,
        OnDestroy,
    };

    void Call(Component& component, Hook hook, bool focused = false) noexcept;
    void Register(Component& component);
    // Brings one component's delivered state (awake, enabled) in line with its node.
    void Reconcile(Component& component);
    // Reconcile for every component of the subtree, parents first.
    void ReconcileSubtree(SceneNode& node);
    void DestroyNow(SceneNode& node);
    void DestroyNow(Component& component);
    // The last step of a node's destruction: unregisters the subtree's components, marks
    // everything dead and moves the node out of the tree into the dead list.
    void Retire(SceneNode& node);
    void Unregister(Component& component) noexcept;
    void RunPendingDestroys();
    void RunLoadHooks();
    // Frees destroyed objects and compacts the registration list (outside any dispatch).
    void Sweep() noexcept;
    std::vector<std::unique_ptr<SceneNode>>& SiblingsOf(SceneNode& node);

    // The tree.
    std::vector<std::unique_ptr<SceneNode>> _roots;
    // Every live component, in registration order; null where one was destroyed (compacted
    // by Sweep).
    std::vector<Component*> _components;
    bool _registryHasHoles = false;

    // Destruction waiting for the frame's end, in the order asked: a node or a component.
    struct PendingDestroy
    {
        SceneNode* Node;
        Component* Target;
        std::shared_ptr<bool> Alive;
    };
    std::vector<PendingDestroy> _pending;
    std::vector<std::shared_ptr<void>> _pendingObjects;
    // Destroyed, detached objects whose memory waits for the end of the dispatch.
    std::vector<std::unique_ptr<SceneNode>> _deadNodes;
    std::vector<std::unique_ptr<Component>> _deadComponents;

    // Application events.
    std::vector<std::function<void()>> _loadHooks;
    bool _focused = true;

    int _dispatchDepth = 0;
    bool _inFrame = false;
};

template <typename T>
T* Scene::FindFirst(bool includeInactive) const noexcept
{
    for (Component* component : _components)
    {
        if (component == nullptr || component->_destroying || component->Node()._destroying)
        {
            continue;
        }
        if (auto* match = dynamic_cast<T*>(component);
            match != nullptr && (includeInactive || component->Node().ActiveInHierarchy()))
        {
            return match;
        }
    }
    return nullptr;
}

template <typename T>
void Scene::DestroyObject(std::unique_ptr<T> object)
{
    if (object == nullptr)
    {
        return;
    }
    if (Application::IsPlaying())
    {
        _pendingObjects.push_back(std::shared_ptr<T>(std::move(object)));
    }
}

} // namespace Duskvane::Platform

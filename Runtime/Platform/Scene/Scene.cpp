/*
 * Drives the component lifecycle and owns the memory of the node tree. Changes in activity pass
 * through Reconcile, which compares what a component should have received with what it has, while
 * RunFrame walks a flat registration list and then carries out queued destructions. Hooks may
 * alter the tree while it is being walked, so destroyed objects are first detached and parked, and
 * destroyed components leave null slots in the list. Every walk that calls hooks runs inside a
 * DispatchScope; when the outermost one closes, Sweep frees the parked objects and closes the
 * gaps.
 */
#include "Platform/Scene/Scene.h"

#include "Contracts/Errors.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"

#include <algorithm>
#include <exception>
#include <string>

namespace Duskvane::Platform
{

namespace
{

// A plain pointer that owns nothing; the scene's destructor clears it if it still points there.
Scene* s_active = nullptr;

// The index is the numeric value of Scene::Hook, so the table must keep the enum's order: 3 is
// Update in both. The index is not range-checked, so a new hook needs its name here too.
const char* HookName(int hook) noexcept
{
    static constexpr const char* Names[] = {"Awake",      "OnEnable",           "Start",     "Update",
                                            "LateUpdate", "OnApplicationFocus", "OnDisable", "OnDestroy"};
    return Names[hook];
}

// Visits list[i] for every element present, tolerating elements that the visit removes or
// appends: after each visit the walk resumes just past the visited element, wherever it now is.
template <typename List, typename Visit>
void VisitTolerant(List& list, Visit&& visit)
{
    // With [A, B, C], a visit to A that removes A leaves B at index 0, so the index stays put. A
    // visit to B that removes A moves B to index 0, so the search sets the index to 1 and C comes
    // next.
    for (size_t i = 0; i < list.size();)
    {
        // The pointer is compared again after the visit, even if the item has left the list.
        // Callers hold a DispatchScope, which keeps a destroyed item's memory and so prevents a
        // new object from taking its address.
        auto* item = list[i].get();
        visit(*item);
        if (i < list.size() && list[i].get() == item)
        {
            ++i;
            continue;
        }
        const auto it =
            std::find_if(list.begin(), list.end(), [item](const auto& p) { return p.get() == item; });
        if (it != list.end())
        {
            i = static_cast<size_t>(it - list.begin()) + 1;
        }
    }
}

} // namespace

Scene::DispatchScope::~DispatchScope()
{
    // Scopes nest when a hook triggers further hooks. Only the step from 1 to 0 sweeps, because at
    // greater depths a caller up the stack may still be running inside a destroyed object.
    if (--_scene._dispatchDepth == 0)
    {
        _scene.Sweep();
    }
}

Scene::Scene()
{
    if (s_active == nullptr)
    {
        s_active = this;
    }
}

// Unloading comes first so that hooks run during teardown still find this scene through Active(),
// if it was the active one. Afterwards Active() gives null until another scene is constructed or
// made active.
Scene::~Scene()
{
    Unload();
    if (s_active == this)
    {
        s_active = nullptr;
    }
}

Scene* Scene::Active() noexcept
{
    return s_active;
}

void Scene::MakeActive() noexcept
{
    s_active = this;
}

// --- Nodes -------------------------------------------------------------------------------

SceneNode* Scene::CreateNode(std::string name, SceneNode* parent)
{
    // Checked before anything is allocated or linked, so a refused call leaves the tree unchanged.
    if (parent != nullptr && parent->_scene != this)
    {
        throw ArgumentError("The parent belongs to another scene.", "parent");
    }
    std::unique_ptr<SceneNode> node(new SceneNode(*this, std::move(name)));
    node->_parent = parent;
    // Taken before the move below empties the owning pointer.
    SceneNode* raw = node.get();
    (parent != nullptr ? parent->_children : _roots).push_back(std::move(node));
    return raw;
}

SceneNode* Scene::GetRoot(int32_t index) const
{
    if (index < 0 || index >= RootCount())
    {
        throw ArgumentOutOfRangeError("index", "There is no root at that index.");
    }
    return _roots[static_cast<size_t>(index)].get();
}

// Gives the list that owns the node, so erasing the entry without first moving the pointer out
// would free the node on the spot.
std::vector<std::unique_ptr<SceneNode>>& Scene::SiblingsOf(SceneNode& node)
{
    return node._parent != nullptr ? node._parent->_children : _roots;
}

// --- Destruction -------------------------------------------------------------------------

void Scene::Destroy(SceneNode* node)
{
    if (node == nullptr || node->IsDestroyRequested())
    {
        return;
    }
    if (node->_scene != this)
    {
        throw ArgumentError("The node belongs to another scene.", "node");
    }
    // While playing, the request only sets a flag and queues an entry; _destroying stays false, so
    // the node keeps receiving calls until RunPendingDestroys reaches it. The alive token goes
    // along so that the queue can tell whether the raw pointer still counts.
    if (Application::IsPlaying())
    {
        node->_destroyRequested = true;
        _pending.push_back({node, nullptr, node->_alive});
        return;
    }
    DispatchScope scope(*this);
    DestroyNow(*node);
}

void Scene::Destroy(Component* component)
{
    // A component on a node already being destroyed is left alone, since that node's own
    // destruction takes it along.
    if (component == nullptr || component->IsDestroyRequested() || component->_node->_destroying)
    {
        return;
    }
    if (component->_node->_scene != this)
    {
        throw ArgumentError("The component belongs to another scene.", "component");
    }
    if (Application::IsPlaying())
    {
        component->_destroyRequested = true;
        _pending.push_back({nullptr, component, component->_alive});
        return;
    }
    DispatchScope scope(*this);
    DestroyNow(*component);
}

// Runs in full passes over the subtree: mark, OnDisable everywhere, OnDestroy everywhere, then
// detach. An OnDestroy hook can therefore rely on the OnDisable pass being over for the whole
// subtree. The caller must hold a DispatchScope, because the collected node pointers have to
// outlive whatever the hooks do.
void Scene::DestroyNow(SceneNode& node)
{
    if (node._destroying)
    {
        return;
    }
    // Marking the whole subtree first makes it inactive for every hook below and turns any
    // further Destroy of a node inside it into nothing: each node goes exactly once.
    std::vector<SceneNode*> nodes;
    node.VisitSubtree([&nodes](const SceneNode& n) { nodes.push_back(const_cast<SceneNode*>(&n)); });
    for (SceneNode* n : nodes)
    {
        n->_destroying = true;
    }
    for (SceneNode* n : nodes)
    {
        VisitTolerant(n->_components,
                      [this](Component& c)
                      {
                          // Asks what was delivered, not IsActiveAndEnabled, which the marking
                          // above has already turned false. The flag is cleared before the call so
                          // that OnDisable cannot be delivered twice.
                          if (c._enableDelivered)
                          {
                              c._enableDelivered = false;
                              Call(c, Hook::OnDisable);
                          }
                      });
    }
    for (SceneNode* n : nodes)
    {
        VisitTolerant(n->_components,
                      [this](Component& c)
                      {
                          // Components that never woke get no OnDestroy, and one whose own
                          // destruction has already begun is skipped so that it does not get a
                          // second.
                          if (c._awake && !c._destroying)
                          {
                              c._destroying = true;
                              Call(c, Hook::OnDestroy);
                          }
                      });
    }
    Retire(node);
}

void Scene::DestroyNow(Component& component)
{
    if (component._destroying || component._node->_destroying)
    {
        return;
    }
    // Set before the hooks, so a repeated Destroy from inside OnDisable or OnDestroy returns early
    // and Reconcile delivers nothing more.
    component._destroying = true;
    if (component._enableDelivered)
    {
        component._enableDelivered = false;
        Call(component, Hook::OnDisable);
    }
    if (component._awake)
    {
        Call(component, Hook::OnDestroy);
    }
    Unregister(component);
    auto& list = component._node->_components;
    const auto it =
        std::find_if(list.begin(), list.end(), [&component](const auto& p) { return p.get() == &component; });
    if (it != list.end())
    {
        // Ownership moves to the dead list before the slot is erased, since the component's own
        // hook may still be on the call stack.
        _deadComponents.push_back(std::move(*it));
        list.erase(it);
    }
}

// May run twice for one node, for example when a hook calls Unload while that node is being
// destroyed. The second run changes nothing: its components are already unregistered and the node
// is no longer among its siblings.
void Scene::Retire(SceneNode& node)
{
    // Walked again: a hook may have added nodes or components under the dying node.
    node.VisitSubtree(
        [this](const SceneNode& visited)
        {
            auto& n = const_cast<SceneNode&>(visited);
            n._destroying = true;
            *n._alive = false;
            for (const auto& c : n._components)
            {
                c->_destroying = true;
                Unregister(*c);
            }
        });
    auto& siblings = SiblingsOf(node);
    const auto it =
        std::find_if(siblings.begin(), siblings.end(), [&node](const auto& p) { return p.get() == &node; });
    if (it != siblings.end())
    {
        // Only the top node changes owner. Its descendants and their components stay attached
        // beneath it and are freed with it.
        _deadNodes.push_back(std::move(*it));
        siblings.erase(it);
    }
}

void Scene::RunPendingDestroys()
{
    // Destructions asked for meanwhile (by OnDestroy hooks) join the end of the queue.
    for (size_t i = 0; i < _pending.size(); ++i)
    {
        // Copied, because a hook that asks for another destruction appends to the queue and may
        // reallocate it.
        const PendingDestroy pending = _pending[i];
        // An earlier entry may have taken this one along. If a node is queued and then a component
        // on it, destroying the node marks the component dead and the second entry is skipped.
        if (!*pending.Alive)
        {
            continue;
        }
        if (pending.Node != nullptr)
        {
            DestroyNow(*pending.Node);
        }
        else
        {
            DestroyNow(*pending.Target);
        }
    }
    _pending.clear();
    // Released after the loop, so OnDestroy hooks can still use these objects and any they add go
    // in this frame too.
    _pendingObjects.clear();
}

// --- Frame -------------------------------------------------------------------------------

void Scene::RunFrame(float unscaledDeltaSeconds)
{
    // Refused before time advances, so a nested call leaves the clock as it was.
    if (_inFrame)
    {
        throw InvalidOperationError("A frame is already running.");
    }
    Time::AdvanceFrame(unscaledDeltaSeconds);
    DispatchScope scope(*this);
    _inFrame = true;
    // Clears the flag on every way out, exceptions included. Being declared after the scope, it is
    // destroyed first, so the sweep that follows already sees the frame as ended.
    struct FrameEnd
    {
        bool& InFrame;
        ~FrameEnd() { InFrame = false; }
    } frameEnd{_inFrame};

    RunLoadHooks();
    // By index: components added meanwhile join the end and are seen by this same pass
    // (a Start may add components that start in the same frame); destroyed ones leave holes.
    for (size_t i = 0; i < _components.size(); ++i)
    {
        Component* c = _components[i];
        if (c != nullptr && !c->_started && c->IsActiveAndEnabled())
        {
            // Set before the call, so a Start that throws is logged once and not tried again next
            // frame.
            c->_started = true;
            Call(*c, Hook::Start);
        }
    }
    for (size_t i = 0; i < _components.size(); ++i)
    {
        Component* c = _components[i];
        // A component added during this pass is reached but has not started, so it waits for the
        // next frame's Start pass.
        if (c != nullptr && c->_started && c->IsActiveAndEnabled())
        {
            Call(*c, Hook::Update);
        }
    }
    for (size_t i = 0; i < _components.size(); ++i)
    {
        Component* c = _components[i];
        if (c != nullptr && c->_started && c->IsActiveAndEnabled())
        {
            Call(*c, Hook::LateUpdate);
        }
    }
    RunPendingDestroys();
}

void Scene::RunLoadHooks()
{
    if (_loadHooks.empty())
    {
        return;
    }
    // Hooks added by a hook wait for the next frame.
    std::vector<std::function<void()>> hooks;
    // Swapping empties the member list first, so each hook runs once even if it throws, and
    // additions do not disturb the loop.
    hooks.swap(_loadHooks);
    for (auto& hook : hooks)
    {
        try
        {
            hook();
        }
        catch (const std::exception& e)
        {
            Log::Error(std::string("[Scene] An application-load hook failed: ") + e.what());
        }
        catch (...)
        {
            Log::Error("[Scene] An application-load hook failed.");
        }
    }
}

// --- Application events ------------------------------------------------------------------

void Scene::AddLoadHook(std::function<void()> hook)
{
    if (!hook)
    {
        throw ArgumentNullError("hook");
    }
    _loadHooks.push_back(std::move(hook));
}

void Scene::SetApplicationFocus(bool focused)
{
    if (_focused == focused)
    {
        return;
    }
    _focused = focused;
    DispatchScope scope(*this);
    for (size_t i = 0; i < _components.size(); ++i)
    {
        Component* c = _components[i];
        // Started is not required here, so a focus change between frames can reach a component
        // before its Start.
        if (c != nullptr && c->IsActiveAndEnabled())
        {
            Call(*c, Hook::OnApplicationFocus, focused);
        }
    }
}

// --- Teardown ----------------------------------------------------------------------------

void Scene::Unload()
{
    DispatchScope scope(*this);
    // Dropped up front because every object these entries point to is about to go with its root.
    _pending.clear();
    // Hooks may make new roots while the old ones go; a few rounds catch those, and whatever
    // a pathological hook keeps making after that goes without hooks.
    for (int round = 0; !_roots.empty(); ++round)
    {
        // Fixed at the start of the round, so roots made by hooks are left for the next one.
        // Rounds 0 to 2 run hooks; from round 3 on, roots are only retired, which calls no hooks
        // and so guarantees an end.
        const size_t count = _roots.size();
        for (size_t k = 0; k < count && !_roots.empty(); ++k)
        {
            SceneNode& root = *_roots.front();
            if (round < 3)
            {
                DestroyNow(root);
            }
            // Still in front when no hooks were wanted, or when DestroyNow returned early because
            // this root was already being destroyed further up the stack. The comparison is sound
            // because the open scope keeps the root's memory.
            if (!_roots.empty() && _roots.front().get() == &root)
            {
                Retire(root);
            }
        }
    }
    _pendingObjects.clear();
}

// --- Internals ---------------------------------------------------------------------------

void Scene::Register(Component& component)
{
    component._registryIndex = static_cast<int>(_components.size());
    _components.push_back(&component);
}

// Leaves a null slot instead of erasing, so loops that walk the list by index neither skip nor
// repeat a component. An index of -1 makes a second call harmless.
void Scene::Unregister(Component& component) noexcept
{
    if (component._registryIndex < 0)
    {
        return;
    }
    _components[static_cast<size_t>(component._registryIndex)] = nullptr;
    component._registryIndex = -1;
    *component._alive = false;
    _registryHasHoles = true;
}

void Scene::Reconcile(Component& component)
{
    if (component._destroying || component._node->_destroying)
    {
        return;
    }
    // Waking depends only on the node being active. A disabled component on an active node gets
    // Awake but no OnEnable.
    if (!component._awake && component._node->ActiveInHierarchy())
    {
        component._awake = true;
        Call(component, Hook::Awake);
        if (component._destroying || component._node->_destroying)
        {
            return;
        }
    }
    // Worked out after Awake, which may itself have changed the enabled flag or the node's
    // activity.
    const bool wanted = component._awake && component._enabled && component._node->ActiveInHierarchy();
    if (wanted != component._enableDelivered)
    {
        // Recorded before the call so that nested changes compare against the right state. If
        // OnEnable calls SetEnabled(false), the inner Reconcile sees true delivered and false
        // wanted, and sends OnDisable straight away.
        component._enableDelivered = wanted;
        Call(component, wanted ? Hook::OnEnable : Hook::OnDisable);
    }
}

void Scene::ReconcileSubtree(SceneNode& node)
{
    VisitTolerant(node._components, [this](Component& c) { Reconcile(c); });
    VisitTolerant(node._children, [this](SceneNode& child) { ReconcileSubtree(child); });
}

// The one place where component hooks are invoked. Exceptions stop here, so one failing hook
// cannot break a walk halfway; flags the caller set beforehand stay set.
void Scene::Call(Component& component, Hook hook, bool focused) noexcept
{
    try
    {
        switch (hook)
        {
        case Hook::Awake:
            component.Awake();
            break;
        case Hook::OnEnable:
            component.OnEnable();
            break;
        case Hook::Start:
            component.Start();
            break;
        case Hook::Update:
            component.Update();
            break;
        case Hook::LateUpdate:
            component.LateUpdate();
            break;
        case Hook::OnApplicationFocus:
            component.OnApplicationFocus(focused);
            break;
        case Hook::OnDisable:
            component.OnDisable();
            break;
        case Hook::OnDestroy:
            component.OnDestroy();
            break;
        }
    }
    catch (const std::exception& e)
    {
        Log::Error(std::string("[Scene] ") + HookName(static_cast<int>(hook)) + " failed on \"" +
                   component._node->Name() + "\": " + e.what());
    }
    catch (...)
    {
        Log::Error(std::string("[Scene] ") + HookName(static_cast<int>(hook)) + " failed on \"" +
                   component._node->Name() + "\".");
    }
}

void Scene::Sweep() noexcept
{
    // Moved out first: a destructor that reaches the scene must not see half-freed lists.
    std::vector<std::unique_ptr<Component>> components;
    std::vector<std::unique_ptr<SceneNode>> nodes;
    components.swap(_deadComponents);
    nodes.swap(_deadNodes);
    components.clear();
    nodes.clear();
    // Checked again because a destructor above may have entered the scene. Closing gaps renumbers
    // components, which would mislead an index loop still in progress.
    if (_registryHasHoles && _dispatchDepth == 0)
    {
        size_t kept = 0;
        for (Component* c : _components)
        {
            if (c != nullptr)
            {
                // Survivors slide down in order and learn their new index: [A, null, B] becomes
                // [A, B], with B going from 2 to 1. Unregister relies on that index to clear the
                // right slot.
                c->_registryIndex = static_cast<int>(kept);
                _components[kept++] = c;
            }
        }
        _components.resize(kept);
        _registryHasHoles = false;
    }
}

} // namespace Duskvane::Platform

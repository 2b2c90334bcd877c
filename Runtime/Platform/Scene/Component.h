#pragma once
// The base of every behaviour attached to a scene node: the lifecycle hooks the scene calls
// (awake, enable, start, frame update, late update, focus, disable, destroy), the enabled flag,
// and access to the node and its sibling components.

#include <memory>

namespace Duskvane::Platform
{

class Scene;
class SceneNode;

class Component
{
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // --- Placement ----------------------------------------------------------------------
    // The node the component is attached to; valid from Awake on (not in the constructor).
    SceneNode& Node() const noexcept { return *_node; }
    Scene& GetScene() const noexcept;
    // The first component of type T on the same node (this one included), or null.
    template <typename T>
    T* GetComponent() const;

    // --- Enabled state ------------------------------------------------------------------
    // A disabled component gets no Start, Update, LateUpdate or focus calls. Changing the flag
    // on an active node calls OnEnable or OnDisable at once.
    bool Enabled() const noexcept { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled, awake, on a node active in the hierarchy, and not being destroyed.
    bool IsActiveAndEnabled() const noexcept;

    // --- Liveness -----------------------------------------------------------------------
    // Destroy has been asked for (the destruction may still be pending until the frame's end).
    bool IsDestroyRequested() const noexcept { return _destroyRequested || _destroying; }
    // Shared with every SceneRef to this component; false once it is destroyed.
    const std::shared_ptr<bool>& AliveToken() const noexcept { return _alive; }

protected:
    Component() = default;

    // --- Lifecycle hooks (all empty by default) ------------------------------------------
    // Awake: once, when the component first sits on a node active in the hierarchy (at once
    // when added to one), before anything else. OnEnable / OnDisable: each time the component
    // becomes, or stops being, enabled on an active node (also before destruction). Start:
    // once, at the beginning of the first frame in which the component is active and enabled,
    // before any Update of that frame. OnDestroy: once, for a component that was awake, after
    // its OnDisable.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class Scene;
    friend class SceneNode;

    SceneNode* _node = nullptr;
    bool _enabled = true;
    // What the scene has delivered so far.
    bool _awake = false;
    bool _enableDelivered = false;
    bool _started = false;
    // Destruction: asked for (deferred), under way (hooks running), done.
    bool _destroyRequested = false;
    bool _destroying = false;
    // Position in the scene's registration order; -1 once unregistered.
    int _registryIndex = -1;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace Duskvane::Platform

#include "Platform/Scene/SceneNode.h"

namespace Duskvane::Platform
{

template <typename T>
T* Component::GetComponent() const
{
    return _node->GetComponent<T>();
}

} // namespace Duskvane::Platform

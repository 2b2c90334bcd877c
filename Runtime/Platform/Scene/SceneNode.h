#pragma once
// A node of the scene tree: a name, a parent and ordered children, a local pose (position,
// rotation, scale) with the world pose and the transforms between the spaces derived from it,
// the active flag, a layer, the generated (never saved) flag, and the components attached to
// it. Nodes are made and destroyed through their Scene, which owns them.

#include "Platform/Math/Matrix4x4.h"
#include "Platform/Math/Quaternion.h"
#include "Platform/Math/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Duskvane::Platform
{

class Component;
class Scene;

class SceneNode
{
public:
    ~SceneNode();
    SceneNode(const SceneNode&) = delete;
    SceneNode& operator=(const SceneNode&) = delete;

    // --- Identity -----------------------------------------------------------------------
    const std::string& Name() const noexcept { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    Scene& GetScene() const noexcept { return *_scene; }
    // 0..31; anything else is an ArgumentOutOfRangeError ("layer").
    int32_t Layer() const noexcept { return _layer; }
    void SetLayer(int32_t layer);
    // Marked as generated at run time (never saved with the scene).
    bool Generated() const noexcept { return _generated; }
    void SetGenerated(bool generated) noexcept { _generated = generated; }

    // --- Hierarchy ----------------------------------------------------------------------
    // Null for a root.
    SceneNode* Parent() const noexcept { return _parent; }
    // Moves the node (with its subtree) to the end of the new parent's children, or to the
    // end of the scene's roots for null. With keepWorldPose the world position, rotation and
    // (as far as it can be) scale stay as they were; otherwise the local values stay. A parent
    // that is the node itself or one of its descendants, or of another scene, is an
    // ArgumentError ("parent"); moving a node that is being destroyed, or under one, is an
    // InvalidOperationError. Activity changes deliver the enable and disable hooks.
    void SetParent(SceneNode* parent, bool keepWorldPose);
    int32_t ChildCount() const noexcept { return static_cast<int32_t>(_children.size()); }
    // ArgumentOutOfRangeError ("index") outside 0..ChildCount-1.
    SceneNode* GetChild(int32_t index) const;
    // The first direct child of that name, or null.
    SceneNode* FindChild(std::string_view name) const noexcept;
    // True for the node itself and for every node below `ancestor`.
    bool IsChildOf(const SceneNode& ancestor) const noexcept;
    // Every node of the subtree, this one first, depth-first in child order, inactive ones
    // included; `visit` returns nothing. Do not change the hierarchy from `visit`.
    template <typename F>
    void VisitSubtree(F&& visit) const;

    // --- Activity -----------------------------------------------------------------------
    bool ActiveSelf() const noexcept { return _activeSelf; }
    // Changing the flag delivers Awake / OnEnable or OnDisable to every component whose
    // effective state changes, parents before children.
    void SetActive(bool active);
    // Active itself and under active parents, and not being destroyed.
    bool ActiveInHierarchy() const noexcept;
    // Destroy has been asked for this node (the destruction may still be pending).
    bool IsDestroyRequested() const noexcept { return _destroyRequested || _destroying; }
    // Shared with every SceneRef to this node; false once it is destroyed.
    const std::shared_ptr<bool>& AliveToken() const noexcept { return _alive; }

    // --- Local pose (relative to the parent) --------------------------------------------
    Vector3 LocalPosition() const noexcept { return _localPosition; }
    void SetLocalPosition(Vector3 position) noexcept { _localPosition = position; }
    Quaternion LocalRotation() const noexcept { return _localRotation; }
    // The rotation is stored normalised.
    void SetLocalRotation(Quaternion rotation) noexcept { _localRotation = rotation.Normalized(); }
    Vector3 LocalScale() const noexcept { return _localScale; }
    void SetLocalScale(Vector3 scale) noexcept { _localScale = scale; }
    void SetLocalPose(Vector3 position, Quaternion rotation) noexcept
    {
        SetLocalPosition(position);
        SetLocalRotation(rotation);
    }

    // --- World pose ---------------------------------------------------------------------
    Vector3 Position() const noexcept;
    void SetPosition(Vector3 position) noexcept;
    Quaternion Rotation() const noexcept;
    void SetRotation(Quaternion rotation) noexcept;
    void SetPose(Vector3 position, Quaternion rotation) noexcept
    {
        SetPosition(position);
        SetRotation(rotation);
    }
    // The world scale read off the world matrix along the node's own axes (exact unless a
    // rotated parent scales unevenly).
    Vector3 LossyScale() const noexcept;
    // The node's own axes in world space (unit length).
    Vector3 Right() const noexcept { return Rotation().Rotate(Vector3::Right()); }
    Vector3 Up() const noexcept { return Rotation().Rotate(Vector3::Up()); }
    Vector3 Forward() const noexcept { return Rotation().Rotate(Vector3::Forward()); }

    // --- Transforms between spaces ------------------------------------------------------
    Matrix4x4 LocalToWorldMatrix() const noexcept;
    Matrix4x4 WorldToLocalMatrix() const noexcept;
    // A point: scale, rotation and position.
    Vector3 TransformPoint(Vector3 point) const noexcept;
    Vector3 InverseTransformPoint(Vector3 point) const noexcept;
    // A direction: rotation only, so the length is kept.
    Vector3 TransformDirection(Vector3 direction) const noexcept;
    Vector3 InverseTransformDirection(Vector3 direction) const noexcept;
    // A vector: scale and rotation, no position.
    Vector3 TransformVector(Vector3 vector) const noexcept;
    Vector3 InverseTransformVector(Vector3 vector) const noexcept;

    // --- Components ---------------------------------------------------------------------
    // Creates a T(args...) on this node. On a node active in the hierarchy, Awake and (when
    // enabled) OnEnable run before this returns; Start waits for the next frame.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args);
    // The first attached component that is a T (a base or an interface it implements).
    template <typename T>
    T* GetComponent() const noexcept;
    // Appends every attached T to `out` (which is not cleared).
    template <typename T>
    void GetComponents(std::vector<T*>& out) const;
    // Appends every T on this node and below, depth-first; nodes inactive in the hierarchy
    // only when includeInactive.
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const;
    int32_t ComponentCount() const noexcept { return static_cast<int32_t>(_components.size()); }

private:
    friend class Scene;
    friend class Component;

    SceneNode(Scene& scene, std::string name);
    Component* AttachComponent(std::unique_ptr<Component> component);
    // The world pose of the parent, or the identity for a root.
    Quaternion ParentRotation() const noexcept;
    Matrix4x4 ParentToWorldMatrix() const noexcept;

    // Identity and hierarchy.
    Scene* _scene;
    std::string _name;
    SceneNode* _parent = nullptr;
    std::vector<std::unique_ptr<SceneNode>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    int32_t _layer = 0;
    bool _generated = false;

    // Local pose.
    Vector3 _localPosition;
    Quaternion _localRotation;
    Vector3 _localScale = Vector3::One();

    // Activity and destruction.
    bool _activeSelf = true;
    bool _destroyRequested = false;
    bool _destroying = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace Duskvane::Platform

#include "Platform/Scene/Component.h"

namespace Duskvane::Platform
{

template <typename F>
void SceneNode::VisitSubtree(F&& visit) const
{
    visit(*this);
    for (const auto& child : _children)
    {
        child->VisitSubtree(visit);
    }
}

template <typename T, typename... Args>
T* SceneNode::AddComponent(Args&&... args)
{
    static_assert(std::is_base_of_v<Component, T>, "a component derives from Component");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    AttachComponent(std::move(component));
    return raw;
}

template <typename T>
T* SceneNode::GetComponent() const noexcept
{
    for (const auto& component : _components)
    {
        if (auto* match = dynamic_cast<T*>(component.get()); match != nullptr && !component->_destroying)
        {
            return match;
        }
    }
    return nullptr;
}

template <typename T>
void SceneNode::GetComponents(std::vector<T*>& out) const
{
    for (const auto& component : _components)
    {
        if (auto* match = dynamic_cast<T*>(component.get()); match != nullptr && !component->_destroying)
        {
            out.push_back(match);
        }
    }
}

template <typename T>
void SceneNode::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const
{
    if (!includeInactive && !ActiveInHierarchy())
    {
        return;
    }
    GetComponents(out);
    for (const auto& child : _children)
    {
        child->GetComponentsInChildren(out, includeInactive);
    }
}

} // namespace Duskvane::Platform

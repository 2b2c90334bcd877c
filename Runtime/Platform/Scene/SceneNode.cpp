/*
 * Keeps a node's place in the tree, its activity and its pose. Only local values are stored; world
 * poses and activity are worked out on each request by following the parent links, so moving or
 * switching an ancestor needs no update below it. Components do need telling, so changes that can
 * alter activity open a DispatchScope and have the scene reconcile the subtree. Parents are linked
 * by raw pointer, while ownership runs downwards through the child lists, and both must change
 * together.
 */
#include "Platform/Scene/SceneNode.h"

#include "Contracts/Errors.h"
#include "Platform/Scene/Scene.h"

namespace Duskvane::Platform
{

SceneNode::SceneNode(Scene& scene, std::string name) : _scene(&scene), _name(std::move(name))
{
}

// Children and components go without hooks: the scene has delivered them before letting go
// of the node (or the program is tearing the scene down).
SceneNode::~SceneNode()
{
    *_alive = false;
}

// Both ends are allowed: 0 and 31 pass, while -1 and 32 throw and keep the old layer.
void SceneNode::SetLayer(int32_t layer)
{
    if (layer < 0 || layer > 31)
    {
        throw ArgumentOutOfRangeError("layer", "A layer is a number from 0 to 31.");
    }
    _layer = layer;
}

// --- Hierarchy ---------------------------------------------------------------------------

void SceneNode::SetParent(SceneNode* parent, bool keepWorldPose)
{
    // Naming the current parent again, or null for a root, does nothing and so keeps the node's
    // place among its siblings.
    if (parent == _parent)
    {
        return;
    }
    if (parent != nullptr && parent->_scene != _scene)
    {
        throw ArgumentError("The new parent belongs to another scene.", "parent");
    }
    // IsChildOf counts the node itself, so this one test rejects both self-parenting and a cycle,
    // which would make the upward walks endless.
    if (parent != nullptr && parent->IsChildOf(*this))
    {
        throw ArgumentError("A node cannot be placed under itself or one of its descendants.", "parent");
    }
    if (_destroying || (parent != nullptr && parent->_destroying))
    {
        throw InvalidOperationError("A node that is being destroyed cannot be moved, nor take children.");
    }
    // The world pose and activity are read while the old parent is still linked, since all of them
    // are derived through it.
    const Vector3 worldPosition = Position();
    const Quaternion worldRotation = Rotation();
    const Vector3 worldScale = LossyScale();
    const bool wasActive = ActiveInHierarchy();

    auto& from = _scene->SiblingsOf(*this);
    std::unique_ptr<SceneNode> self;
    for (auto it = from.begin(); it != from.end(); ++it)
    {
        if (it->get() == this)
        {
            // Ownership rests in this local pointer between the two lists; erasing the entry
            // without taking it out would destroy the node during its own method.
            self = std::move(*it);
            from.erase(it);
            break;
        }
    }
    _parent = parent;
    auto& to = parent != nullptr ? parent->_children : _scene->_roots;
    to.push_back(std::move(self));

    if (keepWorldPose)
    {
        // The new parent is already linked, so the setters convert the saved world pose into its
        // space. Without keepWorldPose the local values stay, and the node shifts along with its
        // new parent.
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        // A parent scale of zero on an axis cannot be undone; the world value is kept there.
        const Vector3 parentScale = parent != nullptr ? parent->LossyScale() : Vector3::One();
        // A world scale of 6 under a parent scale of 2 gives a local 3; under a parent scale of 0
        // it stays 6 instead of dividing by zero.
        auto ratio = [](float world, float parentPart)
        { return parentPart != 0.0f ? world / parentPart : world; };
        _localScale = {ratio(worldScale.x, parentScale.x), ratio(worldScale.y, parentScale.y),
                       ratio(worldScale.z, parentScale.z)};
    }
    // Activity can change in either direction by moving between active and inactive parents. If it
    // is the same as before, the components have nothing to be told.
    if (ActiveInHierarchy() != wasActive)
    {
        Scene::DispatchScope scope(*_scene);
        _scene->ReconcileSubtree(*this);
    }
}

SceneNode* SceneNode::GetChild(int32_t index) const
{
    if (index < 0 || index >= ChildCount())
    {
        throw ArgumentOutOfRangeError("index", "There is no child at that index.");
    }
    return _children[static_cast<size_t>(index)].get();
}

// Looks at direct children only, compares names exactly and returns the first match in child
// order, or null.
SceneNode* SceneNode::FindChild(std::string_view name) const noexcept
{
    for (const auto& child : _children)
    {
        if (child->_name == name)
        {
            return child.get();
        }
    }
    return nullptr;
}

// A node counts as a child of itself, which SetParent relies on.
bool SceneNode::IsChildOf(const SceneNode& ancestor) const noexcept
{
    for (const SceneNode* node = this; node != nullptr; node = node->_parent)
    {
        if (node == &ancestor)
        {
            return true;
        }
    }
    return false;
}

// --- Activity ----------------------------------------------------------------------------

void SceneNode::SetActive(bool active)
{
    if (_activeSelf == active)
    {
        return;
    }
    // Stored even under an inactive parent. When that parent becomes active later, its subtree
    // walk reaches this node and uses the flag then.
    _activeSelf = active;
    // Under an inactive parent nothing changes for the components yet.
    if (_parent != nullptr && !_parent->ActiveInHierarchy())
    {
        return;
    }
    Scene::DispatchScope scope(*_scene);
    _scene->ReconcileSubtree(*this);
}

// One inactive or dying node anywhere up to the root is enough for false. Marking a node as being
// destroyed therefore silences everything below it without touching any active flag.
bool SceneNode::ActiveInHierarchy() const noexcept
{
    for (const SceneNode* node = this; node != nullptr; node = node->_parent)
    {
        if (!node->_activeSelf || node->_destroying)
        {
            return false;
        }
    }
    return true;
}

// --- Poses -------------------------------------------------------------------------------

Quaternion SceneNode::ParentRotation() const noexcept
{
    return _parent != nullptr ? _parent->Rotation() : Quaternion::Identity();
}

Matrix4x4 SceneNode::ParentToWorldMatrix() const noexcept
{
    return _parent != nullptr ? _parent->LocalToWorldMatrix() : Matrix4x4::Identity();
}

Vector3 SceneNode::Position() const noexcept
{
    // A local position is a point in the parent's space. Under an unrotated root at (10, 0, 0)
    // with scale 2, a local (1, 0, 0) gives a world (12, 0, 0).
    return _parent != nullptr ? _parent->TransformPoint(_localPosition) : _localPosition;
}

void SceneNode::SetPosition(Vector3 position) noexcept
{
    _localPosition = _parent != nullptr ? _parent->InverseTransformPoint(position) : position;
}

Quaternion SceneNode::Rotation() const noexcept
{
    // The parent's rotation stands on the left, so the local one applies first. Normalizing keeps
    // rounding errors from building up along a deep chain.
    return (ParentRotation() * _localRotation).Normalized();
}

void SceneNode::SetRotation(Quaternion rotation) noexcept
{
    // Takes the parent's turn off the left side: with the parent at 90 degrees about the up axis,
    // asking for 120 about the same axis stores 30.
    _localRotation = (ParentRotation().Inverse() * rotation).Normalized();
}

// The dot product keeps the sign that a column's length would lose: an unrotated root with local
// scale (-2, 3, 4) reports -2 on x. Where rotated parents with uneven scale skew the axes, only
// the part along the node's own axis is counted.
Vector3 SceneNode::LossyScale() const noexcept
{
    // The world matrix's columns measured along the node's own world axes.
    const Matrix4x4 world = LocalToWorldMatrix();
    const Quaternion rotation = Rotation();
    return {Vector3::Dot(rotation.Rotate(Vector3::Right()), world.Column(0).Xyz()),
            Vector3::Dot(rotation.Rotate(Vector3::Up()), world.Column(1).Xyz()),
            Vector3::Dot(rotation.Rotate(Vector3::Forward()), world.Column(2).Xyz())};
}

Matrix4x4 SceneNode::LocalToWorldMatrix() const noexcept
{
    const Matrix4x4 local = Matrix4x4::TRS(_localPosition, _localRotation, _localScale);
    // The local matrix is on the right and applies first, then each ancestor's up to the root. The
    // product is rebuilt on each call, so the cost grows with depth.
    return _parent != nullptr ? _parent->LocalToWorldMatrix() * local : local;
}

Matrix4x4 SceneNode::WorldToLocalMatrix() const noexcept
{
    return LocalToWorldMatrix().Inverse();
}

Vector3 SceneNode::TransformPoint(Vector3 point) const noexcept
{
    return LocalToWorldMatrix().TransformPoint(point);
}

Vector3 SceneNode::InverseTransformPoint(Vector3 point) const noexcept
{
    return WorldToLocalMatrix().TransformPoint(point);
}

// Uses the rotation alone, so position and scale have no effect and the length is kept.
Vector3 SceneNode::TransformDirection(Vector3 direction) const noexcept
{
    return Rotation().Rotate(direction);
}

Vector3 SceneNode::InverseTransformDirection(Vector3 direction) const noexcept
{
    return Rotation().Inverse().Rotate(direction);
}

// Goes through the world matrix instead of the bare rotation, which is what sets it apart from
// TransformDirection.
Vector3 SceneNode::TransformVector(Vector3 vector) const noexcept
{
    return LocalToWorldMatrix().TransformDirection(vector);
}

Vector3 SceneNode::InverseTransformVector(Vector3 vector) const noexcept
{
    return WorldToLocalMatrix().TransformDirection(vector);
}

// --- Components --------------------------------------------------------------------------

Component* SceneNode::AttachComponent(std::unique_ptr<Component> component)
{
    // The component must not be null, as it is dereferenced on the next line.
    Component* raw = component.get();
    raw->_node = this;
    _components.push_back(std::move(component));
    // Registered before any hook runs, so a scene search made from Awake can already find the
    // component. Reconcile comes last because it needs the node link, and it delivers Awake and
    // OnEnable before this method returns if the node is active.
    _scene->Register(*raw);
    Scene::DispatchScope scope(*_scene);
    _scene->Reconcile(*raw);
    return raw;
}

} // namespace Duskvane::Platform

/*
 * Applies a change of the enabled flag at once by having the scene reconcile the component, and
 * derives whether it currently counts for frame and focus calls.
 */
#include "Platform/Scene/Component.h"

#include "Platform/Scene/Scene.h"

namespace Duskvane::Platform
{

Scene& Component::GetScene() const noexcept
{
    return _node->GetScene();
}

void Component::SetEnabled(bool enabled)
{
    if (_enabled == enabled)
    {
        return;
    }
    _enabled = enabled;
    // Without a node only the flag is stored; attaching reconciles later.
    if (_node != nullptr)
    {
        Scene& scene = _node->GetScene();
        Scene::DispatchScope scope(scene);
        scene.Reconcile(*this);
    }
}

bool Component::IsActiveAndEnabled() const noexcept
{
    return _enabled && _awake && !_destroying && _node != nullptr && _node->ActiveInHierarchy();
}

} // namespace Duskvane::Platform

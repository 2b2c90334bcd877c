/*
 * Holds a view's single child node and replaces, shows or destroys it through one pointer that is
 * null whenever there is no child.
 */
#include "UI/UiContent.h"

#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "UI/UiObjects.h"

#include <utility>

namespace Duskvane::UI
{

bool UiContent::IsVisible() const noexcept
{
    return _node != nullptr && _node->ActiveSelf();
}

void UiContent::SetVisible(bool visible)
{
    if (_node != nullptr && _node->ActiveSelf() != visible)
    {
        _node->SetActive(visible);
    }
}

bool UiContent::Renew(Platform::SceneNode& parent, std::string name)
{
    // Must be read before Destroy, which clears the node and would make the answer false.
    const bool wasVisible = IsVisible();
    Destroy();
    _node = parent.GetScene().CreateNode(std::move(name), &parent);
    return wasVisible;
}

void UiContent::Destroy()
{
    UiObjects::DestroySafe(_node);
    _node = nullptr;
}

} // namespace Duskvane::UI

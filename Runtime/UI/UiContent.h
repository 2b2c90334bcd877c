#pragma once
// The one child object under which a table-UI view keeps everything it draws: its activity is
// the view's visibility, and rebuilding the view replaces it while keeping that visibility.
#include <string>

namespace Duskvane::Platform
{
class SceneNode;
}

namespace Duskvane::UI
{

class UiContent
{
public:
    // The child, or null before the first build.
    Platform::SceneNode* Node() const noexcept { return _node; }
    bool Built() const noexcept { return _node != nullptr; }
    // Built and active.
    bool IsVisible() const noexcept;
    // Writes the activity only when it changes; nothing before the first build.
    void SetVisible(bool visible);

    // Destroys the current child and makes an empty one of that name under the parent;
    // answers whether the old one was visible, for the caller to restore once it is filled.
    bool Renew(Platform::SceneNode& parent, std::string name);
    // Destroys the child and everything under it.
    void Destroy();

private:
    Platform::SceneNode* _node = nullptr;
};

} // namespace Duskvane::UI

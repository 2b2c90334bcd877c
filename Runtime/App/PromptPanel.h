#pragma once
// The one head-locked element of the game: a small card with a title and a body that floats in
// front of the player a little below eye height and follows the head lazily; in the gift
// greeting and on the results screen the harbour globe stands on top of it.

#include "App/HarbourGlobe.h"
#include "Platform/Math/Rect.h"
#include "Platform/Render/Material.h"
#include "Platform/Scene/Component.h"
#include "Platform/Text/TextLabel.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane::App
{

class PromptPanel final : public Platform::Component
{
public:
    // --- Settings -----------------------------------------------------------------------------
    float distance = 0.55f;      // metres from the head along the level gaze
    float dropBelowEye = 0.12f;  // metres below the head
    float followSharpness = 4.0f; // follow rate per second

    // --- Use ----------------------------------------------------------------------------------
    // Builds the card under the panel and snaps it in front of the head (may be null).
    void Initialize(Platform::SceneNode* head);
    // Shows the card; absent texts count as empty; a change of either text lays the card out.
    void Show(std::string_view title, std::string_view body);
    void Hide();
    bool Visible() const noexcept;
    void SetGlobeVisible(bool visible);

    // --- Reading ------------------------------------------------------------------------------
    const std::string& Title() const noexcept { return _shownTitle; }
    const std::string& Body() const noexcept { return _shownBody; }
    // Card-local rectangles of the last layout.
    Platform::Rect TitleBounds() const noexcept { return _titleBounds; }
    Platform::Rect BodyBounds() const noexcept { return _bodyBounds; }
    Platform::Rect CardBounds() const noexcept { return _cardBounds; }
    Platform::SceneNode* Card() const noexcept { return _card; }
    HarbourGlobe* Globe() const noexcept { return _globe; }
    // Layouts done so far (each costs a text fit).
    int32_t LayoutCount() const noexcept { return _layouts; }

    // --- Text fitting (also used by the table placement panel) ---------------------------------
    // The text's preferred height at `width` plus 0.006, clamped to minHeight..maxHeight;
    // shrinking down to 0.75 x size is allowed only when that exceeds maxHeight.
    static float FitText(Platform::TextLabel& text, float width, float minHeight, float maxHeight, float size);
    // Puts the text just in front of the plates with its top at `top`; answers its rectangle.
    static Platform::Rect PlaceText(Platform::TextLabel& text, float width, float height, float top);

protected:
    void LateUpdate() override;
    void OnDestroy() override;

private:
    Platform::SceneNode* MakePlate(std::string_view name, float width, float height, float z, Platform::Color color);
    Platform::TextLabel* MakeText(std::string_view name, Platform::Vector3 position, float size, Platform::FontStyle style,
                                  Platform::Color color);
    void Layout();
    void SnapToHead();
    // The head's forward with its vertical part removed; false when it is (nearly) vertical.
    bool LevelGaze(Platform::Vector3& gaze) const noexcept;

    Platform::SceneNode* _head = nullptr;
    Platform::TextLabel* _title = nullptr;
    Platform::TextLabel* _body = nullptr;
    Platform::SceneNode* _card = nullptr;
    Platform::SceneNode* _border = nullptr;
    Platform::SceneNode* _backplate = nullptr;
    std::vector<std::unique_ptr<Platform::Material>> _materials;
    HarbourGlobe* _globe = nullptr;
    Platform::Rect _titleBounds;
    Platform::Rect _bodyBounds;
    Platform::Rect _cardBounds;
    std::string _shownTitle;
    std::string _shownBody;
    int32_t _layouts = 0;
};

} // namespace Duskvane::App

/*
 * Builds a text card and keeps it floating before the head. Initialize must run first: it creates
 * the nodes, does the first layout and places the card at once. After that, Show lays the card out
 * again only when a text changes, while LateUpdate eases the visible card towards its place in
 * front of the head. Layout sizes the plates to the fitted texts, so the card grows and shrinks
 * around its centre.
 */
#include "App/PromptPanel.h"

#include "App/AppShaders.h"
#include "Platform/Math/Quaternion.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/Primitives.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Duskvane::App
{

namespace
{

constexpr float TextWidth = 0.42f;
constexpr float TitleSize = 0.22f;
constexpr float BodySize = 0.16f;

} // namespace

void PromptPanel::Initialize(Platform::SceneNode* head)
{
    _head = head;
    _card = GetScene().CreateNode("Card", &Node());
    // The card's +Z points away from the head, so a larger z lies further back: border 0.003,
    // backplate 0.002, texts -0.001. The border is 0.008 larger each way, leaving a 0.004 rim.
    _border = MakePlate("Border", 0.468f, 0.168f, 0.003f, {0.16f, 0.55f, 0.53f, 1.0f});
    _backplate = MakePlate("Backplate", 0.46f, 0.16f, 0.002f, {0.95f, 0.91f, 0.80f, 1.0f});
    _title = MakeText("Title", {0.0f, 0.045f, 0.0f}, TitleSize, Platform::FontStyle::Bold, {0.07f, 0.36f, 0.36f, 1.0f});
    _body = MakeText("Body", {0.0f, -0.02f, 0.0f}, BodySize, Platform::FontStyle::Normal, {0.22f, 0.17f, 0.11f, 1.0f});
    Platform::SceneNode* globeNode = GetScene().CreateNode("HarbourGlobe", _card);
    globeNode->SetLocalPosition({0.0f, 0.094f, 0.004f});
    _globe = globeNode->AddComponent<HarbourGlobe>();
    _globe->Initialize();
    _globe->SetVisible(false);
    // Needs both texts, both plates and the globe, since it dereferences them all unchecked.
    Layout();
    SnapToHead();
}

Platform::SceneNode* PromptPanel::MakePlate(std::string_view name, float width, float height, float z,
                                            Platform::Color color)
{
    Platform::SceneNode* plate = Platform::Primitives::Create(GetScene(), Platform::PrimitiveType::Quad,
                                                               std::string(name), _card);
    plate->SetLocalScale({width, height, 1.0f});
    plate->SetLocalPosition({0.0f, 0.0f, z});
    if (const auto unlit = AppShaders::Unlit())
    {
        // The panel owns the material and the renderer gets a raw pointer; holding it by
        // unique_ptr keeps that address valid when the vector grows.
        _materials.push_back(std::make_unique<Platform::Material>(unlit, std::string(name)));
        _materials.back()->SetColor(Platform::ShaderProperty::ToId("_BaseColor"), color);
        plate->GetComponent<Platform::MeshRenderer>()->SetSharedMaterial(_materials.back().get());
    }
    return plate;
}

Platform::TextLabel* PromptPanel::MakeText(std::string_view name, Platform::Vector3 position, float size,
                                           Platform::FontStyle style, Platform::Color color)
{
    Platform::SceneNode* node = GetScene().CreateNode(std::string(name), _card);
    node->SetLocalPosition(position);
    auto* text = node->AddComponent<Platform::TextLabel>();
    text->SetFontSize(size);
    text->SetStyle(style);
    text->SetColor(color);
    text->SetAlignment(Platform::HorizontalAlignment::Center, Platform::VerticalAlignment::Top);
    text->SetWordWrap(true);
    text->SetRichText(false);
    text->SetRectSize({0.33f, 0.1f});
    text->SetOverflow(Platform::TextOverflow::Ellipsis);
    return text;
}

void PromptPanel::Show(std::string_view title, std::string_view body)
{
    if (_card == nullptr)
    {
        return;
    }
    // Comes before the comparison so that showing the same text again after Hide still brings the
    // card back, without a new layout.
    _card->SetActive(true);
    if (title == _shownTitle && body == _shownBody)
    {
        return;
    }
    _shownTitle.assign(title);
    _shownBody.assign(body);
    _title->SetText(_shownTitle);
    _body->SetText(_shownBody);
    Layout();
}

void PromptPanel::Hide()
{
    if (_card != nullptr)
    {
        _card->SetActive(false);
    }
}

bool PromptPanel::Visible() const noexcept
{
    return _card != nullptr && _card->ActiveSelf();
}

void PromptPanel::SetGlobeVisible(bool visible)
{
    if (_globe != nullptr)
    {
        _globe->SetVisible(visible);
    }
}

float PromptPanel::FitText(Platform::TextLabel& text, float width, float minHeight, float maxHeight, float size)
{
    // Measuring happens at full size with auto-sizing off, so an earlier shrink cannot affect the
    // result. For a body of size 0.16 and limit 0.25, a preferred 0.30 gives height 0.25 and
    // allows shrinking to 0.12; a preferred 0.03 is raised to 0.052.
    text.SetAutoSize(false);
    text.SetFontSize(size);
    const float preferred = text.PreferredHeight(width) + 0.006f;
    text.SetAutoSizeRange(0.75f * size, size);
    text.SetAutoSize(preferred > maxHeight);
    text.SetOverflow(Platform::TextOverflow::Ellipsis);
    const float height = std::clamp(preferred, minHeight, maxHeight);
    text.SetRectSize({width, height});
    return height;
}

Platform::Rect PromptPanel::PlaceText(Platform::TextLabel& text, float width, float height, float top)
{
    text.Node().SetLocalPosition({0.0f, top - height / 2.0f, -0.001f});
    // The rectangle's y is its bottom edge, which Layout uses to place the next text below.
    return {-width / 2.0f, top - height, width, height};
}

void PromptPanel::Layout()
{
    ++_layouts;
    const float titleHeight = FitText(*_title, TextWidth, 0.034f, 0.065f, TitleSize);
    const float bodyHeight = FitText(*_body, TextWidth, 0.052f, 0.25f, BodySize);
    // Two margins of 0.018 plus a gap of 0.012. With title 0.04 and body 0.06, h is 0.148: the
    // title spans 0.056 to 0.016, the body 0.004 to -0.056, leaving 0.018 below.
    const float h = titleHeight + 0.036f + 0.012f + bodyHeight;
    _cardBounds = {-0.23f, -h / 2.0f, 0.46f, h};
    _titleBounds = PlaceText(*_title, TextWidth, titleHeight, h / 2.0f - 0.018f);
    _bodyBounds = PlaceText(*_body, TextWidth, bodyHeight, _titleBounds.y - 0.012f);
    _backplate->SetLocalScale({0.46f, h, 1.0f});
    _border->SetLocalScale({0.468f, h + 0.008f, 1.0f});
    _globe->Node().SetLocalPosition({0.0f, h / 2.0f + 0.014f, 0.004f});
}

bool PromptPanel::LevelGaze(Platform::Vector3& gaze) const noexcept
{
    const Platform::Vector3 forward = _head->Forward();
    gaze = {forward.x, 0.0f, forward.z};
    // Squared length, so the limit is a level part of 0.01, about 0.6 degrees from vertical. The
    // gaze is not normalised, and callers must check the head for null first.
    return gaze.x * gaze.x + gaze.z * gaze.z >= 0.0001f;
}

void PromptPanel::SnapToHead()
{
    if (_head == nullptr || _card == nullptr)
    {
        return;
    }
    Platform::Vector3 gaze;
    if (!LevelGaze(gaze))
    {
        gaze = Platform::Vector3::Forward();
    }
    const Platform::Vector3 head = _head->Position();
    const float length = gaze.Length();
    const Platform::Vector3 along = length > 0.0f ? gaze * (distance / length) : Platform::Vector3{};
    const Platform::Vector3 position = head + along + Platform::Vector3::Down() * dropBelowEye;
    _card->SetPosition(position);
    _card->SetRotation(Platform::Quaternion::LookRotation(position - head, Platform::Vector3::Up()));
}

void PromptPanel::LateUpdate()
{
    // A hidden card stays where it was and glides from there once shown again.
    if (_card == nullptr || _head == nullptr || !_card->ActiveSelf())
    {
        return;
    }
    Platform::Vector3 gaze;
    if (!LevelGaze(gaze))
    {
        // Looking straight up or down gives no heading, so the card holds its pose.
        return;
    }
    const Platform::Vector3 head = _head->Position();
    const Platform::Vector3 target =
        head + gaze * (distance / gaze.Length()) + Platform::Vector3::Down() * dropBelowEye;
    // Exponential easing makes the speed independent of frame rate: at sharpness 4, a 0.025 s
    // frame covers about 9.5% of the remaining way, the same as two of 0.0125 s.
    const float f = std::clamp(1.0f - std::exp(-followSharpness * Platform::Time::UnscaledDeltaTime()), 0.0f, 1.0f);
    const Platform::Vector3 current = _card->Position();
    const Platform::Vector3 moved = current + (target - current) * f;
    _card->SetPosition(moved);
    // Aims from the eased position, not the target, so the card faces the head while still moving.
    const Platform::Quaternion facing = Platform::Quaternion::LookRotation(moved - head, Platform::Vector3::Up());
    _card->SetRotation(Platform::Quaternion::Slerp(_card->Rotation(), facing, f));
}

void PromptPanel::OnDestroy()
{
    _materials.clear();
}

} // namespace Duskvane::App

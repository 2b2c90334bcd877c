#pragma once
// The card on the status wall that shows the current tutorial instruction or a results text: a
// framed, lit card in a teal glow ring, its text wrapped over several lines and sized to fill
// the card. Shown with a text and a pulse every frame it should be visible; the pulse brightens
// the ring while the text is new.
//
// Local frame: x along the width, z across the depth, y up from the surface; metres.
#include "Platform/Math/Vector2.h"
#include "Platform/Render/PropertyBlock.h"
#include "Platform/Scene/Component.h"
#include "UI/UiContent.h"
#include "UI/UiMeshBuilder.h"

#include <memory>
#include <string>
#include <string_view>

namespace Duskvane::Platform
{
class Mesh;
class MeshRenderer;
class SceneNode;
class TextLabel;
} // namespace Duskvane::Platform

namespace Duskvane::UI
{

class TutorialCardView : public Platform::Component
{
public:
    // Out of line: the meshes it owns are only declared here.
    TutorialCardView();
    ~TutorialCardView() override;

    // --- Proportions ---------------------------------------------------------------------------
    static constexpr float CardHeight = 0.002f;
    static constexpr float FrameWidth = 0.0022f;
    static constexpr float FrameRise = 0.0007f;
    static constexpr float GlowBand = 0.008f;
    static constexpr float GlowInset = 0.0008f;
    static constexpr float GlowReach = 0.0088f;
    static constexpr float TextMaxCap = 0.0065f;
    static constexpr float TextMinCap = 0.0045f;
    // The smallest size, and the largest corner radius.
    static constexpr float MinWidth = 0.06f;
    static constexpr float MinDepth = 0.03f;
    static constexpr float MaxCorner = 0.006f;
    // Glow opacity at rest; pulse changes up to this are not applied.
    static constexpr float RestGlowAlpha = 0.3f;
    static constexpr float PulseStep = 0.002f;

    // --- Showing -------------------------------------------------------------------------------
    // Builds on first use, makes the card visible, sets and fits the text when it changed and
    // brightens the glow by the pulse (0..1; NaN counts as 0). An empty text shows an empty card.
    void Show(std::string_view text, float pulse01);
    void Hide();
    // The content exists and is active.
    bool IsVisible() const noexcept { return _content.IsVisible(); }

    // --- Size ----------------------------------------------------------------------------------
    // Width and depth; setting clamps to MinWidth x MinDepth and rebuilds a built card.
    Platform::Vector2 Size() const noexcept { return {width, depth}; }
    void SetSize(Platform::Vector2 size);

    // --- Inspection ----------------------------------------------------------------------------
    // The "TutorialCard" child holding everything, or null before the first Show.
    Platform::SceneNode* Content() const noexcept { return _content.Node(); }
    Platform::TextLabel* Text() const noexcept { return _text; }
    // The corner radius of the card at its size.
    float Corner() const noexcept;

protected:
    // --- Component hooks -----------------------------------------------------------------------
    void OnDestroy() override;

private:
    void Build();
    void FitText();
    void TintGlow(float pulse);

    // Card size.
    float width = 0.18f;
    float depth = 0.075f;

    // What the card made: the content, its meshes, renderers and text.
    UiContent _content;
    std::unique_ptr<Platform::Mesh> _slabMesh;
    std::unique_ptr<Platform::Mesh> _glowMesh;
    Platform::MeshRenderer* _slab = nullptr;
    Platform::MeshRenderer* _glow = nullptr;
    Platform::TextLabel* _text = nullptr;
    float _textWidth = 0.0f;
    float _textHeight = 0.0f;

    // What was last applied (-1: no pulse yet).
    std::string _shownText;
    float _shownPulse = -1.0f;

    // Reused so that showing every frame allocates nothing.
    Platform::PropertyBlock _block;
    UiMeshBuilder _builder;
};

} // namespace Duskvane::UI

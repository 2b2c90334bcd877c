#pragma once
// One short line of text shown for a few seconds on a small lit pill: command refusals and
// feedback, battle alerts, prompts. An info toast is a card-coloured pill with a teal dot and
// ink text, a warning toast a danger-coloured pill with a rust triangle and rust text. The pill
// unfolds from its centre line while the text fades in; at the end the text fades out first and
// the pill then folds shut. It animates itself late in every frame on unscaled time.
//
// Local frame: x along the width, z across the depth, y up from the surface; metres.
#include "Platform/Math/Color.h"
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
class Renderer;
class SceneNode;
class TextLabel;
} // namespace Duskvane::Platform

namespace Duskvane::UI
{

class ToastView : public Platform::Component
{
public:
    // Out of line: the meshes it owns are only declared here.
    ToastView();
    ~ToastView() override;

    // --- Timing and proportions --------------------------------------------------------------
    static constexpr float FadeIn = 0.15f;
    static constexpr float FadeOut = 0.35f;
    static constexpr float TextMaxCap = 0.006f;
    static constexpr float TextMinCap = 0.0045f;
    static constexpr float PillHeight = 0.002f;
    static constexpr float FrameWidth = 0.0014f;
    static constexpr float FrameRise = 0.0006f;
    static constexpr float MinFold = 0.02f;
    // A duration that is not a number, and the shortest showing.
    static constexpr float DefaultSeconds = 2.0f;
    static constexpr float MinSeconds = 0.7f;
    // The smallest size.
    static constexpr float MinWidth = 0.05f;
    static constexpr float MinHeight = 0.01f;
    // Changes smaller than these are not applied.
    static constexpr float FoldStep = 0.002f;
    static constexpr float AlphaStep = 0.004f;

    // --- Showing -------------------------------------------------------------------------------
    // Shows or re-shows the toast; a toast replacing a visible one shows at once, without
    // fading in. An empty text shows an empty pill.
    void Show(std::string_view text, bool warning, float seconds);
    // Hides it at once.
    void Hide();
    // The content exists and is active.
    bool IsVisible() const noexcept { return _content.IsVisible(); }

    // --- Size ----------------------------------------------------------------------------------
    // Width and depth; setting clamps to MinWidth x MinHeight and rebuilds a built toast.
    Platform::Vector2 Size() const noexcept { return {width, height}; }
    void SetSize(Platform::Vector2 size);

    // --- Inspection ----------------------------------------------------------------------------
    // The "Toast" child holding everything, or null before the first Show.
    Platform::SceneNode* Content() const noexcept { return _content.Node(); }
    Platform::TextLabel* Text() const noexcept { return _text; }
    bool IsWarning() const noexcept { return _warning; }
    float Duration() const noexcept { return _duration; }

protected:
    // --- Component hooks -----------------------------------------------------------------------
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void Build();
    void FitText();
    void TintPlate();
    void ApplyCurves(float age);
    void Apply(float alpha, float fold);

    // Pill size.
    float width = 0.17f;
    float height = 0.017f;

    // What the toast made: the content, its meshes and renderers.
    UiContent _content;
    std::unique_ptr<Platform::Mesh> _plateMesh;
    std::unique_ptr<Platform::Mesh> _dotMesh;
    std::unique_ptr<Platform::Mesh> _triangleMesh;
    Platform::MeshRenderer* _plate = nullptr;
    Platform::MeshRenderer* _dot = nullptr;
    Platform::MeshRenderer* _triangle = nullptr;
    Platform::Renderer* _textRenderer = nullptr;
    Platform::TextLabel* _text = nullptr;
    float _textWidth = 0.0f;
    float _textHeight = 0.0f;

    // The current showing and what was last applied (-1: nothing yet).
    std::string _shownText;
    bool _warning = false;
    float _start = 0.0f;
    float _duration = 0.0f;
    float _alpha = -1.0f;
    float _fold = -1.0f;
    Platform::Color _textColor{-1.0f, -1.0f, -1.0f, -1.0f};

    // Reused so that showing and animating allocate nothing.
    Platform::PropertyBlock _block;
    UiMeshBuilder _builder;
};

} // namespace Duskvane::UI

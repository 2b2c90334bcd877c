#pragma once
// The alert ticker on the screen frame: a dark strip of three text lines standing, tilted up
// toward the player, just beyond the far edge of the SCREEN picture. Each line shows a marker and
// the alert's text in its severity's colour; late in every frame the view expires the model's
// old lines, rebinds when the model's lines changed and fades each line by its age.
//
// Strip frame: x along the strip, z from its near edge (0) to its far edge, y up from it; metres.

#include "App/TickerModel.h"
#include "Platform/Math/Color.h"
#include "Platform/Render/PropertyBlock.h"
#include "Platform/Scene/Component.h"
#include "Platform/Text/TextTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace Duskvane::Platform
{
class Material;
class Mesh;
class MeshRenderer;
class Renderer;
class SceneNode;
class TextLabel;
} // namespace Duskvane::Platform

namespace Duskvane::App
{

class TickerView final : public Platform::Component
{
public:
    // --- Proportions (metres, degrees) ----------------------------------------------------------
    static constexpr float TiltDegrees = 62.0f;
    static constexpr float CapHeightM = 0.0045f;
    static constexpr float LinePitchM = 0.0085f;
    static constexpr float PadM = 0.004f;
    static constexpr float MarkerWidthM = 0.008f;
    static constexpr float EdgeGlowM = 0.0012f;
    static constexpr float HeightM = 0.0335f;
    static constexpr float MinWidthM = 0.26f;
    static constexpr float MaxWidthM = 0.40f;

    // --- Look -------------------------------------------------------------------------------------
    static constexpr Platform::Color PlateColor{0.02f, 0.03f, 0.036f, 1.0f};
    static constexpr Platform::Color CriticalColor{1.0f, 0.5f, 0.4f, 1.0f};
    static constexpr std::string_view MarkerNotice = ">";
    static constexpr std::string_view MarkerWarning = "!";
    // Cap height per font size unit without font metrics, and the em of one font size unit.
    static constexpr float FallbackCapRatio = 0.68604654f;
    static constexpr float EmPerFontSize = 0.1f;
    // Smaller fade changes are not written.
    static constexpr float AlphaStep = 0.004f;

    // --- Making and placing ------------------------------------------------------------------------
    // A new object "Ticker" under the screen frame with a view bound to the model (may be null:
    // the view then shows nothing).
    static TickerView* Create(Platform::SceneNode& frame, TickerModel* model);
    // Sizes the strip for the picture (rebuilt only when its width changes) and stands it beyond
    // the picture's far edge; the lines are bound again in the next late frame.
    void Place(float imageWidth, float imageDepth);
    // 0.42 x the picture's width, clamped to MinWidthM .. MaxWidthM (NaN gives MinWidthM).
    static float WidthFor(float imageWidth) noexcept;

    // --- Readers -----------------------------------------------------------------------------------
    // The strip's width (0 before the first Place).
    float Width() const noexcept { return _width; }
    TickerModel* Model() const noexcept { return _model; }
    // A line's text (line 0 the newest); null outside 0..2 or before the strip is built.
    Platform::TextLabel* LineText(int32_t line) const noexcept
    {
        return line >= 0 && line < TickerModel::Lines ? _texts[static_cast<std::size_t>(line)] : nullptr;
    }

protected:
    // --- Component hooks -----------------------------------------------------------------------
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void Build(float width);
    Platform::MeshRenderer* AddPart(const char* name, Platform::Mesh* mesh, Platform::Material* material,
                                    int32_t sortingOrder, Platform::Color tint);
    Platform::TextLabel* AddText(const char* name, int32_t line, float boxWidth, float x,
                                 Platform::HorizontalAlignment horizontal);
    void Rebind();
    void BindLine(int32_t line);
    void Fade(double now);

    TickerModel* _model = nullptr;

    // The strip and what it draws.
    Platform::SceneNode* _strip = nullptr;
    Platform::MeshRenderer* _plate = nullptr;
    Platform::MeshRenderer* _edge = nullptr;
    std::unique_ptr<Platform::Mesh> _plateMesh;
    std::unique_ptr<Platform::Mesh> _edgeMesh;
    std::array<Platform::TextLabel*, TickerModel::Lines> _texts{};
    std::array<Platform::TextLabel*, TickerModel::Lines> _markers{};
    std::array<Platform::Renderer*, TickerModel::Lines> _textRenderers{};
    std::array<Platform::Renderer*, TickerModel::Lines> _markerRenderers{};

    // What was last written (-1: nothing yet).
    std::array<float, TickerModel::Lines> _shownAlpha{-1.0f, -1.0f, -1.0f};
    Platform::PropertyBlock _block;
    int32_t _shownVersion = -1;
    float _width = 0.0f;
};

} // namespace Duskvane::App

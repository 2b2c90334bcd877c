#pragma once
// Draws the scene's text labels for the desktop backend. Each font gets one glyph atlas of
// distance fields, rendered once by FreeType from the same file the font's metrics were read
// from and uploaded as a single-channel texture; each frame the laid-out lines of every active
// label (the same layout the headless backend measures) become glyph quads in world space,
// coloured by the label, and are drawn with the distance-field text shader, blended over the
// scene with depth test and no depth write. A font whose glyphs cannot be rendered is logged
// once and its labels are left out. Needs a current GL context for its whole life.

#include <cstdint>
#include <memory>

namespace Duskvane::Platform
{

class GlPrograms;

class GlTextRenderer
{
public:
    static constexpr const char* ShaderName = "Builtin/DistanceFieldText";
    // Atlas glyphs are rendered at this many pixels per em.
    static constexpr int32_t PixelsPerEm = 48;

    explicit GlTextRenderer(GlPrograms& programs);
    ~GlTextRenderer();
    GlTextRenderer(const GlTextRenderer&) = delete;
    GlTextRenderer& operator=(const GlTextRenderer&) = delete;

    // Draws every active label with its program's frame uniforms already set by BeginFrame.
    void DrawLabels();
    // Labels that produced glyphs in the last DrawLabels.
    int32_t DrawnLabels() const noexcept;
    // GL draw calls DrawLabels issued (one per font).
    int32_t IssuedDrawCalls() const noexcept;

private:
    struct State;
    std::unique_ptr<State> _state;
};

} // namespace Duskvane::Platform

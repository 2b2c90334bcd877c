#pragma once
// The metrics of one font face, read once from a font file with FreeType: the face's cap line,
// ascent, descent and line height, the spacing rules of regular and bold text, and the
// horizontal advance of every character the face has a glyph for. Text is drawn as distance
// fields, so no glyph images are kept; layout and measurement need only these numbers.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane::Platform
{

// One character of the face and its advance in the face's units.
struct FontCharacter
{
    char32_t Code = 0;
    float Advance = 0.0f;
};

class Font
{
public:
    // The text settings' default face.
    static constexpr std::string_view DefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // Bold is drawn by thickening the distance field and widening the spacing: each character
    // is followed by this many hundredths of an em more than in regular text.
    static constexpr float DefaultBoldSpacing = 7.0f;

    // --- Loading ------------------------------------------------------------------------
    // The face at `path` (the first face of the file), or null with one warning when the file
    // is missing or not a font FreeType can read.
    static std::shared_ptr<const Font> Load(const std::string& path);
    // The default face, loaded from DefaultFontPath on first use; null (after one warning)
    // when it cannot be read. SetDefault replaces it (null: no default font).
    static std::shared_ptr<const Font> Default();
    static void SetDefault(std::shared_ptr<const Font> font);

    // --- Face metrics (in the face's units; an em is PointSize units) --------------------
    // "Family Style", e.g. "DejaVu Sans Book".
    const std::string& Name() const noexcept { return _name; }
    // The file the face was read from (a drawing backend renders its glyphs from it).
    const std::string& Path() const noexcept { return _path; }
    float PointSize() const noexcept { return _pointSize; }
    // Multiplies every metric when drawing; 1 for a face read at its own units.
    float FaceScale() const noexcept { return _faceScale; }
    // Height of capital letters above the baseline.
    float CapLine() const noexcept { return _capLine; }
    float AscentLine() const noexcept { return _ascentLine; }
    // Below the baseline, so negative.
    float DescentLine() const noexcept { return _descentLine; }
    // Distance between the baselines of successive lines.
    float LineHeight() const noexcept { return _lineHeight; }
    // Extra space after each character, in hundredths of an em: regular text gets the normal
    // offset, bold text the normal offset plus the bold spacing.
    float NormalSpacingOffset() const noexcept { return _normalSpacing; }
    float BoldSpacing() const noexcept { return _boldSpacing; }

    // --- Characters ---------------------------------------------------------------------
    bool HasCharacter(char32_t code) const noexcept;
    // The character's advance; a character without a glyph takes the missing-glyph advance.
    float Advance(char32_t code) const noexcept;
    // The advance of the face's missing-glyph box.
    float MissingGlyphAdvance() const noexcept { return _missingAdvance; }
    // Every character with a glyph, by ascending code.
    std::span<const FontCharacter> Characters() const noexcept { return _characters; }

private:
    Font() = default;

    std::string _name;
    std::string _path;
    float _pointSize = 0.0f;
    float _faceScale = 1.0f;
    float _capLine = 0.0f;
    float _ascentLine = 0.0f;
    float _descentLine = 0.0f;
    float _lineHeight = 0.0f;
    float _normalSpacing = 0.0f;
    float _boldSpacing = DefaultBoldSpacing;
    float _missingAdvance = 0.0f;
    // Advances below 128 by code (-1: no glyph), and every character sorted by code.
    float _ascii[128] = {};
    std::vector<FontCharacter> _characters;
};

} // namespace Duskvane::Platform

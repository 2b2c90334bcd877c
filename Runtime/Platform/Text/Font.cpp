/*
 * Reads a font file through FreeType into plain tables of metrics and advances, so that later
 * lookups need neither the file nor the library. Loading copies what it needs while a local reader
 * holds the face, then the reader releases it. Lookups index an array for codes below 128 and
 * binary-search a sorted list for the rest. The default font lives in one unlocked, process-wide
 * slot, filled on first request unless a caller has set it before.
 */
#include "Platform/Text/Font.h"

#include "Platform/Services/Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <utility>

namespace Duskvane::Platform
{

namespace
{

// Owns a FreeType library and face for the length of one load.
class FaceReader
{
public:
    FaceReader() = default;
    ~FaceReader()
    {
        // The face must go before the library: FT_Done_FreeType also destroys the library's faces,
        // and releasing one after that would touch freed memory. The null checks cover an Open
        // that stopped part way.
        if (_face != nullptr)
        {
            FT_Done_Face(_face);
        }
        if (_library != nullptr)
        {
            FT_Done_FreeType(_library);
        }
    }
    FaceReader(const FaceReader&) = delete;
    FaceReader& operator=(const FaceReader&) = delete;

    bool Open(const std::string& path)
    {
        // The chain stops at the first failure. Bitmap-only faces are refused because
        // units_per_EM, on which the other metrics rest, has meaning only for scalable ones.
        return FT_Init_FreeType(&_library) == 0 && FT_New_Face(_library, path.c_str(), 0, &_face) == 0 &&
               FT_IS_SCALABLE(_face) && _face->units_per_EM > 0;
    }
    FT_Face Face() const noexcept { return _face; }

    // The unscaled advance of a glyph, or -1 when FreeType cannot give one.
    float AdvanceOf(FT_UInt glyph) const noexcept
    {
        // With FT_LOAD_NO_SCALE the advance arrives in whole font units rather than 16.16 fixed
        // point, so a plain cast is enough.
        FT_Fixed advance = 0;
        if (FT_Get_Advance(_face, glyph, FT_LOAD_NO_SCALE, &advance) != 0)
        {
            return -1.0f;
        }
        return static_cast<float>(advance);
    }

    // Cap height: the OS/2 table's value where the face has one, else the top of "H".
    float CapHeight() const noexcept
    {
        // sCapHeight entered the OS/2 table with version 2, hence the version test before it is
        // used.
        if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(_face, FT_SFNT_OS2));
            os2 != nullptr && os2->version >= 2 && os2->sCapHeight > 0)
        {
            return static_cast<float>(os2->sCapHeight);
        }
        const FT_UInt h = FT_Get_Char_Index(_face, 'H');
        if (h != 0 && FT_Load_Glyph(_face, h, FT_LOAD_NO_SCALE) == 0 &&
            _face->glyph->metrics.horiBearingY > 0)
        {
            return static_cast<float>(_face->glyph->metrics.horiBearingY);
        }
        // No capital to measure: the usual proportion of the ascent.
        return static_cast<float>(_face->ascender) * 0.7f;
    }

private:
    FT_Library _library = nullptr;
    FT_Face _face = nullptr;
};

struct DefaultFontState
{
    // Tells "not loaded yet" from "loaded and failed", so an unreadable default font is not
    // reopened, with a new warning, at each request.
    bool Tried = false;
    std::shared_ptr<const Font> Face;
};

// Main thread only, as all text work is.
DefaultFontState s_default;

} // namespace

std::shared_ptr<const Font> Font::Load(const std::string& path)
{
    FaceReader reader;
    if (!reader.Open(path))
    {
        Log::Warning("[Text] Cannot read the font file \"" + path + "\".");
        return nullptr;
    }
    const FT_Face face = reader.Face();
    // std::make_shared cannot reach the private constructor; a plain new inside a member function
    // can.
    std::shared_ptr<Font> font(new Font());
    font->_path = path;
    font->_name = std::string(face->family_name != nullptr ? face->family_name : "") +
                  (face->style_name != nullptr ? std::string(" ") + face->style_name : std::string());
    // The em size in font units serves as the point size, so a face scale of 1 fits: in a face of
    // 2048 units, an advance of 1024 is half an em.
    font->_pointSize = static_cast<float>(face->units_per_EM);
    font->_ascentLine = static_cast<float>(face->ascender);
    font->_descentLine = static_cast<float>(face->descender);
    font->_lineHeight = static_cast<float>(face->height);
    font->_capLine = reader.CapHeight();
    // Glyph 0 is the missing-glyph box. A failed measurement (-1) becomes 0, so text never moves
    // backwards over an unknown character.
    font->_missingAdvance = std::max(reader.AdvanceOf(0), 0.0f);
    // The marker is -1 because 0 is a valid advance, for instance of a combining mark.
    std::fill(std::begin(font->_ascii), std::end(font->_ascii), -1.0f);

    FT_UInt glyph = 0;
    // FreeType signals the end of the map with glyph 0, not with a code, so the glyph is what the
    // loop tests.
    for (FT_ULong code = FT_Get_First_Char(face, &glyph); glyph != 0;
         code = FT_Get_Next_Char(face, code, &glyph))
    {
        const float advance = reader.AdvanceOf(glyph);
        if (advance < 0.0f || code > 0x10FFFF)
        {
            continue;
        }
        font->_characters.push_back({static_cast<char32_t>(code), advance});
        if (code < 128)
        {
            font->_ascii[code] = advance;
        }
    }
    // The character map is walked in code order already; sorting keeps the lookup sound for
    // any face.
    std::sort(font->_characters.begin(), font->_characters.end(),
              [](const FontCharacter& a, const FontCharacter& b) { return a.Code < b.Code; });
    return font;
}

std::shared_ptr<const Font> Font::Default()
{
    if (!s_default.Tried)
    {
        s_default.Tried = true;
        s_default.Face = Load(std::string(DefaultFontPath));
    }
    return s_default.Face;
}

void Font::SetDefault(std::shared_ptr<const Font> font)
{
    // Set for a null font too; otherwise the next Default() would load the standard file over the
    // caller's choice.
    s_default.Tried = true;
    s_default.Face = std::move(font);
}

bool Font::HasCharacter(char32_t code) const noexcept
{
    if (code < 128)
    {
        return _ascii[code] >= 0.0f;
    }
    return std::binary_search(_characters.begin(), _characters.end(), FontCharacter{code, 0.0f},
                              [](const FontCharacter& a, const FontCharacter& b) { return a.Code < b.Code; });
}

float Font::Advance(char32_t code) const noexcept
{
    if (code < 128)
    {
        return _ascii[code] >= 0.0f ? _ascii[code] : _missingAdvance;
    }
    const auto it = std::lower_bound(_characters.begin(), _characters.end(), code,
                                     [](const FontCharacter& a, char32_t c) { return a.Code < c; });
    // lower_bound gives the first entry not below the code, which may be a later character, so the
    // code has to be compared again.
    return it != _characters.end() && it->Code == code ? it->Advance : _missingAdvance;
}

} // namespace Duskvane::Platform

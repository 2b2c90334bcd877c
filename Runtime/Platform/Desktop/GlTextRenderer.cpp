/*
 * Turns text labels into textured quads and draws them with one GL call per font that has visible
 * glyphs. The first label to use a font has its atlas built: the glyphs are packed into cells,
 * copied into one texel array and uploaded, and the result is kept for later frames. Each
 * DrawLabels then empties the atlases' vertex lists, refills them from the labels' lines in world
 * space and streams each list through a single shared vertex buffer. The atlas lookup, the vertex
 * list and the texture are tied together by the font's address, so the font must stay alive as
 * long as its atlas.
 */
#include "Platform/Desktop/GlTextRenderer.h"

#include "Platform/Desktop/GlPrograms.h"
#include "Platform/Math/Matrix4x4.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Platform/Text/Font.h"
#include "Platform/Text/TextLabel.h"
#include "Platform/Text/TextLayout.h"

#include <epoxy/gl.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Duskvane::Platform
{

namespace
{

// Position (3), atlas point and bold thickening (4), colour (4).
constexpr int32_t FloatsPerVertex = 11;
constexpr int32_t AtlasWidth = 1024;
// The free texel between cells keeps linear filtering at a cell's edge from blending in its
// neighbour.
constexpr int32_t Padding = 1;
// How much bold text lowers the outline's threshold in the distance field.
constexpr float BoldThickening = 0.06f;

// The characters an atlas holds: the printable Latin ranges and the punctuation labels use.
bool InAtlas(char32_t code) noexcept
{
    // The gap from 0x7F to 0x9F holds control codes. A character refused here gets no cell and is
    // drawn with the atlas's Missing glyph.
    if ((code >= 0x20 && code < 0x7F) || (code >= 0xA0 && code < 0x180))
    {
        return true;
    }
    switch (code)
    {
    case U'\u2013':
    case U'\u2014':
    case U'\u2018':
    case U'\u2019':
    case U'\u201C':
    case U'\u201D':
    case U'\u2022':
    case U'\u2026':
    case U'\u2212':
    case U'\uFFFD':
        return true;
    default:
        return false;
    }
}

// The next code point of UTF-8 text (the layout's own line texts, so well formed), or U+FFFD.
char32_t NextCodePoint(std::string_view text, std::size_t& at) noexcept
{
    // The lead byte is consumed whatever follows, so a caller looping until the end of the text
    // always advances. The text must not be empty at this position.
    const auto lead = static_cast<unsigned char>(text[at++]);
    int32_t extra = 0;
    char32_t code = lead;
    if (lead >= 0xF0)
    {
        extra = 3;
        code = lead & 0x07u;
    }
    else if (lead >= 0xE0)
    {
        extra = 2;
        code = lead & 0x0Fu;
    }
    else if (lead >= 0xC0)
    {
        extra = 1;
        code = lead & 0x1Fu;
    }
    else if (lead >= 0x80)
    {
        return U'\uFFFD';
    }
    // Each continuation byte adds six bits. For E2 80 93 the lead leaves 2 with two bytes to come:
    // 2, then 0x80, then 0x2013, the en dash.
    for (int32_t i = 0; i < extra; ++i)
    {
        if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0u) != 0x80u)
        {
            // The byte that broke the sequence is not consumed, so the next call starts on it.
            return U'\uFFFD';
        }
        code = (code << 6) | (static_cast<unsigned char>(text[at++]) & 0x3Fu);
    }
    return code;
}

// One glyph's cell in the atlas and its box around the pen, in the face's units.
struct AtlasGlyph
{
    // Left to right and top to bottom texture coordinates. V0 and V1 hold texel rows while the
    // atlas is being packed and become fractions at the end of Build.
    float U0 = 0.0f, V0 = 0.0f, U1 = 0.0f, V1 = 0.0f;
    // Top is measured upwards from the baseline, and Height runs down from it.
    float Left = 0.0f, Top = 0.0f, Width = 0.0f, Height = 0.0f;
    // Stays false for blank or unrenderable glyphs, which take no quad but still move the pen.
    bool Visible = false;
};

struct Atlas
{
    // Set last, after the upload. An atlas left false stays in the map, so its font is neither
    // built nor logged again.
    bool Ok = false;
    GLuint Texture = 0;
    std::unordered_map<char32_t, AtlasGlyph> Glyphs;
    // The face's glyph 0, used for codes without an entry. It is invisible if that glyph could not
    // be rendered.
    AtlasGlyph Missing;
    // This frame's quads for the font, refilled by each DrawLabels.
    std::vector<float> Vertices;

    const AtlasGlyph& Find(char32_t code) const noexcept
    {
        const auto it = Glyphs.find(code);
        return it != Glyphs.end() ? it->second : Missing;
    }
};

// Renders the atlas of a face from its file; false with the reason.
class AtlasBuilder
{
public:
    ~AtlasBuilder()
    {
        // The face goes first, because closing the library also releases the faces it still owns.
        if (_face != nullptr)
        {
            FT_Done_Face(_face);
        }
        if (_library != nullptr)
        {
            FT_Done_FreeType(_library);
        }
    }

    // Packs all glyphs before allocating texels, because the height is known only after the last
    // cell is placed. The packing position and cells accumulate in the members, so a builder
    // serves one Build.
    bool Build(const Font& font, Atlas& atlas, std::vector<uint8_t>& texels, int32_t& height,
               std::string& error)
    {
        if (FT_Init_FreeType(&_library) != 0 || FT_New_Face(_library, font.Path().c_str(), 0, &_face) != 0 ||
            !FT_IS_SCALABLE(_face) || _face->units_per_EM == 0)
        {
            error = "cannot read the font file \"" + font.Path() + "\"";
            return false;
        }
        if (FT_Set_Pixel_Sizes(_face, 0, static_cast<FT_UInt>(GlTextRenderer::PixelsPerEm)) != 0)
        {
            error = "cannot size the face";
            return false;
        }
        // Converts rendered pixels back to face units, the units of the layout's advances. With
        // 2048 units per em and 48 pixels, one pixel is about 42.7 units.
        _unitsPerPixel =
            static_cast<float>(_face->units_per_EM) / static_cast<float>(GlTextRenderer::PixelsPerEm);
        Add(0, atlas.Missing);
        for (const FontCharacter& c : font.Characters())
        {
            if (InAtlas(c.Code))
            {
                AtlasGlyph glyph;
                Add(FT_Get_Char_Index(_face, c.Code), glyph);
                atlas.Glyphs.emplace(c.Code, glyph);
            }
        }
        height = 1;
        // Rounds the used rows up to a power of two: 130 rows give 256. An atlas without cells
        // still gets one row, so the texture is never empty.
        while (height < _y + _rowHeight)
        {
            height *= 2;
        }
        texels.assign(static_cast<std::size_t>(AtlasWidth) * static_cast<std::size_t>(height), 0);
        for (const Cell& cell : _cells)
        {
            for (int32_t row = 0; row < cell.Rows; ++row)
            {
                // Cells are narrower than the atlas, so each row is copied to its own offset: row
                // r of a cell at (X, Y) starts at (Y + r) * 1024 + X.
                std::copy_n(cell.Pixels.begin() + static_cast<std::ptrdiff_t>(row) * cell.Width, cell.Width,
                            texels.begin() +
                                (static_cast<std::ptrdiff_t>(cell.Y + row) * AtlasWidth + cell.X));
            }
        }
        const auto h = static_cast<float>(height);
        const auto fix = [h](AtlasGlyph& g)
        {
            g.V0 /= h;
            g.V1 /= h;
        };
        // Missing lives outside the map and needs its own conversion.
        fix(atlas.Missing);
        for (auto& [code, glyph] : atlas.Glyphs)
        {
            fix(glyph);
        }
        return true;
    }

private:
    struct Cell
    {
        int32_t X = 0, Y = 0, Width = 0, Rows = 0;
        std::vector<uint8_t> Pixels;
    };

    // Renders one glyph's distance field into the next free cell (rows of cells, left to right).
    void Add(FT_UInt index, AtlasGlyph& out)
    {
        // The outline is rendered to coverage first and the distance field computed from that
        // bitmap: many times quicker than the field from the outline itself, which would keep the
        // first frame that shows text (and the window, black) waiting for seconds.
        if (FT_Load_Glyph(_face, index, FT_LOAD_DEFAULT) != 0 ||
            _face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || _face->glyph->outline.n_points == 0 ||
            FT_Render_Glyph(_face->glyph, FT_RENDER_MODE_NORMAL) != 0 ||
            FT_Render_Glyph(_face->glyph, FT_RENDER_MODE_SDF) != 0)
        {
            return; // a blank glyph (a space) or one FreeType cannot render: drawn as nothing
        }
        const FT_Bitmap& bitmap = _face->glyph->bitmap;
        const auto width = static_cast<int32_t>(bitmap.width);
        const auto rows = static_cast<int32_t>(bitmap.rows);
        // A cell wider than the atlas could not be placed even on a fresh row. Returning here
        // leaves the glyph invisible and the packing position unmoved.
        if (width <= 0 || rows <= 0 || width + Padding > AtlasWidth ||
            bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        {
            return;
        }
        // Starts a new row below the tallest cell of the current one. At x = 1000 a 30 texel glyph
        // would need 1031 of 1024 texels, so it wraps.
        if (_x + width + Padding > AtlasWidth)
        {
            _x = 0;
            _y += _rowHeight + Padding;
            _rowHeight = 0;
        }
        Cell cell{_x, _y, width, rows,
                  std::vector<uint8_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows))};
        for (int32_t row = 0; row < rows; ++row)
        {
            // A negative pitch means the rows are stored bottom up, so the top row is last in
            // memory: with 3 rows, row 0 is read two strides in. Cells are always stored top row
            // first.
            const unsigned char* source =
                bitmap.pitch >= 0
                    ? bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch
                    : bitmap.buffer + static_cast<std::ptrdiff_t>(rows - 1 - row) * -bitmap.pitch;
            // The pixels are copied because the face has one glyph slot, which the next load
            // overwrites.
            std::copy_n(source, width, cell.Pixels.begin() + static_cast<std::ptrdiff_t>(row) * width);
        }
        out.U0 = static_cast<float>(_x) / static_cast<float>(AtlasWidth);
        out.U1 = static_cast<float>(_x + width) / static_cast<float>(AtlasWidth);
        out.V0 = static_cast<float>(_y); // divided by the atlas height once it is known
        out.V1 = static_cast<float>(_y + rows);
        // The offsets are read after the distance field pass, so they match the bitmap with the
        // border that pass adds around the outline.
        out.Left = static_cast<float>(_face->glyph->bitmap_left) * _unitsPerPixel;
        out.Top = static_cast<float>(_face->glyph->bitmap_top) * _unitsPerPixel;
        out.Width = static_cast<float>(width) * _unitsPerPixel;
        out.Height = static_cast<float>(rows) * _unitsPerPixel;
        out.Visible = true;
        _cells.push_back(std::move(cell));
        _x += width + Padding;
        _rowHeight = std::max(_rowHeight, rows);
    }

    FT_Library _library = nullptr;
    FT_Face _face = nullptr;
    float _unitsPerPixel = 1.0f;
    int32_t _x = 0;
    int32_t _y = 0;
    int32_t _rowHeight = 0;
    std::vector<Cell> _cells;
};

} // namespace

struct GlTextRenderer::State
{
    explicit State(GlPrograms& programs) : Programs(programs) {}

    GlPrograms& Programs;
    // References into this map stay valid when other fonts are added, which lets an Atlas& be held
    // while labels are gathered.
    std::unordered_map<const Font*, Atlas> Atlases;
    // Holds each atlas's font so its address is not reused while the atlas is kept.
    std::vector<std::shared_ptr<const Font>> Fonts;
    GLuint Vao = 0;
    GLuint Buffer = 0;
    // Bytes allocated for the shared vertex buffer. It grows and never shrinks.
    GLsizeiptr Capacity = 0;
    int32_t Drawn = 0;
    int32_t Issued = 0;

    Atlas& AtlasOf(const TextLabel& label);
    void Append(const TextLabel& label, Atlas& atlas);
};

// Finds or builds the atlas of the label's font, which must not be null. The entry is inserted
// before the build, so a failed font is remembered too, and callers must check Ok before drawing
// with it.
Atlas& GlTextRenderer::State::AtlasOf(const TextLabel& label)
{
    const Font* font = label.GetFont();
    auto it = Atlases.find(font);
    if (it != Atlases.end())
    {
        return it->second;
    }
    Atlas& atlas = Atlases[font];
    std::vector<uint8_t> texels;
    int32_t height = 0;
    std::string error;
    AtlasBuilder builder;
    if (!builder.Build(*font, atlas, texels, height, error))
    {
        Log::Warning("[Render] text in the font '" + font->Name() + "' is not drawn: " + error);
        return atlas;
    }
    glGenTextures(1, &atlas.Texture);
    glBindTexture(GL_TEXTURE_2D, atlas.Texture);
    // The texels are single bytes packed without row padding. The alignment goes back to GL's
    // default of 4 afterwards, because it is context state that other uploads share.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, AtlasWidth, height, 0, GL_RED, GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Only level 0 exists, and the default minifying filter expects mipmaps, so without this the
    // texture would be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    atlas.Ok = true;
    return atlas;
}

// The label's glyph quads, placed along its laid-out lines and carried into world space.
void GlTextRenderer::State::Append(const TextLabel& label, Atlas& atlas)
{
    const Font& face = *label.GetFont();
    const float scale = TextLayout::MetresPerUnit(face, label.EffectiveFontSize());
    const bool bold = label.Style() == FontStyle::Bold;
    const float gap = TextLayout::CharacterGap(face, bold);
    const float thicken = bold ? BoldThickening : 0.0f;
    const Matrix4x4 toWorld = label.Node().LocalToWorldMatrix();
    // The label's colour is authored in sRGB: in linear light when the frame is drawn so.
    const Color color = Programs.LinearColors() ? label.GetColor().Linear() : label.GetColor();
    // The list may already hold other labels of this font, so growth, not emptiness, tells whether
    // this label added glyphs.
    const std::size_t before = atlas.Vertices.size();
    for (const TextLine& line : label.Lines())
    {
        float pen = 0.0f; // in face units from the line's left end
        std::size_t at = 0;
        while (at < line.Text.size())
        {
            const char32_t code = NextCodePoint(line.Text, at);
            const AtlasGlyph& glyph = atlas.Find(code);
            // Control codes would otherwise find the Missing glyph and show its box.
            if (glyph.Visible && code >= 0x20)
            {
                // With X = -2, pen 1000, Left 100 and scale 0.001, x0 is -0.9, and a Width of 500
                // puts x1 at -0.4. On the vertical axis Top is added to the baseline and Height
                // subtracted, since y points up here while atlas rows run down.
                const float x0 = line.X + (pen + glyph.Left) * scale;
                const float x1 = x0 + glyph.Width * scale;
                const float y0 = line.Baseline + glyph.Top * scale;
                const float y1 = y0 - glyph.Height * scale;
                const Vector3 corners[4] = {
                    toWorld.TransformPoint({x0, y0, 0.0f}), toWorld.TransformPoint({x1, y0, 0.0f}),
                    toWorld.TransformPoint({x1, y1, 0.0f}), toWorld.TransformPoint({x0, y1, 0.0f})};
                const float uvs[4][2] = {
                    {glyph.U0, glyph.V0}, {glyph.U1, glyph.V0}, {glyph.U1, glyph.V1}, {glyph.U0, glyph.V1}};
                // Two triangles sharing the diagonal from corner 0 to corner 2, without an index
                // buffer: six vertices, or 66 floats, per glyph.
                for (const int corner : {0, 1, 2, 0, 2, 3})
                {
                    const Vector3& p = corners[corner];
                    atlas.Vertices.insert(atlas.Vertices.end(),
                                          {p.x, p.y, p.z, uvs[corner][0], uvs[corner][1], thicken, 0.0f,
                                           color.r, color.g, color.b, color.a});
                }
            }
            // Runs for undrawn characters too, which is how spaces leave room. The pen stays in
            // face units and is scaled only when a corner is placed.
            pen += TextLayout::Advance(face, code) + gap;
        }
    }
    if (atlas.Vertices.size() > before)
    {
        ++Drawn;
    }
}

GlTextRenderer::GlTextRenderer(GlPrograms& programs) : _state(std::make_unique<State>(programs))
{
    State& s = *_state;
    glGenVertexArrays(1, &s.Vao);
    glGenBuffers(1, &s.Buffer);
    glBindVertexArray(s.Vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.Buffer);
    // 44 bytes per vertex: position at 0, atlas point and thickening at 12, colour at 28. The
    // order must match what Append writes, and the attribute numbers what the shader reads.
    constexpr GLsizei stride = FloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(7 * sizeof(float)));
    glBindVertexArray(0);
}

GlTextRenderer::~GlTextRenderer()
{
    // Needs the GL context current. An atlas that failed to build has texture 0, which
    // glDeleteTextures ignores.
    State& s = *_state;
    for (auto& [font, atlas] : s.Atlases)
    {
        glDeleteTextures(1, &atlas.Texture);
    }
    glDeleteBuffers(1, &s.Buffer);
    glDeleteVertexArrays(1, &s.Vao);
}

// Gathers all quads first and touches the drawing state only if there are any. Labels of one font
// are drawn together, so between fonts the order is that of the atlas map, not of the labels.
void GlTextRenderer::DrawLabels()
{
    State& s = *_state;
    s.Drawn = 0;
    s.Issued = 0;
    for (auto& [font, atlas] : s.Atlases)
    {
        // Clearing keeps the allocated memory for the next frame. A font no label uses this time
        // stays empty and is passed over below.
        atlas.Vertices.clear();
    }
    bool any = false;
    for (TextLabel* label : TextLabel::All())
    {
        if (label->GetFont() == nullptr || !label->IsActiveAndEnabled() || label->Lines().empty())
        {
            continue;
        }
        // Must come before AtlasOf, which adds the map entry this test looks for. Each font is
        // therefore held once, even when its build fails.
        if (s.Atlases.find(label->GetFont()) == s.Atlases.end())
        {
            s.Fonts.push_back(label->GetFontShared());
        }
        Atlas& atlas = s.AtlasOf(*label);
        if (atlas.Ok)
        {
            s.Append(*label, atlas);
            any = any || !atlas.Vertices.empty();
        }
    }
    if (!any)
    {
        return;
    }
    GlPrograms::Program* program = s.Programs.UseInternal(ShaderName);
    if (program == nullptr)
    {
        return;
    }
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up: 0.5 over 0.5 gives 0.75, where the
    // colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Glyph quads overlap at their borders, and writing depth would let an earlier quad hide parts
    // of a later one.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(glGetUniformLocation(program->Id, "dv_GlyphAtlas"), 0);
    GlFrameCounters& counters = s.Programs.Counters();
    counters.StateChanges += 12;
    ++counters.UniformCalls;
    counters.UniformBytes += static_cast<int64_t>(sizeof(GLint));
    glBindVertexArray(s.Vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.Buffer);
    // Every glyph is already in world space.
    for (GLuint c = 0; c < 4; ++c)
    {
        // Attributes 8 to 11 have no arrays in this vertex array, so each vertex reads these
        // constants, the four columns of an identity matrix. They are set on every call because
        // the values belong to the context, not to the vertex array.
        glVertexAttrib4f(8 + c, c == 0 ? 1.0f : 0.0f, c == 1 ? 1.0f : 0.0f, c == 2 ? 1.0f : 0.0f,
                         c == 3 ? 1.0f : 0.0f);
    }
    for (auto& [font, atlas] : s.Atlases)
    {
        if (atlas.Vertices.empty())
        {
            continue;
        }
        const auto bytes = static_cast<GLsizeiptr>(atlas.Vertices.size() * sizeof(float));
        if (bytes > s.Capacity)
        {
            // Doubling leaves room for text that grows slowly: 1000 bytes needed allocate 2000.
            // The buffer keeps its name, so the attribute pointers set in the constructor stay
            // valid.
            s.Capacity = bytes * 2;
            glBufferData(GL_ARRAY_BUFFER, s.Capacity, nullptr, GL_DYNAMIC_DRAW);
        }
        // Each font overwrites the start of the same buffer. GL runs commands in order, so the
        // previous font's draw still sees its own vertices.
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, atlas.Vertices.data());
        glBindTexture(GL_TEXTURE_2D, atlas.Texture);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(atlas.Vertices.size() / FloatsPerVertex));
        ++s.Issued;
        counters.BufferBytes += bytes;
        ++counters.TextureBinds;
        ++counters.DrawCalls;
    }
    glBindVertexArray(0);
    // Depth writing must be on again, because clearing the depth buffer obeys this mask too.
    glDepthMask(GL_TRUE);
}

int32_t GlTextRenderer::DrawnLabels() const noexcept
{
    return _state->Drawn;
}

int32_t GlTextRenderer::IssuedDrawCalls() const noexcept
{
    return _state->Issued;
}

} // namespace Duskvane::Platform

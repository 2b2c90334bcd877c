/*
 * Checks the parser, the surface lookup and the base stretching of DvmsMesh against small pieces
 * built in memory. The parser cases start from a valid Piece, change a field or a header count,
 * turn it into bytes and compare the parsed arrays or the refusal text. RefusalOf holds the shared
 * expectations for a refused piece, so the table of faults needs only bytes and text. Several of
 * those cases carry a second, later fault to pin the order of the checks. SurfaceOf and
 * StretchBase are called directly, without a parsed mesh.
 */
#include "UI/DvmsMesh.h"

#include "UI/UiSurface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Platform::Vector2;
using Platform::Vector3;
using UI::DvmsMesh;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// A small piece written field by field, so that a case can spoil exactly one thing.
struct Piece
{
    std::string Magic = "DVMS";
    int32_t Version = 1;
    std::vector<Vector3> Positions{{0, 0, 0}, {0.01f, 0, 0}, {0, 0, 0.01f}, {0.01f, 0.002f, 0.01f}};
    // The last normal is tilted but still of unit length: 0.36 + 0.64 = 1. The untouched piece has
    // to pass the whole parser, or cases built on it would be refused for the wrong reason.
    std::vector<Vector3> Normals{{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0.6f, 0.8f}};
    std::vector<Vector2> Uvs{{0, 1}, {1, 0.5f}, {2, 0}, {3, 0.25f}};
    std::vector<int32_t> Indices{0, 2, 1, 1, 2, 3};
    // Header counts other than the arrays' sizes.
    std::optional<int32_t> VertexCount;
    std::optional<int32_t> IndexCount;

    // Writes a 16-byte header (magic, version, vertex count, index count), then all positions, all
    // normals, all texture pairs and the indices. The default piece comes to 16 + 4 * (12 + 12 +
    // 8) + 6 * 4 = 168 bytes, the length quoted in the refusal texts below.
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> out(Magic.begin(), Magic.end());
        // Copies raw memory, so the sizes passed below must match the types and the numbers go out
        // in the machine's own byte order.
        auto put = [&out](const void* p, std::size_t n) {
            const auto* b = static_cast<const uint8_t*>(p);
            out.insert(out.end(), b, b + n);
        };
        // An override changes only the number in the header; the arrays are still written at their
        // real size. A case can thus announce 262145 vertices while carrying four.
        const int32_t v = VertexCount.value_or(static_cast<int32_t>(Positions.size()));
        const int32_t i = IndexCount.value_or(static_cast<int32_t>(Indices.size()));
        put(&Version, 4);
        put(&v, 4);
        put(&i, 4);
        for (const Vector3& p : Positions)
        {
            put(&p, 12);
        }
        for (const Vector3& n : Normals)
        {
            put(&n, 12);
        }
        for (const Vector2& t : Uvs)
        {
            put(&t, 8);
        }
        put(Indices.data(), 4 * Indices.size());
        return out;
    }
};

// Parses bytes that must be refused and hands the error text back for comparison. The checks here
// are EXPECTs, so a piece accepted by mistake still reaches the caller's comparison and is
// reported under its case name.
std::string RefusalOf(const std::vector<uint8_t>& bytes)
{
    // A mesh left over from an earlier parse must not survive a refusal.
    std::shared_ptr<const DvmsMesh> mesh = std::make_shared<DvmsMesh>();
    std::string error;
    const bool parsed = DvmsMesh::TryParse(bytes, mesh, error);
    EXPECT_FALSE(parsed);
    EXPECT_EQ(nullptr, mesh);
    return error;
}

TEST(DvmsMesh, ReadsBackExactlyWhatWasWritten)
{
    const Piece piece;
    std::shared_ptr<const DvmsMesh> mesh;
    // Starts non-empty, so the check after the parse proves that success clears the text.
    std::string error = "stale";
    ASSERT_TRUE(DvmsMesh::TryParse(piece.Bytes(), mesh, error)) << error;
    EXPECT_TRUE(error.empty());
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(4, mesh->VertexCount());
    ASSERT_EQ(piece.Positions.size(), mesh->Positions.size());
    for (std::size_t k = 0; k < piece.Positions.size(); ++k)
    {
        // Compared byte by byte, three floats or two at a time, so a change in the last bit fails
        // as well.
        EXPECT_EQ(0, std::memcmp(&piece.Positions[k], &mesh->Positions[k], 12)) << k;
        EXPECT_EQ(0, std::memcmp(&piece.Normals[k], &mesh->Normals[k], 12)) << k;
        EXPECT_EQ(0, std::memcmp(&piece.Uvs[k], &mesh->Uvs[k], 8)) << k;
    }
    EXPECT_EQ(piece.Indices, mesh->Indices);
}

TEST(DvmsMesh, RefusesEachFaultWithItsTextInTheCheckOrder)
{
    // Rows follow the check order: header length, magic, version, counts, total length, indices,
    // then the vertices one at a time. 262145 is one over the vertex cap; 3145731 is the next
    // multiple of three above the index cap, so the triangle rule cannot be what refuses it. The
    // largest counts pass both caps and fail only on length: 16 + 262144 * 32 + 3145728 * 4 =
    // 20971536.
    const struct
    {
        const char* Case;
        std::function<std::vector<uint8_t>()> Bytes;
        std::string Error;
    } cases[] = {
        {"no bytes", [] { return std::vector<uint8_t>{}; }, "too short for a header"},
        {"15 bytes",
         [] {
             auto b = Piece().Bytes();
             b.resize(15);
             return b;
         },
         "too short for a header"},
        {"magic", [] { Piece p; p.Magic = "DVMZ"; p.Version = 9; return p.Bytes(); }, "bad magic"},
        {"version", [] { Piece p; p.Version = 2; p.VertexCount = 0; return p.Bytes(); }, "unsupported version 2"},
        {"no vertices", [] { Piece p; p.VertexCount = 0; return p.Bytes(); }, "bad counts 0 / 6"},
        {"vertex cap", [] { Piece p; p.VertexCount = 262145; return p.Bytes(); }, "bad counts 262145 / 6"},
        {"negative vertices", [] { Piece p; p.VertexCount = -4; return p.Bytes(); }, "bad counts -4 / 6"},
        {"no indices", [] { Piece p; p.IndexCount = 0; return p.Bytes(); }, "bad counts 4 / 0"},
        {"not triangles", [] { Piece p; p.IndexCount = 4; return p.Bytes(); }, "bad counts 4 / 4"},
        {"index cap", [] { Piece p; p.IndexCount = 3145731; return p.Bytes(); }, "bad counts 4 / 3145731"},
        {"header alone",
         [] {
             auto b = Piece().Bytes();
             // A complete header announcing 4 vertices and 6 indices passes the count check, so
             // the refusal comes from the 152 bytes that should follow it.
             b.resize(16);
             return b;
         },
         "length 16 != 168"},
        {"one byte more",
         [] {
             Piece p;
             p.Indices[0] = 99; // nothing past the length check is read
             auto b = p.Bytes();
             b.push_back(0);
             return b;
         },
         "length 169 != 168"},
        {"one byte less",
         [] {
             auto b = Piece().Bytes();
             b.pop_back();
             return b;
         },
         "length 167 != 168"},
        {"largest counts", [] { Piece p; p.VertexCount = 262144; p.IndexCount = 3145728; return p.Bytes(); },
         "length 168 != 20971536"},
        {"index equal to the count",
         [] {
             Piece p;
             // Four vertices allow indices 0 to 3, which makes 4 the first value out of range. The
             // text gives the value first and its place in the list second.
             p.Indices[4] = 4;
             p.Uvs[0].x = NaN; // indices are checked before the vertices
             return p.Bytes();
         },
         "index 4 out of range at 4"},
        {"negative index", [] { Piece p; p.Indices[1] = -1; return p.Bytes(); }, "index -1 out of range at 1"},
        {"NaN texture pair", [] { Piece p; p.Uvs[2].y = NaN; return p.Bytes(); }, "non-finite vertex 2"},
        {"infinite position",
         [] {
             Piece p;
             p.Positions[1].z = std::numeric_limits<float>::infinity();
             p.Normals[2] = {0, 2, 0}; // vertex by vertex: 1 is refused before 2's normal
             return p.Bytes();
         },
         "non-finite vertex 1"},
        {"NaN normal", [] { Piece p; p.Normals[3].x = NaN; return p.Bytes(); }, "non-finite vertex 3"},
        {"long normal",
         [] {
             Piece p;
             // Just outside the tolerance. The limits test below accepts 1.009 and 0.991, while
             // 1.011 here and 0.989 in the next case are refused.
             p.Normals[1] = {0, 1.011f, 0};
             p.Uvs[2].x = NaN; // vertex 1's normal comes before vertex 2's values
             return p.Bytes();
         },
         "non-unit normal at vertex 1"},
        {"short normal", [] { Piece p; p.Normals[0] = {0, 0, 0.989f}; return p.Bytes(); },
         "non-unit normal at vertex 0"},
        {"zero normal", [] { Piece p; p.Normals[3] = {0, 0, 0}; return p.Bytes(); }, "non-unit normal at vertex 3"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.Error, RefusalOf(c.Bytes())) << c.Case;
    }
}

TEST(DvmsMesh, NullDataIsTooShortAndNothingThrows)
{
    std::shared_ptr<const DvmsMesh> mesh = std::make_shared<DvmsMesh>();
    std::string error;
    EXPECT_FALSE(DvmsMesh::TryParse(nullptr, 0, mesh, error));
    EXPECT_EQ(nullptr, mesh);
    EXPECT_EQ("too short for a header", error);
    // The pointer is tested as well as the length: a claimed 4096 bytes would otherwise pass the
    // header check and be read through null.
    EXPECT_FALSE(DvmsMesh::TryParse(nullptr, 4096, mesh, error));
    EXPECT_EQ("too short for a header", error);
}

TEST(DvmsMesh, AcceptsTheLimitsOfItsCapsAndTolerance)
{
    Piece nearlyUnit;
    nearlyUnit.Normals = {{0, 1.009f, 0}, {0.991f, 0, 0}, {0, 0, -1}, {0, -1, 0}};
    std::shared_ptr<const DvmsMesh> mesh;
    std::string error;
    EXPECT_TRUE(DvmsMesh::TryParse(nearlyUnit.Bytes(), mesh, error)) << error;

    Piece largest;
    largest.Positions.assign(262144, Vector3{0.5f, 0, 0});
    largest.Normals.assign(262144, Vector3{0, 1, 0});
    largest.Uvs.assign(262144, Vector2{0, 1});
    // 262143 is the last valid index for 262144 vertices, so the vertex cap and the index range
    // are both tried at their edge.
    largest.Indices = {0, 1, 262143};
    ASSERT_TRUE(DvmsMesh::TryParse(largest.Bytes(), mesh, error)) << error;
    EXPECT_EQ(262144, mesh->VertexCount());
}

TEST(DvmsMesh, SurfaceOfNamesTheZoneByUAndTheOcclusionByV)
{
    // The first zone reaches up to and including u = 0.5, the second up to and including 1.5, and
    // the third takes the rest; u below 0 stays in the first. v is clamped to 0..1, so -0.2 counts
    // as 0 and 3 as 1.
    const struct
    {
        Vector2 Uv;
        Platform::Color32 Code;
    } cases[] = {
        {{0.0f, 1.0f}, UI::UiSurface::Ceramic(1.0f)},   {{0.5f, 0.5f}, UI::UiSurface::Ceramic(0.5f)},
        {{0.51f, 0.5f}, UI::UiSurface::Brass(0.5f)},    {{1.5f, 0.3f}, UI::UiSurface::Brass(0.3f)},
        {{1.51f, 0.3f}, UI::UiSurface::Accent(0.3f)},   {{3.0f, 1.0f}, UI::UiSurface::Accent(1.0f)},
        {{0.0f, -0.2f}, UI::UiSurface::Ceramic(0.0f)},  {{1.0f, 3.0f}, UI::UiSurface::Brass(1.0f)},
        {{-1.0f, 0.25f}, UI::UiSurface::Ceramic(0.25f)},
    };
    for (const auto& c : cases)
    {
        const Platform::Color32 code = DvmsMesh::SurfaceOf(c.Uv);
        EXPECT_EQ(c.Code.r, code.r) << c.Uv.x << ", " << c.Uv.y;
        EXPECT_EQ(c.Code.g, code.g) << c.Uv.x << ", " << c.Uv.y;
        EXPECT_EQ(c.Code.b, code.b) << c.Uv.x << ", " << c.Uv.y;
        EXPECT_EQ(0, code.a) << c.Uv.x << ", " << c.Uv.y;
    }
    // Checked against plain numbers, so the clamp does not rest on UiSurface's own arithmetic.
    EXPECT_EQ(0, DvmsMesh::SurfaceOf({0, -0.2f}).r);
    EXPECT_EQ(255, DvmsMesh::SurfaceOf({0, 3.0f}).r);
}

TEST(DvmsMesh, StretchBaseDeepensTheBandBelowItsTopOnly)
{
    // The band from -0.0048 to -0.006 is stretched to end at -0.012, six times as deep. The third
    // point lies 0.0006 below the top and moves to 0.0036 below it, -0.0084. Points at or above
    // the top keep their exact y.
    std::vector<Vector3> positions{{0, 0.001f, 0}, {1, -0.0048f, 0}, {2, -0.0054f, 0}, {3, -0.006f, 0}};
    DvmsMesh::StretchBase(positions, -0.0048f, -0.006f, -0.012f);
    EXPECT_EQ(0.001f, positions[0].y);
    EXPECT_EQ(-0.0048f, positions[1].y);
    EXPECT_NEAR(-0.0084f, positions[2].y, 1e-7f);
    EXPECT_NEAR(-0.012f, positions[3].y, 1e-7f);
    EXPECT_EQ(3.0f, positions[3].x);
}

TEST(DvmsMesh, StretchBaseNeverMakesAPieceShallowerNorInfinite)
{
    constexpr float Inf = std::numeric_limits<float>::infinity();
    // Each row must leave the points alone: the needed depth is no deeper than the authored one,
    // the band has no positive height to scale by, or an input is not finite.
    const struct
    {
        const char* Case;
        float BandTop, AuthoredBottom, NeededBottom;
    } cases[] = {
        {"needed at the authored bottom", 0.0f, -0.0015f, -0.0015f},
        {"needed above the authored bottom", 0.0f, -0.0015f, -0.001f},
        {"authored bottom at the band top", 0.0f, 0.0f, -0.003f},
        {"authored bottom above the band top", 0.0f, 0.001f, -0.003f},
        {"NaN needed", 0.0f, -0.0015f, NaN},
        {"infinitely deep", 0.0f, -0.0015f, -Inf},
        {"infinite band top", Inf, -0.0015f, -0.003f},
    };
    for (const auto& c : cases)
    {
        // With a band top of 0 two of the points lie inside the band, so a missing guard would
        // move them. A NaN written to y fails too, because NaN equals nothing.
        std::vector<Vector3> positions{{0, 0.001f, 0}, {0, -0.001f, 0}, {0, -0.0015f, 0}};
        const std::vector<Vector3> before = positions;
        DvmsMesh::StretchBase(positions, c.BandTop, c.AuthoredBottom, c.NeededBottom);
        for (std::size_t k = 0; k < positions.size(); ++k)
        {
            EXPECT_EQ(before[k].y, positions[k].y) << c.Case << " vertex " << k;
        }
    }
    DvmsMesh::StretchBase({}, 0.0f, -0.0015f, -0.003f); // no positions: nothing to do
}

} // namespace
} // namespace Duskvane::Tests

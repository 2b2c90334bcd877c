/*
 * Checks the reader of binary piece meshes with byte buffers built in memory, and at the end with
 * files under a temporary resource root. A small writer produces a valid mesh, and most tests then
 * overwrite single words of it at computed offsets to provoke one particular refusal. The exact
 * error sentences are compared, so both the wording and the order of the reader's checks are fixed
 * here.
 */
#include "Presentation/Pieces/PieceMeshLoader.h"

#include "Contracts/Errors.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"
#include "Platform/Services/TempFolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Presentation::PieceMeshLoader;

// A Dvms file written byte by byte, little-endian whatever the machine.
class DvmsWriter
{
public:
    // The cast keeps the bit pattern, so -1 is written as four 0xFF bytes.
    void Int(int32_t value) { Bits(static_cast<uint32_t>(value)); }
    void Float(float value) { Bits(std::bit_cast<uint32_t>(value)); }
    // Lowest byte first: 0x12345678 is stored as 78 56 34 12. Shifting the value, and not copying
    // its memory, makes this independent of the host's byte order.
    void Bits(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
        {
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        }
    }
    std::vector<uint8_t> bytes;
};

// A valid mesh of `vertices` vertices (positions spread along x from -1 to 3) and `triangles`
// triangles over them.
std::vector<uint8_t> Fixture(int32_t vertices, int32_t triangles)
{
    // The layout is a 16-byte header, then 12 bytes of position, 12 of normal and 8 of uv per
    // vertex, each channel stored as one block, then 4 bytes per index. Three vertices and one
    // triangle take 16 + 96 + 12 = 124 bytes, the base of the offsets used below.
    DvmsWriter w;
    w.bytes = {'D', 'V', 'M', 'S'};
    w.Int(1);
    w.Int(vertices);
    w.Int(3 * triangles);
    for (int32_t k = 0; k < vertices; ++k)
    {
        // A single vertex is handled apart because the divisor would be zero. Five vertices get x
        // = -1, 0, 1, 2, 3.
        w.Float(vertices == 1 ? -1.0f : -1.0f + 4.0f * static_cast<float>(k) / static_cast<float>(vertices - 1));
        w.Float(static_cast<float>(k % 3));
        w.Float(0.5f * static_cast<float>(k % 2));
    }
    for (int32_t k = 0; k < vertices; ++k)
    {
        w.Float(0.0f);
        w.Float(2.0f); // not unit length: kept as stored
        w.Float(0.0f);
    }
    for (int32_t k = 0; k < vertices; ++k)
    {
        w.Float(static_cast<float>(k) / 8.0f);
        w.Float(1.0f - static_cast<float>(k) / 8.0f);
    }
    for (int32_t t = 0; t < 3 * triangles; ++t)
    {
        // Wraps around so that the indices stay in range for any positive vertex count: two
        // triangles over five vertices give 0, 1, 2, 3, 4, 0.
        w.Int(t % vertices);
    }
    return w.bytes;
}

// Overwrites four bytes in place, lowest first; the caller must keep offset + 3 inside the buffer.
void Poke(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        bytes[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// Turns a refusal into its sentence and success into "accepted", so a case that wrongly passes
// shows up as a text difference. Other exception types are not caught and fail the test.
std::string RefusalOf(const std::vector<uint8_t>& bytes)
{
    try
    {
        (void)PieceMeshLoader::Read(bytes, "fixture");
    }
    catch (const InvalidDataError& error)
    {
        return error.what();
    }
    return "accepted";
}

// Both patterns have all exponent bits set, which is what marks a float as not finite; the
// fraction bits tell NaN from infinity.
constexpr uint32_t NanBits = 0x7FC00000u;
constexpr uint32_t InfBits = 0x7F800000u;

TEST(PieceMeshLoader, AcceptsAValidMeshAndKeepsItsChannels)
{
    const std::vector<uint8_t> bytes = Fixture(5, 2);
    const auto mesh = PieceMeshLoader::Load(bytes, "Duskvane.Piece.fixture");
    EXPECT_EQ(mesh->Name(), "Duskvane.Piece.fixture");
    EXPECT_EQ(mesh->VertexCount(), 5);
    EXPECT_EQ(mesh->IndexFormat(), Platform::IndexFormat::Bits16);
    EXPECT_EQ(mesh->Normals()[3], Platform::Vector3(0, 2, 0));
    std::vector<Platform::Vector2> uvs;
    mesh->GetUVs(0, uvs);
    EXPECT_EQ(uvs[2], Platform::Vector2(0.25f, 0.75f));
    std::vector<int32_t> indices;
    mesh->GetIndices(indices, 0);
    EXPECT_EQ(indices, (std::vector<int32_t>{0, 1, 2, 3, 4, 0}));
    // The file stores neither tangents nor colours, so the tangents are made while loading and the
    // colours stay absent.
    EXPECT_TRUE(mesh->HasTangents());
    EXPECT_FALSE(mesh->HasColors());
    // Bounds of every position, also of vertices no triangle uses.
    EXPECT_FLOAT_EQ(mesh->Bounds().center.x, 1.0f);
    // Half of the range from -1 to 3. In y the values run from 0 to 2, which gives 1.
    EXPECT_FLOAT_EQ(mesh->Bounds().extents.x, 2.0f);
    EXPECT_FLOAT_EQ(mesh->Bounds().extents.y, 1.0f);
}

// Where a buffer has more than one fault, the expected sentence shows which check comes first.
// Moving a check in the reader can therefore break a case even if each check still works.
TEST(PieceMeshLoader, RefusesEachFaultWithItsSentenceInCheckOrder)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string message;
    };
    std::vector<Case> cases;
    // One byte short of the header. The zeros lack the magic as well, but the length is reported.
    cases.push_back({"15 bytes", std::vector<uint8_t>(15, 0), "is 15 bytes, shorter than its header"});
    {
        auto bytes = Fixture(3, 1);
        bytes[3] = 'X';
        cases.push_back({"magic", bytes, "has no DVMS magic"});
    }
    {
        auto bytes = Fixture(3, 1);
        Poke(bytes, 4, 2);
        cases.push_back({"version", bytes, "is version 2, expected 1"});
    }
    {
        auto bytes = Fixture(3, 1);
        // Cut to the bare header, so the length agrees with counts of zero and only the count
        // check can refuse it.
        bytes.resize(16);
        Poke(bytes, 8, 0);
        Poke(bytes, 12, 0);
        cases.push_back({"no counts", bytes, "has 0 vertices and 0 indices"});
    }
    {
        auto bytes = Fixture(3, 1);
        // Four indices would also need 128 bytes, yet the counts are reported, so they are checked
        // before the length.
        Poke(bytes, 12, 4);
        cases.push_back({"not whole triangles", bytes, "has 3 vertices and 4 indices"});
    }
    {
        auto bytes = Fixture(3, 1);
        bytes.push_back(0);
        cases.push_back({"one byte more", bytes, "is 125 bytes, its counts need 124"});
    }
    {
        // Counts whose 32-bit product would wrap into the actual length.
        auto bytes = Fixture(3, 1);
        Poke(bytes, 8, 0x08000003u); // 32 V + 4 I + 16 wraps to exactly 124 in 32 bits
        // In 64 bits, 32 times 0x08000003 is 4294967392, and 16 + 12 more give 4294967420.
        cases.push_back({"huge counts", bytes, "is 124 bytes, its counts need 4294967420"});
    }
    {
        auto bytes = Fixture(3, 1);
        Poke(bytes, 16 + 12 * 3 + 12 * 2 + 4, NanBits); // normal of vertex 2
        cases.push_back({"normal", bytes, "has a non-finite normal at vertex 2"});
        Poke(bytes, 16 + 12 * 1 + 8, InfBits); // and a position of vertex 1: reported first
        // The broken normal is still in the buffer; positions are checked before normals, so the
        // position is named although it was damaged later.
        cases.push_back({"position first", bytes, "has a non-finite position at vertex 1"});
    }
    {
        auto bytes = Fixture(3, 1);
        Poke(bytes, 16 + 24 * 3 + 8 * 2, 0xFF800000u); // minus infinity in the uv of vertex 2
        cases.push_back({"uv", bytes, "has a non-finite uv at vertex 2"});
    }
    {
        auto bytes = Fixture(4, 2);
        // With four vertices the value 4 is the first one outside, which tests the upper limit
        // exactly.
        Poke(bytes, 16 + 32 * 4 + 4 * 5, 4);
        cases.push_back({"index V", bytes, "has index 4 at 5, outside 0..3"});
        // Read as a signed number this is -1. The bad index at 5 is still there, but the scan
        // stops at the earlier one.
        Poke(bytes, 16 + 32 * 4 + 4 * 1, 0xFFFFFFFFu);
        cases.push_back({"all bits set", bytes, "has index -1 at 1, outside 0..3"});
    }
    for (const Case& c : cases)
    {
        EXPECT_EQ(RefusalOf(c.bytes), "Piece mesh 'fixture' " + c.message + ".") << c.what;
    }
}

// A null pointer is a caller's error and raises ArgumentNullError, even with a length of 0; an
// empty buffer is bad data and gets the ordinary length sentence.
TEST(PieceMeshLoader, NullAndEmptyAreToldApart)
{
    try
    {
        (void)PieceMeshLoader::Load(nullptr, 0, "x");
        FAIL() << "a null array must be refused";
    }
    catch (const ArgumentNullError& error)
    {
        EXPECT_EQ(error.ParamName(), "data");
    }
    EXPECT_EQ(RefusalOf({}), "Piece mesh 'fixture' is 0 bytes, shorter than its header.");
}

TEST(PieceMeshLoader, HelpersReadLittleEndianAndTestTheExponent)
{
    const uint8_t bytes[] = {0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(PieceMeshLoader::ReadInt(bytes, 0), 0x12345678);
    EXPECT_EQ(PieceMeshLoader::ReadFloat(bytes, 4), 1.0f);
    EXPECT_TRUE(PieceMeshLoader::Finite(std::numeric_limits<float>::max()));
    // The smallest denormal has an exponent of zero and the largest float one below all ones, so
    // both ends count as finite.
    EXPECT_TRUE(PieceMeshLoader::Finite(std::numeric_limits<float>::denorm_min()));
    EXPECT_FALSE(PieceMeshLoader::Finite(std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(PieceMeshLoader::Finite(std::bit_cast<float>(NanBits)));
}

// The x range runs from -3.0e38 to 3.0e38, and its width of 6.0e38 is beyond the largest float,
// about 3.4e38. Subtracting in float before halving would make the extents infinite.
TEST(PieceMeshLoader, BoundsOfCoordinatesNearTheFloatRangeStayFinite)
{
    auto bytes = Fixture(3, 1);
    const float big = 3.0e38f;
    Poke(bytes, 16, std::bit_cast<uint32_t>(-big));     // x of vertex 0
    Poke(bytes, 16 + 12, std::bit_cast<uint32_t>(big)); // x of vertex 1
    Poke(bytes, 16 + 4, std::bit_cast<uint32_t>(big));  // y of vertex 0
    Poke(bytes, 16 + 16, std::bit_cast<uint32_t>(big)); // y of vertex 1
    const Presentation::PieceMeshData mesh = PieceMeshLoader::Read(bytes, "wide");
    EXPECT_FLOAT_EQ(mesh.Bounds.center.x, 0.0f);
    EXPECT_FLOAT_EQ(mesh.Bounds.extents.x, big);
    EXPECT_FLOAT_EQ(mesh.Bounds.Max().y, big);
}

// The loader changes format at the full 16-bit range, later than PieceSet::Compose, which already
// does so above 65000 vertices.
TEST(PieceMeshLoader, SwitchesTo32BitIndicesAt65536Vertices)
{
    EXPECT_EQ(PieceMeshLoader::Load(Fixture(65535, 1), "a")->IndexFormat(), Platform::IndexFormat::Bits16);
    EXPECT_EQ(PieceMeshLoader::Load(Fixture(65536, 1), "b")->IndexFormat(), Platform::IndexFormat::Bits32);
}

TEST(PieceMeshLoader, LoadsPackedResourcesByIdAndReportsTheirFaultsUnderTheirName)
{
    TempFolder folder;
    const std::vector<uint8_t> good = Fixture(3, 1);
    folder.Write("Pieces/skimmer.turret.bytes", std::string(good.begin(), good.end()));
    folder.Write("Pieces/broken.bytes", "DVMS");
    // The default root is shared by the whole process, so the old value is kept here and put back
    // at the end.
    const auto previous = Platform::Resources::DefaultRoot();
    Platform::Resources::SetDefaultRoot(folder.Path());

    Platform::Log::Capture capture;
    const auto mesh = PieceMeshLoader::LoadFromResources("skimmer.turret");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->Name(), "Duskvane.Piece.skimmer.turret");
    EXPECT_EQ(PieceMeshLoader::LoadFromResources("absent"), nullptr);
    // An id that climbs out of the folder is treated like an absent one: null, with nothing
    // logged. Only a file that exists but cannot be read raises an error.
    EXPECT_EQ(PieceMeshLoader::LoadFromResources("../outside"), nullptr);
    try
    {
        (void)PieceMeshLoader::LoadFromResources("broken");
        FAIL() << "a corrupt resource must raise";
    }
    catch (const InvalidDataError& error)
    {
        EXPECT_STREQ(error.what(), "Piece mesh 'Duskvane.Piece.broken' is 4 bytes, shorter than its header.");
    }
    EXPECT_TRUE(capture.Lines().empty());
    Platform::Resources::SetDefaultRoot(previous);
}

} // namespace
} // namespace Duskvane::Tests

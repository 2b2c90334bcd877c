// The plate file reader: the JSON mapper fills the record, then every stream is checked before
// a single vertex reaches the mesh.
#include "XR/ClockworkHandAdornment.h"

#include "Contracts/Errors.h"
#include "Platform/Math/Color.h"
#include "Platform/Services/JsonRecords.h"

#include <cmath>
#include <limits>
#include <string>

namespace Duskvane::XR
{

// Pairs each JSON key with the member that receives it; a stream added to MeshData needs a line
// here as well as a check in DecodeMesh.
template <class Fields>
void JsonFields(Fields& fields, ClockworkHandAdornment::MeshData& record)
{
    fields("version", record.version);
    fields("positions", record.positions);
    fields("normals", record.normals);
    fields("colors", record.colors);
    fields("triangles", record.triangles);
}

namespace
{

[[noreturn]] void Fail(std::string_view reason)
{
    throw InvalidOperationError(std::string(reason));
}

// The number in single precision; false when it is not finite there.
bool ToFinite(double value, float& out) noexcept
{
    // The negated comparison turns away NaN along with infinities and values such as 1e39. It has
    // to come before the cast, because converting a double outside the float range is undefined.
    if (!(std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max())))
    {
        return false;
    }
    out = static_cast<float>(value);
    return true;
}

// Reads three consecutive numbers starting at first, which the caller keeps in range. A failure
// part way leaves out partly written, so the result is usable only on true.
bool ToFinite(const std::vector<double>& values, std::size_t first, Platform::Vector3& out) noexcept
{
    return ToFinite(values[first], out.x) && ToFinite(values[first + 1], out.y) && ToFinite(values[first + 2], out.z);
}

} // namespace

std::unique_ptr<Platform::Mesh> ClockworkHandAdornment::DecodeMesh(std::string_view json, std::string_view label)
{
    MeshData data;
    bool exists = false;
    try
    {
        const nlohmann::json value = Platform::JsonRecords::ParseValue(json);
        // Valid JSON that is not an object, such as a bare array, ends in the same InvalidStreams
        // failure as unreadable text.
        exists = value.is_object();
        if (exists)
        {
            Platform::JsonRecords::Fill(value, data);
        }
    }
    catch (const Platform::JsonRecordError&)
    {
        exists = false; // text that does not read as a plate record is no record
    }

    const std::size_t n = data.positions.size();
    // The size checks make the unchecked indexing below valid. Twelve position numbers mean 4
    // vertices, so 12 normal numbers and 16 colour numbers are required; n % 3 is tested first so
    // that 4 * n / 3 is exact.
    const bool streams = exists && data.version == 1 && n > 0 && n <= static_cast<std::size_t>(MaxPositionNumbers) &&
                         n % 3 == 0 && data.normals.size() == n && data.colors.size() == 4 * n / 3 &&
                         !data.triangles.empty() && data.triangles.size() % 3 == 0;
    if (!streams)
    {
        Fail(InvalidStreams);
    }

    const std::size_t vertexCount = n / 3;
    std::vector<Platform::Vector3> positions(vertexCount);
    std::vector<Platform::Vector3> normals(vertexCount);
    std::vector<Platform::Color32> colors(vertexCount);
    for (std::size_t v = 0; v < vertexCount; ++v)
    {
        Platform::Color colour;
        const bool finite = ToFinite(data.positions, 3 * v, positions[v]) &&
                            ToFinite(data.normals, 3 * v, normals[v]) && ToFinite(data.colors[4 * v], colour.r) &&
                            ToFinite(data.colors[4 * v + 1], colour.g) && ToFinite(data.colors[4 * v + 2], colour.b) &&
                            ToFinite(data.colors[4 * v + 3], colour.a);
        // Normals need not be unit length, but one too short to give a direction is refused: (0.3,
        // 0, 0) has squared length 0.09 and fails under the same reason as a non-finite number.
        if (!finite || !(normals[v].LengthSquared() >= 0.1f))
        {
            Fail(NonfiniteMesh);
        }
        colors[v] = Platform::Color32::FromColor(colour);
    }

    std::vector<int32_t> triangles(data.triangles.size());
    for (std::size_t i = 0; i < data.triangles.size(); ++i)
    {
        const int64_t index = data.triangles[i];
        // The range is tested in 64 bits before narrowing, so a huge index cannot wrap into a
        // valid one. With 4 vertices, 3 passes and 4 fails.
        if (index < 0 || index >= static_cast<int64_t>(vertexCount))
        {
            Fail(InvalidIndex);
        }
        triangles[i] = static_cast<int32_t>(index);
    }

    auto mesh = std::make_unique<Platform::Mesh>(std::string(label));
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetColors(colors);
    mesh->SetTriangles(triangles, 0);
    mesh->RecalculateBounds();
    return mesh;
}

} // namespace Duskvane::XR

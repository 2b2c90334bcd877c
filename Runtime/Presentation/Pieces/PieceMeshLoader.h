#pragma once
// The one reader of the program's binary mesh format, Dvms, for the board, the terrain and the
// effects. Little-endian throughout: a 16-byte header (magic "DVMS", version 1, vertex count V,
// index count I), then V positions, V normals and V float pairs (each channel planar), then I
// 32-bit indices; the length is exactly 16 + 32 V + 4 I. The reader checks every byte before
// anything is made and refuses a fault with an InvalidDataError "Piece mesh '<name>' ...".
// Stateless: every call reads the bytes again and returns a new mesh owned by the caller.

#include "Contracts/Errors.h"
#include "Presentation/Pieces/PieceMeshData.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Duskvane::Platform
{
class Mesh;
}

namespace Duskvane::Presentation
{

class PieceMeshLoader
{
public:
    static constexpr int32_t Version = 1;
    static constexpr int32_t HeaderBytes = 16;
    static constexpr int32_t VertexBytes = 32;
    static constexpr std::string_view ResourceFolder = "Pieces/";
    // At and above this many vertices the mesh takes 32-bit indices.
    static constexpr int32_t Min32BitVertices = 65536;

    // --- Reading ---------------------------------------------------------------------------------
    // The checked content, engine-free. ArgumentNullError "data" for a null pointer,
    // InvalidDataError for every fault of the content, in the format's check order.
    static PieceMeshData Read(const uint8_t* data, std::size_t length, std::string_view name);
    static PieceMeshData Read(std::span<const uint8_t> data, std::string_view name);

    // A new engine mesh named `name`, made only after every check has passed: 32-bit indices
    // from 65536 vertices, bounds set to the box of the positions, tangents computed.
    static std::unique_ptr<Platform::Mesh> Load(const uint8_t* data, std::size_t length, const std::string& name);
    static std::unique_ptr<Platform::Mesh> Load(std::span<const uint8_t> data, const std::string& name);

    // The packed resource "Pieces/" + id read under the name "Duskvane.Piece." + id; null,
    // without a log line, when there is no such resource. Reader errors reach the caller; the
    // resource is released either way.
    static std::unique_ptr<Platform::Mesh> LoadFromResources(std::string_view id);

    // --- Helpers ---------------------------------------------------------------------------------
    // The int32 at byte offset o, byte o the least significant, whatever the machine's order.
    static int32_t ReadInt(const uint8_t* d, std::size_t o) noexcept;
    static float ReadFloat(const uint8_t* d, std::size_t o) noexcept;
    // False exactly when the exponent bits are all ones (an infinity or NaN).
    static bool Finite(float f) noexcept;
    // The invalid-data error "Piece mesh '<name>' <what>.".
    static InvalidDataError Bad(std::string_view name, std::string_view what);
};

} // namespace Duskvane::Presentation

#pragma once
// The table UI's reader of its authored pieces in the program's binary mesh format: stricter
// than the board's (size caps, unit normals), it never throws and answers with an error text.
// It keeps the parsed arrays rather than an engine mesh, because every consumer rebuilds the
// geometry (stretching, repeating, colouring). The texture pair means something of its own
// here: u names the vertex's surface zone and v its ambient occlusion.
//
// A parsed piece is never modified by its consumers: they copy Positions before changing it
// and share Normals, Uvs and Indices.

#include "Platform/Math/Color.h"
#include "Platform/Math/Vector2.h"
#include "Platform/Math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane::UI
{

class DvmsMesh
{
public:
    // --- Format --------------------------------------------------------------------------------
    static constexpr int32_t Version = 1;
    static constexpr int32_t HeaderBytes = 16;
    static constexpr int32_t BytesPerVertex = 32;
    static constexpr int32_t MaxVertices = 262144;
    static constexpr int32_t MaxIndices = 3145728;
    // How far a normal's length may stray from 1.
    static constexpr float NormalTolerance = 0.01f;

    // Authored zone values of u (the bezel pieces add 3 for their glow vertices).
    static constexpr float ZoneCeramic = 0.0f;
    static constexpr float ZoneBrass = 1.0f;
    static constexpr float ZoneAccent = 2.0f;

    // --- Content -------------------------------------------------------------------------------
    std::vector<Platform::Vector3> Positions; // metres, in the piece's own frame
    std::vector<Platform::Vector3> Normals;   // unit length
    std::vector<Platform::Vector2> Uvs;       // u = surface zone, v = ambient occlusion (0 dark, 1 open)
    std::vector<int32_t> Indices;             // triangle list, each in 0 .. VertexCount() - 1

    int32_t VertexCount() const noexcept { return static_cast<int32_t>(Positions.size()); }

    // --- Reading -------------------------------------------------------------------------------
    // True with the new mesh and an empty error, or false with a null mesh and the first fault
    // in the format's check order. Null data reads as no bytes at all.
    static bool TryParse(const uint8_t* data, std::size_t length, std::shared_ptr<const DvmsMesh>& mesh,
                         std::string& error) noexcept;
    static bool TryParse(std::span<const uint8_t> data, std::shared_ptr<const DvmsMesh>& mesh,
                         std::string& error) noexcept;

    // The packed byte resource at resourcePath parsed, or null after one warning:
    // "[Duskvane.UI] Resources/<path>.bytes not found; <consequence>." or
    // "[Duskvane.UI] <path> is invalid (<error>); <consequence>.". The resource is released
    // right after parsing. Callers cache the answer: this reads the resource every time.
    static std::shared_ptr<const DvmsMesh> LoadPiece(std::string_view resourcePath, std::string_view consequence);

    // --- Surfaces and shapes -------------------------------------------------------------------
    // The lit UI shader's surface code of a texture pair: v clamped to 0..1 is the occlusion;
    // u above 1.5 is accent, else above 0.5 brass, else ceramic (so 0.5 is ceramic, 1.5 brass).
    static Platform::Color32 SurfaceOf(Platform::Vector2 uv) noexcept;

    // Lowers the base of a piece in place: every vertex below bandTop is moved so that the band
    // from authoredBottom to bandTop stretches linearly down to neededBottom. Nothing changes
    // unless neededBottom < authoredBottom < bandTop, all finite: a piece is only ever made
    // deeper, and never given infinite heights.
    static void StretchBase(std::span<Platform::Vector3> positions, float bandTop, float authoredBottom,
                            float neededBottom) noexcept;

    // True when v is neither infinite nor NaN (exponent bits not all ones).
    static bool Finite(float v) noexcept;
};

} // namespace Duskvane::UI

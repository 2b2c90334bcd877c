#pragma once
// The arrays of the screen's bezel and the work on them: the two authored pieces (a straight
// edge and a corner) placed four times around a picture of any size, the edge stretched along
// each side and the corner set unstretched beyond each corner; their surface codes, the sweep of
// the inner glow across the band, and the check that the two pieces fit together.
//
// Sides and corners go round the picture: side 0 is the far side, 1 the right, 2 the near side
// (towards the player), 3 the left; side s runs from corner s to corner s + 1. Local frame: x
// right, y up from the table, z away from the player; metres.

#include "Platform/Math/Bounds.h"
#include "Platform/Math/Color.h"
#include "Platform/Math/Vector2.h"
#include "Platform/Math/Vector3.h"
#include "UI/DvmsMesh.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Duskvane::UI
{

class BezelGeometry
{
public:
    // --- Rules ---------------------------------------------------------------------------------
    static constexpr int32_t Sides = 4;
    static constexpr int32_t NearSide = 2;
    // The smallest picture side that can be laid out.
    static constexpr float MinSide = 0.01f;
    // How far an authored vertex may stray outside its piece's box.
    static constexpr float Tol = 0.00001f;
    // Authors give glow vertices u = 3; anything above this counts as one.
    static constexpr float ZoneGlowThreshold = 2.5f;
    // The edge piece's authored length along x.
    static constexpr float EdgeLengthF = 1.0f;

    // Per side: the direction it runs and the direction it faces; per corner: which quadrant.
    static constexpr std::array<float, Sides> AlongX{1.0f, 0.0f, -1.0f, 0.0f};
    static constexpr std::array<float, Sides> AlongZ{0.0f, -1.0f, 0.0f, 1.0f};
    static constexpr std::array<float, Sides> OutX{0.0f, 1.0f, 0.0f, -1.0f};
    static constexpr std::array<float, Sides> OutZ{1.0f, 0.0f, -1.0f, 0.0f};
    static constexpr std::array<float, Sides> CornerX{-1.0f, 1.0f, 1.0f, -1.0f};
    static constexpr std::array<float, Sides> CornerZ{1.0f, 1.0f, -1.0f, -1.0f};

    // --- Building ------------------------------------------------------------------------------
    // Turns and colours the pieces for the four sides; the positions wait for Layout. With
    // nearTrim the near edge and the two near corners keep the pieces' ceramic and brass, every
    // other vertex is accent. The pieces must have passed Validate.
    BezelGeometry(std::shared_ptr<const DvmsMesh> corner, std::shared_ptr<const DvmsMesh> edge,
                  bool nearTrim);

    // Places the pieces around a picture of width x height and measures the glow depths; false,
    // changing nothing, for a side below MinSide or not finite.
    bool Layout(float width, float height);
    // Moves the glow front (NaN and below 0 count as 0, above 1 as 1); true when a vertex colour
    // changed. An unchanged front changes nothing.
    bool SetGlowFront(float front);
    // Writes every glow vertex's alpha for the current front and depths; true when any changed.
    bool ApplyGlow();

    // --- Rules on the pieces -------------------------------------------------------------------
    // True when both pieces exist, lie in their boxes, the edge's normals have no part along it,
    // every end vertex of the edge has both seam partners on the corner, and the four sides fit
    // the mesh reader's vertex cap; else false with the first fault in error.
    static bool Validate(const DvmsMesh* corner, const DvmsMesh* edge, std::string& error);
    // The surface code of an authored vertex: glow vertices are accent with full glow, accent
    // zones stay accent, and the rest is ceramic or brass only with trim (else accent).
    static Platform::Color32 SurfaceOf(Platform::Vector2 uv, bool trim) noexcept;

    // --- Readers -------------------------------------------------------------------------------
    std::span<const Platform::Vector3> Positions() const noexcept { return _positions; }
    std::span<const Platform::Vector3> Normals() const noexcept { return _normals; }
    std::span<const Platform::Color32> Colors() const noexcept { return _colors; }
    std::span<const int32_t> Indices() const noexcept { return _indices; }
    // The picture of the last successful layout (0 before the first).
    float Width() const noexcept { return _width; }
    float Height() const noexcept { return _height; }
    const Platform::Bounds& Bounds() const noexcept { return _bounds; }
    float GlowFront() const noexcept { return _glowFront; }
    // The glow vertices in the order they were appended, and each one's depth across the band
    // (0 at the near outer edge, 1 at the far outer edge).
    std::span<const int32_t> GlowVertices() const noexcept { return _glow; }
    std::span<const float> GlowDepths() const noexcept { return _glowDepth; }

private:
    void Append(const DvmsMesh& piece, int32_t side, bool trim);

    // The mesh arrays, four sides of edge then corner each.
    std::vector<Platform::Vector3> _positions;
    std::vector<Platform::Vector3> _normals;
    std::vector<Platform::Color32> _colors;
    std::vector<int32_t> _indices;

    // The laid-out picture and the glow.
    float _width = 0.0f;
    float _height = 0.0f;
    Platform::Bounds _bounds;
    float _glowFront = 1.0f;

    // The authored pieces, shared with the process cache.
    std::shared_ptr<const DvmsMesh> _corner;
    std::shared_ptr<const DvmsMesh> _edge;
    std::vector<int32_t> _glow;
    std::vector<float> _glowDepth;
};

} // namespace Duskvane::UI

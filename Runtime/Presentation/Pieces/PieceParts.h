#pragma once
// The piece catalogue "Pieces/pieces2" (tagged "duskvane-pieces/2"): per loaded piece its kind,
// its split into moving parts with pivots, its named anchors, its measurements, its far-distance
// (LOD1) mesh and its shader features; the records it is read into, the look-ups over them, and
// the loading of a piece's part and far-distance meshes. Lengths are model-space metres (y up,
// pieces facing +x) unless a key ends in Mm.

#include "Platform/Math/Vector3.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane::Platform
{
class Material;
class Mesh;
class SceneNode;
} // namespace Duskvane::Platform

namespace Duskvane::Presentation
{

class TurretRig;

class PieceParts
{
public:
    static constexpr std::string_view CataloguePath = "Pieces/pieces2";
    static constexpr std::string_view Format = "duskvane-pieces/2";

    // --- Records (missing keys keep these defaults; keys the program does not use are dropped) --
    struct Box
    {
        std::vector<float> min;
        std::vector<float> max;
    };

    struct Lod1
    {
        bool enabled = false;
        std::string mesh;
    };

    struct Maps
    {
        bool ao = false;
    };

    struct Part
    {
        std::string name;
        std::string parent;
        std::string mesh;
        std::vector<float> pivot;
        std::string faces;
        std::string lod1Mesh;
    };

    struct Anchor
    {
        std::string name;
        std::string part;
        std::vector<float> position;
        std::vector<float> piecePosition;
    };

    // The measurements a piece gives (the older manifest "Pieces/pieces" has the same keys).
    struct Measures
    {
        float muzzleHeightMm = 0.0f;
        float centerHeightMm = 0.0f;
        std::vector<float> sizeMm;
        std::vector<float> muzzle;
        std::optional<Box> footprint;
        std::optional<Box> bounds;
    };

    struct Entry : Measures
    {
        std::string id;
        std::string kind;
        bool team = false;
        std::string mesh;
        bool tread = false;
        std::optional<Maps> maps;
        bool ao = false;
        // A null element of the JSON array stays an empty optional.
        std::vector<std::optional<Part>> parts;
        std::vector<std::optional<Anchor>> anchors;
        std::optional<Lod1> lod1;
    };

    struct Catalogue
    {
        std::string format;
        // Absent when the key is missing (such a catalogue is refused).
        std::optional<std::vector<std::optional<Entry>>> pieces;
    };

    // --- Catalogue ----------------------------------------------------------------------------
    // "Pieces/pieces2" from the default resources, parsed; null when there is none (or Parse
    // refuses it). The loaded text is released either way.
    static std::unique_ptr<Catalogue> LoadCatalogue();
    // Null for empty or malformed text, for a record that does not fit, for a format other than
    // "duskvane-pieces/2" (exact) and for a missing pieces array.
    static std::unique_ptr<Catalogue> Parse(std::string_view json);

    // --- Look-ups -----------------------------------------------------------------------------
    // The first entry with exactly that id, null entries skipped; null for a null catalogue.
    static const Entry* Find(const Catalogue* catalogue, std::string_view id) noexcept;
    static bool IsSplit(const Entry& entry) noexcept { return entry.parts.size() > 1; }
    // The first part when the piece is split, else null.
    static const Part* RootPart(const Entry& entry) noexcept;
    static const Part* FirstChild(const Entry& entry, std::string_view parentName) noexcept;
    static const Part* FindPart(const Entry& entry, std::string_view name) noexcept;
    // The part's pivot; the zero vector for a null part.
    static Platform::Vector3 Pivot(const Part* part) noexcept;
    // (v[0], v[1], v[2]) for at least three values, else the zero vector.
    static Platform::Vector3 ToVector(const std::vector<float>& values) noexcept;
    // The first anchor of that name, of any part.
    static bool TryGetAnchor(const Entry& entry, std::string_view name, const Anchor*& anchor) noexcept;
    static bool HasAo(const Entry* entry) noexcept;
    static bool HasTread(const Entry* entry) noexcept { return entry != nullptr && entry->tread; }
    static bool HasLod1(const Entry* entry) noexcept;

    // --- Meshes of a piece ---------------------------------------------------------------------
    // The resource "Pieces/" + id + "." + part (mesh "Duskvane.Piece." + id + "." + part); null when
    // missing. Reader errors reach the caller.
    static std::unique_ptr<Platform::Mesh> LoadPartMesh(std::string_view id, std::string_view part);
    // The whole piece's far mesh, or null (no entry, no enabled lod1, an empty id, or missing).
    static std::unique_ptr<Platform::Mesh> LoadLod1(const Entry* entry);
    static std::unique_ptr<Platform::Mesh> LoadPartLod1(const Entry* entry, const Part* part);
    // The bare resource name of a far-mesh path: the fallback for an empty path; else the path
    // with backslashes turned into slashes, a leading "Pieces/" and a trailing ".bytes" removed
    // (exact, case-sensitive).
    static std::string Lod1Name(std::string_view path, std::string_view fallback);
    // The far mesh of that name, or null; an unreadable one is logged as
    // "[Duskvane.Pieces] <name>: unreadable LOD1 (<error>); keeping LOD0".
    static std::unique_ptr<Platform::Mesh> TryLoad(std::string_view name);

    // A standalone rig carrying the hull and turret parts of a split entry (hull and turret are
    // handed to the caller, who owns the meshes); null, with both outputs empty, when the entry
    // is not split or a part mesh is missing.
    static std::unique_ptr<TurretRig> BuildTurretRig(const Entry& entry, Platform::SceneNode* parent,
                                                     std::vector<Platform::Material*> materials, float modelScale,
                                                     std::unique_ptr<Platform::Mesh>& hull,
                                                     std::unique_ptr<Platform::Mesh>& turret);
};

} // namespace Duskvane::Presentation

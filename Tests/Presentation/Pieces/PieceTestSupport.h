/*
 * Gives piece and rigged-figure tests real files to load instead of stubs. File contents are built
 * as strings or read from the repository, written into the fixture's temporary folder, and then
 * found by the loaders through the default resource root. Shaders take a second route, straight
 * from the repository. Loaders share static state across tests, so the fixture clears it on both
 * sides of each test, and files have to be written before the code under test asks for them.
 */
#pragma once
// Small fixtures for the loaded-piece tests: a resource folder of their own (made the default
// resources for the test), Dvms meshes written from boxes, the packed albedo copied in, and every
// cache of loaded assets forgotten before and after.

#include "Platform/Animation/AnimationResources.h"
#include "Platform/Render/RenderResources.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Resources.h"
#include "Platform/Services/TempFolder.h"
#include "Presentation/Pieces/PieceSet.h"
#include "Presentation/Pieces/RiggedFigure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Duskvane::Tests
{

inline std::string RepositoryResourceRoot()
{
    return std::string(DUSKVANE_SOURCE_DIR) + "/Resources";
}

inline std::string ReadRepositoryFile(const std::string& relative)
{
    // Binary mode keeps PNG bytes unaltered. A file that cannot be opened gives an empty string
    // and no error, so a wrong path shows only when the result is used.
    std::ifstream in(RepositoryResourceRoot() + "/" + relative, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A Dvms file of one axis-aligned box (24 vertices, 12 triangles) from lo to hi.
inline std::string DvmsBox(float x0, float y0, float z0, float x1, float y1, float z1)
{
    std::vector<float> positions;
    std::vector<float> normals;
    const float c[2][3] = {{x0, y0, z0}, {x1, y1, z1}};
    for (int axis = 0; axis < 3; ++axis)
    {
        for (int s = 0; s < 2; ++s)
        {
            // The two in-plane axes follow the face axis cyclically: for axis 1 (y), u is 2 (z)
            // and v is 0 (x).
            const int u = (axis + 1) % 3;
            const int v = (axis + 2) % 3;
            for (int k = 0; k < 4; ++k)
            {
                float p[3];
                p[axis] = c[s][axis];
                // Corners run round the rim as (lo,lo), (hi,lo), (hi,hi), (lo,hi), the order the
                // two triangles per face rely on.
                p[u] = c[(k == 1 || k == 2) ? 1 : 0][u];
                p[v] = c[(k >= 2) ? 1 : 0][v];
                float n[3] = {0, 0, 0};
                // Corners are repeated per face because each face needs its own flat normal; eight
                // shared vertices could not hold them.
                n[axis] = s == 0 ? -1.0f : 1.0f;
                positions.insert(positions.end(), p, p + 3);
                normals.insert(normals.end(), n, n + 3);
            }
        }
    }
    const int32_t vertices = 24;
    std::vector<uint32_t> indices;
    for (uint32_t f = 0; f < 6; ++f)
    {
        const uint32_t b = f * 4;
        // Face 2 starts at vertex 8 and gives 8, 9, 10 and 8, 10, 11.
        indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    std::string out = "DVMS";
    const auto put = [&out](const void* data, std::size_t size) { out.append(static_cast<const char*>(data), size); };
    // The words are 1, 24 and 36 here. The arrays follow without padding, 928 bytes in total with
    // the magic.
    const int32_t header[3] = {1, vertices, static_cast<int32_t>(indices.size())};
    put(header, sizeof header);
    put(positions.data(), positions.size() * sizeof(float));
    put(normals.data(), normals.size() * sizeof(float));
    const std::vector<float> uvs(static_cast<std::size_t>(vertices) * 2, 0.25f);
    put(uvs.data(), uvs.size() * sizeof(float));
    put(indices.data(), indices.size() * sizeof(uint32_t));
    return out;
}

// A small rigged Wright figure: its model, clips, textures and manifest.
namespace RiggedWright
{

// Parents, bones and the skin's node are indices into the node list, so reordering nodes breaks
// the skin. Hip's scale of 0.5 matters to the bounds check in the figure tests.
inline constexpr const char* Model = R"({
  "format": "duskvane-model/1", "animator": false,
  "nodes": [
    {"name": "Wright", "parent": -1},
    {"name": "Hip", "parent": 0, "position": [0, 0.01, 0], "scale": [0.5, 0.5, 0.5]},
    {"name": "Hand", "parent": 1, "position": [0.004, 0.01, 0]},
    {"name": "Body", "parent": 0}
  ],
  "skins": [{"node": 3, "bones": [1, 2], "rootBone": 1,
             "mesh": {"positions": [0,0,0, 0.01,0,0, 0,0.02,0], "indices": [0, 2, 1]}}]
})";

// The preview clip comes first and lasts 1 s, so a loader that took the first entry would play the
// wrong length.
inline std::string Clips(const std::string& name, float length)
{
    return R"({"format": "duskvane-clips/1", "clips": [
      {"name": "__preview__)" + name + R"(", "length": 1},
      {"name": ")" + name + R"(", "length": )" + std::to_string(length) +
           R"(, "tracks": [{"bone": "Hip", "times": [0], "rotations": [[0, 0, 0, 1]]}]}]})";
}

// The clips argument is pasted in as raw JSON, so it must be a complete array such as "[]"; hand
// is placed inside quotes.
inline std::string Manifest(const std::string& clips, const std::string& hand = "Hand")
{
    return R"({"format": "duskvane-rigged/1", "id": "wright", "model": "wright_model", "forward": "+X",
      "heightMm": 40, "handBone": ")" + hand + R"(", "socketTip": [0.006, 0.02, 0],
      "textures": {"teal": "Rigged/wright_teal", "rust": "Rigged/wright_rust"},
      "clips": )" + clips + "}";
}

// WriteTo creates no file for the fall clip, which is how a spawn meets a missing clip.
inline constexpr const char* FullClips = R"([
  {"name": "idle", "resource": "Rigged/wright_idle", "loop": true},
  {"name": "walk", "resource": "Rigged/wright_walk", "loop": true, "travelMmPerSecond": 40},
  {"name": "work", "resource": "Rigged/wright_work", "loop": false},
  {"name": "fall", "resource": "Rigged/wright_fall"}
])";

inline void WriteTo(const TempFolder& folder)
{
    folder.Write("Rigged/wright_model.json", Model);
    folder.Write("Rigged/wright_idle.json", Clips("idle", 1.0f));
    folder.Write("Rigged/wright_walk.json", Clips("walk", 0.8f));
    folder.Write("Rigged/wright_work.json", Clips("work", 0.5f));
    folder.Write("Rigged/wright_teal.png", ReadRepositoryFile("Pieces/skimmer_albedo.png"));
    folder.Write("Rigged/wright_rust.png", ReadRepositoryFile("Pieces/skimmer_albedo_rust.png"));
    folder.Write("Rigged/wright.json", Manifest(FullClips));
}

} // namespace RiggedWright

class PieceResourcesTest : public ::testing::Test
{
public:
    static void ResetCaches()
    {
        Platform::RenderResources::UnloadAll();
        Platform::AnimationResources::UnloadAll();
        Platform::ShaderLibrary::Reset();
        Platform::Application::Reset();
        Platform::Time::Reset();
        Presentation::PieceSet::ForgetManifest();
        Presentation::RiggedFigure::ResetSharedMaterials();
    }

protected:
    void SetUp() override
    {
        // Clearing comes before the new roots are set, so nothing loaded through an earlier root
        // is served to this test.
        ResetCaches();
        Platform::Resources::SetDefaultRoot(folder.Path());
        Platform::ShaderLibrary::SetSource(std::make_shared<Platform::Resources>(RepositoryResourceRoot()));
    }
    void TearDown() override
    {
        ResetCaches();
        Platform::Resources::SetDefaultRoot(Platform::Resources::DefaultRoot());
    }

    void Write(const std::string& relative, const std::string& bytes) const { folder.Write(relative, bytes); }
    void WriteAlbedo(const std::string& name) const
    {
        Write("Pieces/" + name + ".png", ReadRepositoryFile("Pieces/skimmer_albedo.png"));
    }

    // Each test gets a new fixture object, and the folder outlives TearDown, so the root stays
    // valid until the caches are cleared.
    TempFolder folder;
};

} // namespace Duskvane::Tests

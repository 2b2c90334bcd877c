#pragma once
// The files of a small rigged builder figure "wright" for tests: a skinned model of two bones
// with a hand, one-track clips idle, walk (40 mm/s of travel), work (not looping) and a manifest
// naming a missing fall clip, and the packed albedo as its two team textures.

#include "Presentation/Pieces/PieceTestSupport.h"

#include <string>

namespace Duskvane::Tests::RiggedWright
{

constexpr const char* Model = R"({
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

inline std::string Clips(const std::string& name, float length)
{
    return R"({"format": "duskvane-clips/1", "clips": [
      {"name": "__preview__)" + name + R"(", "length": 1},
      {"name": ")" + name + R"(", "length": )" + std::to_string(length) +
           R"(, "tracks": [{"bone": "Hip", "times": [0], "rotations": [[0, 0, 0, 1]]}]}]})";
}

inline std::string Manifest(const std::string& clips, const std::string& hand = "Hand")
{
    return R"({"format": "duskvane-rigged/1", "id": "wright", "model": "wright_model", "forward": "+X",
      "heightMm": 40, "handBone": ")" + hand + R"(", "socketTip": [0.006, 0.02, 0],
      "textures": {"teal": "Rigged/wright_teal", "rust": "Rigged/wright_rust"},
      "clips": )" + clips + "}";
}

constexpr const char* FullClips = R"([
  {"name": "idle", "resource": "Rigged/wright_idle", "loop": true},
  {"name": "walk", "resource": "Rigged/wright_walk", "loop": true, "travelMmPerSecond": 40},
  {"name": "work", "resource": "Rigged/wright_work", "loop": false},
  {"name": "fall", "resource": "Rigged/wright_fall"}
])";

// Writes the model, the clips, the textures and the manifest into the folder.
inline void WriteAll(const TempFolder& folder)
{
    folder.Write("Rigged/wright_model.json", Model);
    folder.Write("Rigged/wright_idle.json", Clips("idle", 1.0f));
    folder.Write("Rigged/wright_walk.json", Clips("walk", 0.8f));
    folder.Write("Rigged/wright_work.json", Clips("work", 0.5f));
    folder.Write("Rigged/wright_teal.png", ReadRepositoryFile("Pieces/skimmer_albedo.png"));
    folder.Write("Rigged/wright_rust.png", ReadRepositoryFile("Pieces/skimmer_albedo_rust.png"));
    folder.Write("Rigged/wright.json", Manifest(FullClips));
}

} // namespace Duskvane::Tests::RiggedWright

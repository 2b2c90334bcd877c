#pragma once
// The engine-side loads of the rigged figures' packed assets: model templates ("<path>.json" in
// the ModelTemplate format) and clip files, each holding every animation clip stored at that
// path:
//   { "format": "duskvane-clips/1",
//     "clips": [ { "name": "walk", "length": 1.0,
//                  "tracks": [ { "bone": "Hip", "times": [0, 0.5, 1],
//                                "rotations": [[x, y, z, w], ...], "positions": [[x, y, z], ...] } ] } ] }
// Loaded objects belong to this cache and live until UnloadAll(); a second load of the same
// path answers the same objects. A path that is missing answers nothing silently; one that is
// unreadable is logged once as a warning "[Render] model '<path>' is unreadable: ..." (or
// "[Render] clips '<path>' are unreadable: ...") and then answers nothing. Main thread only.

#include "Platform/Animation/AnimationClip.h"
#include "Platform/Animation/ModelTemplate.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane::Platform
{

class Resources;

class AnimationResources
{
public:
    static constexpr std::string_view ClipsFormat = "duskvane-clips/1";
    // The largest model and clip files read; a larger one is unreadable. Far above any packed one.
    static constexpr std::size_t MaxModelFileBytes = 16u * 1024u * 1024u;
    static constexpr std::size_t MaxClipsFileBytes = 16u * 1024u * 1024u;

    // The template, or null (Resources::Default() unless given).
    static const ModelTemplate* LoadModel(std::string_view path);
    static const ModelTemplate* LoadModel(const Resources& resources, std::string_view path);
    // Every clip stored at the path, in file order; empty when there are none.
    static std::span<const AnimationClip* const> LoadClips(std::string_view path);
    static std::span<const AnimationClip* const> LoadClips(const Resources& resources, std::string_view path);

    // Reads a clip file; false with the reason in `error` (clips may then be partly filled).
    static bool ParseClips(std::string_view json, std::vector<std::unique_ptr<AnimationClip>>& clips,
                           std::string& error);

    // Destroys everything loaded (tests).
    static void UnloadAll();
};

} // namespace Duskvane::Platform

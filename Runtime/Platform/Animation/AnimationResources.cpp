/*
 * Loads models and animation clips from resource files once and hands out pointers into a
 * process-wide cache that keeps ownership. Clip text is parsed into plain records, each track is
 * checked, and only then are the values turned into bone tracks. Failed loads are cached too, so
 * they are neither retried nor logged again until UnloadAll. That call also ends the life of the
 * objects handed out before.
 */
#include "Platform/Animation/AnimationResources.h"

#include "Platform/Animation/AnimationJson.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"

#include <map>
#include <utility>

namespace Duskvane::Platform
{

namespace
{

struct TrackRecord
{
    std::string bone;
    std::vector<float> times;
    std::vector<std::vector<float>> rotations;
    std::vector<std::vector<float>> positions;
};

// The strings are the keys of the JSON file, so renaming one changes the file format; the
// overloads for the outer records nest this one.
template <class Fields>
void JsonFields(Fields& fields, TrackRecord& record)
{
    fields("bone", record.bone);
    fields("times", record.times);
    fields("rotations", record.rotations);
    fields("positions", record.positions);
}

struct ClipRecord
{
    std::string name;
    float length = 0.0f;
    std::vector<TrackRecord> tracks;
};

template <class Fields>
void JsonFields(Fields& fields, ClipRecord& record)
{
    fields("name", record.name);
    fields("length", record.length);
    fields("tracks", record.tracks);
}

struct ClipFileRecord
{
    std::string format;
    std::vector<ClipRecord> clips;
};

template <class Fields>
void JsonFields(Fields& fields, ClipFileRecord& record)
{
    fields("format", record.format);
    fields("clips", record.clips);
}

// Loaded objects by resource root and path; an empty entry remembers a failed or missing load.
struct Cache
{
    std::map<std::string, std::unique_ptr<ModelTemplate>, std::less<>> models;
    struct ClipSet
    {
        // The clips are owned here, and the list below holds bare pointers to the same clips so
        // that callers can get a span without owning anything.
        std::vector<std::unique_ptr<AnimationClip>> owned;
        std::vector<const AnimationClip*> view;
    };
    std::map<std::string, ClipSet, std::less<>> clips;
};

Cache& TheCache()
{
    // Built on first use and kept until the program ends.
    static Cache cache;
    return cache;
}

std::string CacheKey(const Resources& resources, std::string_view path)
{
    // The line break keeps root and path apart: without it, root "ab" with path "c" and root "a"
    // with path "bc" would share an entry.
    return resources.Root().string() + '\n' + std::string(path);
}

bool CheckTrack(const TrackRecord& track, std::string& error)
{
    for (std::size_t k = 0; k < track.times.size(); ++k)
    {
        // Equal neighbours pass, so 0, 0.5, 0.5 is accepted and 0, 0.5, 0.4 is not. The negated
        // test also refuses a NaN next to another key. The key search in AnimationClip relies on
        // this order.
        if (k > 0 && !(track.times[k] >= track.times[k - 1]))
        {
            error = "track '" + track.bone + "' has key times that go back";
            return false;
        }
    }
    const auto fits = [&](const std::vector<std::vector<float>>& keys, std::size_t width) {
        // An empty list is allowed and means that the track leaves the channel alone; otherwise
        // there must be one value per key time.
        if (!keys.empty() && keys.size() != track.times.size())
        {
            return false;
        }
        for (const auto& key : keys)
        {
            if (key.size() != width)
            {
                return false;
            }
        }
        return true;
    };
    // The widths must be settled here, because QuaternionOf and TripleAt index their lists without
    // a check.
    if (!fits(track.rotations, 4) || !fits(track.positions, 3))
    {
        error = "track '" + track.bone + "' needs one rotation [x, y, z, w] and one position [x, y, z] per key time";
        return false;
    }
    return true;
}

} // namespace

// Appends to the caller's list. When a later clip fails, the clips before it have already been
// added, so a caller that wants all or nothing must clear the list, as LoadClips does.
bool AnimationResources::ParseClips(std::string_view json, std::vector<std::unique_ptr<AnimationClip>>& clips,
                                    std::string& error)
{
    ClipFileRecord record;
    if (!AnimationJson::TryParseTagged(json, ClipsFormat, record, error))
    {
        return false;
    }
    for (const ClipRecord& clip : record.clips)
    {
        std::vector<BoneTrack> tracks;
        tracks.reserve(clip.tracks.size());
        for (const TrackRecord& track : clip.tracks)
        {
            if (!CheckTrack(track, error))
            {
                // Puts the clip's name in front of the track's message, so the log shows both.
                error = "clip '" + clip.name + "': " + error;
                return false;
            }
            BoneTrack bone;
            bone.Bone = track.bone;
            bone.Times = track.times;
            for (const auto& r : track.rotations)
            {
                bone.Rotations.push_back(AnimationJson::QuaternionOf(r).Normalized());
            }
            for (const auto& p : track.positions)
            {
                bone.Positions.push_back(AnimationJson::TripleAt(p, 0));
            }
            tracks.push_back(std::move(bone));
        }
        clips.push_back(std::make_unique<AnimationClip>(clip.name, clip.length, std::move(tracks)));
    }
    error.clear();
    return true;
}

const ModelTemplate* AnimationResources::LoadModel(std::string_view path)
{
    const std::shared_ptr<const Resources> resources = Resources::Default();
    // Without default resources the result is null and nothing is cached, so a later call can
    // still succeed.
    return resources ? LoadModel(*resources, path) : nullptr;
}

const ModelTemplate* AnimationResources::LoadModel(const Resources& resources, std::string_view path)
{
    Cache& cache = TheCache();
    const std::string key = CacheKey(resources, path);
    if (const auto found = cache.models.find(key); found != cache.models.end())
    {
        // May be null: that is the remembered failure.
        return found->second.get();
    }
    std::unique_ptr<ModelTemplate> model;
    std::string error;
    if (auto text = resources.LoadText(path, MaxModelFileBytes, error); text != nullptr)
    {
        model = ModelTemplate::Parse(text->Text(), std::string(path), error);
    }
    // A load that fails without an error text is cached silently.
    if (model == nullptr && !error.empty())
    {
        Log::Warning("[Render] model '" + std::string(path) + "' is unreadable: " + error);
    }
    // Taken before the move below empties the local pointer. The model itself stays where it is on
    // the heap, so the address remains valid until UnloadAll.
    const ModelTemplate* result = model.get();
    cache.models.emplace(key, std::move(model));
    return result;
}

std::span<const AnimationClip* const> AnimationResources::LoadClips(std::string_view path)
{
    const std::shared_ptr<const Resources> resources = Resources::Default();
    return resources ? LoadClips(*resources, path) : std::span<const AnimationClip* const>();
}

std::span<const AnimationClip* const> AnimationResources::LoadClips(const Resources& resources,
                                                                    std::string_view path)
{
    Cache& cache = TheCache();
    const std::string key = CacheKey(resources, path);
    auto found = cache.clips.find(key);
    if (found == cache.clips.end())
    {
        Cache::ClipSet set;
        std::string error;
        const auto text = resources.LoadText(path, MaxClipsFileBytes, error);
        if (text != nullptr && !ParseClips(text->Text(), set.owned, error))
        {
            // Discards the clips read before the faulty one, so a file counts either whole or not
            // at all.
            set.owned.clear();
        }
        if (!error.empty())
        {
            Log::Warning("[Render] clips '" + std::string(path) + "' are unreadable: " + error);
        }
        // Filled once the owned list is final. Moving the set into the map moves the lists but not
        // the clips, so these pointers hold.
        for (const auto& clip : set.owned)
        {
            set.view.push_back(clip.get());
        }
        found = cache.clips.emplace(key, std::move(set)).first;
    }
    // The span points into the map entry, which stays in place while other entries are added.
    return found->second.view;
}

// Frees the cached models and clips, so pointers and spans from earlier loads must no longer be in
// use; a clip player, for one, keeps a bare pointer to its clip.
void AnimationResources::UnloadAll()
{
    Cache& cache = TheCache();
    cache.models.clear();
    cache.clips.clear();
}

} // namespace Duskvane::Platform

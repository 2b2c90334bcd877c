#pragma once
// Doubles for the audio tests: battle views that hold just the entities and last-tick events a
// test gives them (one offering the larger rule set's view with a chosen rule set), and made
// clips of a given length.

#include "../Interaction/FakeSimulationView.h"

#include "Contracts/EntityView.h"
#include "Contracts/ISimulationViewV3.h"
#include "Contracts/ProductionItemView.h"
#include "Contracts/Ruleset.h"
#include "Contracts/SideCapsView.h"
#include "Platform/Audio/AudioClip.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Duskvane::Audio::Testing
{

// A square wave of `seconds` at 8 kHz, loud enough to be heard.
inline std::shared_ptr<const Platform::AudioClip> MakeClip(const std::string& name, double seconds)
{
    const auto frames = static_cast<std::size_t>(std::lround(seconds * 8000.0));
    std::vector<int16_t> samples(frames);
    for (std::size_t i = 0; i < frames; ++i)
    {
        samples[i] = static_cast<int16_t>((i / 10) % 2 == 0 ? 6000 : -6000);
    }
    return std::make_shared<const Platform::AudioClip>(name, 1, 8000, std::move(samples));
}

inline EntityView Entity(int32_t id, Side side, EntityType type)
{
    EntityView view;
    view.Id = id;
    view.Side = side;
    view.Type = type;
    return view;
}

inline SimEvent Event(SimEventType type, int32_t tick = 5)
{
    SimEvent event;
    event.Type = type;
    event.Tick = tick;
    return event;
}

// The read side of a battle: entities and the last tick's events, nothing else.
using PlainBattleView = Interaction::Testing::FakeSimulationView;

// The larger rule set's view, running the given rule set.
class RulesBattleView final : public PlainBattleView, public virtual ISimulationViewV3
{
public:
    explicit RulesBattleView(const Ruleset& rules) : _rules(rules) {}

    using PlainBattleView::CheckPlacement;
    std::string RulesetId() const override { return std::string(_rules.Id()); }
    const Ruleset& Rules() const override { return _rules; }
    int32_t MapWidthMm() const override { return 0; }
    int32_t MapDepthMm() const override { return 0; }
    BuildMode BuildModeOf(Side side) const override
    {
        return side == Side::Player ? _rules.PlayerBuildMode() : _rules.OpponentBuildMode();
    }
    bool IsBuilderBusy(int32_t) const override { return false; }
    int32_t FindIdleBuilder(Side, EntityType, LogicalPoint) const override { return 0; }
    RejectReason CheckPlacement(Side, EntityType, GridCell, int32_t) const override
    {
        return RejectReason::None;
    }
    int32_t GetProducerQueueLength(int32_t) const override { return 0; }
    bool TryGetProducerQueueItem(int32_t, int32_t, ProductionItemView& item) const override
    {
        item = ProductionItemView();
        return false;
    }
    bool TryGetRallyPoint(int32_t, LogicalPoint& point) const override
    {
        point = LogicalPoint();
        return false;
    }
    int32_t FindLeastBusyProducer(Side, EntityType) const override { return 0; }
    SideCapsView GetSideCaps(Side) const override { return SideCapsView(); }
    int32_t GetIncomeMilliPerTick(Side) const override { return 0; }

private:
    const Ruleset& _rules;
};

} // namespace Duskvane::Audio::Testing

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace Duskvane::Audio::Testing
{

// Writes a clip as a 16-bit mono WAV file (making its folder).
inline void WriteWav(const std::filesystem::path& file, const Platform::AudioClip& clip)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    const auto put32 = [&out](uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
        {
            out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
    };
    const auto put16 = [&out](uint32_t v)
    {
        out.put(static_cast<char>(v & 0xFF));
        out.put(static_cast<char>((v >> 8) & 0xFF));
    };
    const auto bytes = static_cast<uint32_t>(clip.Samples().size() * 2);
    out.write("RIFF", 4);
    put32(36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(static_cast<uint32_t>(clip.Channels()));
    put32(static_cast<uint32_t>(clip.Frequency()));
    put32(static_cast<uint32_t>(clip.Frequency() * clip.Channels() * 2));
    put16(static_cast<uint32_t>(clip.Channels() * 2));
    put16(16);
    out.write("data", 4);
    put32(bytes);
    for (const int16_t s : clip.Samples())
    {
        put16(static_cast<uint16_t>(s));
    }
}

// A resource root of its own under the system's temporary folder, removed afterwards.
class TempResources
{
public:
    explicit TempResources(const std::string& name)
        : _root(std::filesystem::temp_directory_path() /
                ("duskvane-audio-" + name + "-" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(_root);
        std::filesystem::create_directories(_root);
    }
    ~TempResources() { std::filesystem::remove_all(_root); }
    TempResources(const TempResources&) = delete;
    TempResources& operator=(const TempResources&) = delete;

    const std::filesystem::path& Root() const noexcept { return _root; }
    void Add(const std::string& folder, const Platform::AudioClip& clip) const
    {
        WriteWav(_root / folder / (clip.Name() + ".wav"), clip);
    }

private:
    std::filesystem::path _root;
};

} // namespace Duskvane::Audio::Testing

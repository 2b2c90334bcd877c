#pragma once
// The two looping ambience beds: the sea, a soft mostly positional sound from the board, and a
// wide bed for DIVE heard without position. A 1.2 s master fade follows the table (in when a
// placement is applied, out when the table is given up); the view decides how the beds share
// that level. A bed that reaches silence is stopped, and started again when it becomes audible.

#include "Platform/Scene/Component.h"

#include <memory>
#include <string_view>

namespace Duskvane::Platform
{
class AudioSource;
class Resources;
} // namespace Duskvane::Platform

namespace Duskvane::Audio
{

class AmbiencePlayer final : public Platform::Component
{
public:
    static constexpr float Volume = 0.45f;
    static constexpr float DiveVolume = 0.55f;
    static constexpr float FadeSeconds = 1.2f;
    static constexpr std::string_view SeaResource = "Ambience/sea_loop";
    static constexpr std::string_view DiveResource = "Ambience/dive_loop";
    // The sea's source: mostly positional, linear fall-off over the table's reach.
    static constexpr float SeaSpatialBlend = 0.55f;
    static constexpr float SeaMinDistance = 0.6f;
    static constexpr float SeaMaxDistance = 6.0f;
    // On the engine's scale, where lower numbers are more important: below every cue.
    static constexpr int32_t BedPriority = 200;

    // Where the loops are looked up; the program's resources when null (set before Initialize).
    std::shared_ptr<const Platform::Resources> resources;

    // Loads the loops and makes a source for each one found; with neither, the component turns
    // itself off. Each missing loop is warned about once.
    void Initialize();
    // Fade target 1 (on) or 0 (off); the volumes follow at once.
    void SetActive(bool active);
    // The beds' shares for a view amount (SCREEN 0, HOLO 1, DIVE 2), heard from the next frame.
    void SetView(double lambda) noexcept;

    float SeaMix() const noexcept { return _seaMix; }
    float WideMix() const noexcept { return _wideMix; }
    float Fade() const noexcept { return _fade; }
    float FadeTarget() const noexcept { return _fadeTarget; }
    // The beds' sources; null for a loop that is missing.
    Platform::AudioSource* SeaSource() const noexcept { return _source; }
    Platform::AudioSource* WideSource() const noexcept { return _wide; }

protected:
    void Update() override;

private:
    void Apply();
    static void Drive(Platform::AudioSource* source, float volume);

    Platform::AudioSource* _source = nullptr;
    Platform::AudioSource* _wide = nullptr;
    float _fade = 0.0f;
    float _fadeTarget = 0.0f;
    float _seaMix = 1.0f;
    float _wideMix = 0.0f;
};

} // namespace Duskvane::Audio

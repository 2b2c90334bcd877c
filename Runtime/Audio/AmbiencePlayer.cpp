/*
 * Fades and mixes two looping beds by writing the volumes of their audio sources. Initialize
 * creates the sources; after that SetActive moves the fade target, SetView sets the two shares,
 * and Update steps the fade towards its target. SetActive and Update both end in Apply, which
 * multiplies fade, bed volume and share, and Drive turns each product into a volume, a start or a
 * stop.
 */
#include "Audio/AmbiencePlayer.h"

#include "Audio/AmbienceMix.h"
#include "Platform/Audio/AudioClip.h"
#include "Platform/Audio/AudioResources.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"

#include <cmath>

namespace Duskvane::Audio
{

void AmbiencePlayer::Initialize()
{
    const auto load = [this](std::string_view path)
    {
        return resources != nullptr ? Platform::AudioResources::LoadClip(*resources, path)
                                    : Platform::AudioResources::LoadClip(path);
    };
    if (std::shared_ptr<const Platform::AudioClip> sea = load(SeaResource))
    {
        _source = Node().AddComponent<Platform::AudioSource>();
        _source->SetClip(std::move(sea));
        _source->SetLoop(true);
        // Silent and not started here: Drive calls Play once the fade lifts the volume above zero.
        _source->SetVolume(0.0f);
        _source->SetSpatialBlend(SeaSpatialBlend);
        _source->SetRolloff(Platform::AudioRolloff::Linear);
        _source->SetMinDistance(SeaMinDistance);
        _source->SetMaxDistance(SeaMaxDistance);
        _source->SetDopplerLevel(0.0f);
        _source->SetPriority(BedPriority);
    }
    else
    {
        Platform::Log::Warning("[Ambience] sea_loop missing");
    }
    if (std::shared_ptr<const Platform::AudioClip> dive = load(DiveResource))
    {
        _wide = Node().AddComponent<Platform::AudioSource>();
        _wide->SetClip(std::move(dive));
        _wide->SetLoop(true);
        _wide->SetVolume(0.0f);
        _wide->SetSpatialBlend(0.0f);
        _wide->SetDopplerLevel(0.0f);
        _wide->SetPriority(BedPriority);
    }
    else
    {
        Platform::Log::Warning("[Ambience] dive_loop missing (DIVE keeps the sea bed silent instead)");
    }
    if (_source == nullptr && _wide == nullptr)
    {
        SetEnabled(false);
    }
}

void AmbiencePlayer::SetActive(bool active)
{
    _fadeTarget = active ? 1.0f : 0.0f;
    // _fade itself is unchanged here, so this writes the current level and Update does the moving.
    Apply();
}

void AmbiencePlayer::SetView(double lambda) noexcept
{
    AmbienceMix::ForView(lambda, _seaMix, _wideMix);
}

void AmbiencePlayer::Update()
{
    const float step = Platform::Time::UnscaledDeltaTime() / FadeSeconds;
    // A frame of 0.012 s gives a step of 0.01. Within one step the fade snaps to its target, so it
    // lands on exactly 0 and Drive can stop the source.
    if (std::fabs(_fadeTarget - _fade) <= step)
    {
        _fade = _fadeTarget;
    }
    else
    {
        _fade += _fadeTarget > _fade ? step : -step;
    }
    Apply();
}

void AmbiencePlayer::Apply()
{
    Drive(_source, _fade * Volume * _seaMix);
    Drive(_wide, _fade * DiveVolume * _wideMix);
}

void AmbiencePlayer::Drive(Platform::AudioSource* source, float volume)
{
    if (source == nullptr)
    {
        return;
    }
    source->SetVolume(volume);
    // The IsPlaying tests limit Play and Stop to changes of state; the negated comparison below
    // also stops the source on NaN.
    if (volume > 0.0f && !source->IsPlaying())
    {
        source->Play();
    }
    else if (!(volume > 0.0f) && source->IsPlaying())
    {
        source->Stop();
    }
}

} // namespace Duskvane::Audio

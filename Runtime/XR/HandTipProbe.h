#pragma once
// A development probe that logs what a hand source delivers, twice a second by default: the
// provider, whether it is available and synthetic, and per hand the fingertip, its radius and
// the palm. It exists only in debug builds (and in an editor); elsewhere it turns itself off.

#include "Interaction/Contact/HandPoseSample.h"
#include "Interaction/Contact/IHandPoseSource.h"
#include "Platform/Scene/Component.h"
#include "Platform/Scene/SceneRef.h"

#include <cstdint>
#include <string>

namespace Duskvane::XR
{

class HandTipProbe : public Platform::Component
{
public:
    // --- Settings ---------------------------------------------------------------------------
    // The component to probe (null, or one that is no hand source: the hand source on the same
    // node).
    Platform::SceneRef<Platform::Component> handSource;
    float intervalSeconds = 0.5f;

    HandTipProbe() = default;

    void SetSource(Platform::Component* component);
    // The text of one hand's sample.
    static std::string Describe(const Interaction::HandPoseSample& sample);

    // Frames seen, and frames with each hand tracked.
    int32_t Frames() const noexcept { return _frames; }
    int32_t LeftTrackedFrames() const noexcept { return _leftFrames; }
    int32_t RightTrackedFrames() const noexcept { return _rightFrames; }

    // --- Engine hooks -----------------------------------------------------------------------
    void Awake() override;
    void Update() override;

private:
    void Resolve();

    Interaction::IHandPoseSource* _source = nullptr;
    Platform::SceneRef<Platform::Component> _sourceComponent; // keeps _source's liveness
    double _nextLineAt = 0.0;
    int32_t _frames = 0;
    int32_t _leftFrames = 0;
    int32_t _rightFrames = 0;
};

} // namespace Duskvane::XR

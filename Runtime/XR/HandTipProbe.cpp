/*
 * Samples a hand source once per frame, counts tracked frames and writes one log line per
 * interval. Resolve pairs the source interface with a reference to the component behind it, and
 * Update tests that reference before it calls the interface.
 */
#include "XR/HandTipProbe.h"

#include "Contracts/Text.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "XR/SampleText.h"

namespace Duskvane::XR
{

using Interaction::HandPoseSample;

namespace
{

const char* Bool(bool value)
{
    return value ? "True" : "False";
}

} // namespace

void HandTipProbe::SetSource(Platform::Component* component)
{
    handSource = component;
    Resolve();
}

void HandTipProbe::Awake()
{
    if (!Platform::Application::IsDebugBuild() && !Platform::Application::IsEditor())
    {
        SetEnabled(false);
        return;
    }
    Resolve();
}

void HandTipProbe::Resolve()
{
    Platform::Component* component = handSource.Get();
    // The cast gives null for an empty reference and for a component that is no hand source, so
    // both fall back to the node's own source.
    _source = dynamic_cast<Interaction::IHandPoseSource*>(component);
    if (_source == nullptr)
    {
        _source = Node().GetComponent<Interaction::IHandPoseSource>();
        component = dynamic_cast<Platform::Component*>(_source);
    }
    // Null when neither lookup found a source, which makes Update return before it uses _source.
    _sourceComponent = component;
}

void HandTipProbe::Update()
{
    if (_sourceComponent.Get() == nullptr)
    {
        return;
    }
    const HandPoseSample left = _source->Left();
    const HandPoseSample right = _source->Right();
    ++_frames;
    _leftFrames += left.Tracked ? 1 : 0;
    _rightFrames += right.Tracked ? 1 : 0;
    const double now = Platform::Time::UnscaledTimeAsDouble();
    if (now < _nextLineAt)
    {
        return;
    }
    // Counted from now and not from the last due time, so a long stall gives one late line, not a
    // burst of them.
    _nextLineAt = now + intervalSeconds;
    std::string line = "[HandProbe] provider=" + _source->ProviderName();
    line += " available=";
    line += Bool(_source->IsAvailable());
    line += " synthetic=";
    line += Bool(_source->IsSynthetic());
    line += " frames=" + std::to_string(_frames);
    line += " | L " + Describe(left) + " trackedFrames=" + std::to_string(_leftFrames);
    line += " | R " + Describe(right) + " trackedFrames=" + std::to_string(_rightFrames);
    Platform::Log::Info(line);
}

std::string HandTipProbe::Describe(const HandPoseSample& sample)
{
    if (!sample.Tracked)
    {
        return "untracked";
    }
    std::string text = "tip=" + Triple(sample.IndexTip, 3);
    text += " r=";
    // Radii are in metres: 0.007 prints as 7.0mm.
    text += sample.HasRadius ? Fixed(sample.IndexTipRadius * 1000.0f, 1) + "mm" : std::string("n/a");
    text += " hiFi=";
    text += Bool(sample.HighFidelity);
    if (!sample.HasPalmPose)
    {
        return text + " palm=n/a";
    }
    text += " palm=" + Triple(sample.Palm, 3);
    text += " back=" + Triple(sample.BackNormal, 2);
    text += " pinch=" + Fixed(sample.PinchDistance * 1000.0f, 1) + "mm";
    return text;
}

} // namespace Duskvane::XR

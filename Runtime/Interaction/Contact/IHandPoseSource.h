#pragma once
// The one interface through which the game reads the player's hands: one sample per hand,
// refreshed once per frame by the source.

#include "Interaction/Contact/HandPoseSample.h"

#include <string>

namespace Duskvane::Interaction
{

class IHandPoseSource
{
public:
    virtual ~IHandPoseSource() = default;

    virtual std::string ProviderName() const = 0;
    virtual bool IsSynthetic() const = 0;
    virtual bool IsAvailable() const = 0;
    virtual HandPoseSample Left() const = 0;
    virtual HandPoseSample Right() const = 0;
};

} // namespace Duskvane::Interaction

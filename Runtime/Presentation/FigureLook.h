#pragma once
// A rigged figure of one type and side: its id, whether the rust texture set (the opponent's
// colours) is used, one material each for the normal look, the hit flash and the wreck, its lift
// above the visual's origin, its model scale, and the token shown in its place when the figure
// cannot be spawned.

#include "Presentation/MiniatureLook.h"

#include <string>

namespace Duskvane::Presentation
{

struct FigureLook
{
    std::string Id;
    bool Rust = false;
    Platform::Material* Normal = nullptr;
    Platform::Material* Flash = nullptr;
    Platform::Material* Burnt = nullptr;
    float LiftMeters = 0.0f;
    float ModelScale = 1.0f;
    MiniatureLook Token;
    // Set by the visual that failed to create the figure.
    bool SpawnFailed = false;

    FigureLook() = default;
    FigureLook(std::string id, bool rust, Platform::Material* normal, Platform::Material* flash,
               Platform::Material* burnt, float liftMeters, float modelScale, MiniatureLook token)
        : Id(std::move(id)), Rust(rust), Normal(normal), Flash(flash), Burnt(burnt), LiftMeters(liftMeters),
          ModelScale(modelScale), Token(std::move(token))
    {
    }
};

} // namespace Duskvane::Presentation

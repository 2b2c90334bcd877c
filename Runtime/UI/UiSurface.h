#pragma once
// The four-byte surface code every vertex of the table UI's solid pieces carries for the lit UI
// shader: r the ambient occlusion, g below 128 the accent zone, b below 128 the brass zone, a the
// weight of the glow from within (255 on key shells). Generated shapes and authored mesh pieces
// use the same code.

#include "Platform/Math/Color.h"

#include <cstdint>

namespace Duskvane::UI
{

class UiSurface
{
public:
    UiSurface() = delete;

    // --- Codes ----------------------------------------------------------------------------------
    static Platform::Color32 Ceramic(float ao) noexcept { return {Byte(ao), 255, 255, 0}; }
    static Platform::Color32 Brass(float ao) noexcept { return {Byte(ao), 255, 0, 0}; }
    static Platform::Color32 Accent(float ao) noexcept { return {Byte(ao), 0, 255, 0}; }
    static Platform::Color32 Shell(float ao) noexcept { return {Byte(ao), 255, 255, 255}; }

    // v clamped to 0..1, times 255 in single precision, rounded to nearest with ties to even
    // (0.5 gives 128, 0.3 gives 76).
    static uint8_t Byte(float v) noexcept;

    // --- Readers --------------------------------------------------------------------------------
    static float Occlusion(Platform::Color32 code) noexcept { return static_cast<float>(code.r) / 255.0f; }
    static bool IsAccent(Platform::Color32 code) noexcept { return code.g < 128; }
    static bool IsBrass(Platform::Color32 code) noexcept { return code.b < 128; }
    static bool IsEmissive(Platform::Color32 code) noexcept { return code.a >= 128; }
};

} // namespace Duskvane::UI

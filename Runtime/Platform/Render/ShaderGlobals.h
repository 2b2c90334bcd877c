#pragma once
// The values and keywords every shader can read, set once for all materials: matrices, vectors,
// colours and floats by property id, and the global keywords. They stay as last written until
// written again.

#include "Platform/Math/Color.h"
#include "Platform/Math/Matrix4x4.h"
#include "Platform/Math/Vector4.h"
#include "Platform/Render/PropertySheet.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Duskvane::Platform
{

class ShaderGlobals
{
public:
    // --- Values ----------------------------------------------------------------------------
    static void SetFloat(int32_t id, float value);
    static void SetVector(int32_t id, Vector4 value);
    static void SetColor(int32_t id, Color value);
    static void SetMatrix(int32_t id, const Matrix4x4& value);
    // The value written, else zero (a matrix: identity). Colours and vectors share storage.
    static float GetFloat(int32_t id) noexcept;
    static Vector4 GetVector(int32_t id) noexcept;
    static Color GetColor(int32_t id) noexcept;
    static Matrix4x4 GetMatrix(int32_t id) noexcept;
    static bool Has(int32_t id) noexcept;
    static const PropertySheet& Values() noexcept;

    // --- Keywords --------------------------------------------------------------------------
    static void EnableKeyword(std::string_view keyword);
    static void DisableKeyword(std::string_view keyword);
    static void SetKeyword(std::string_view keyword, bool enabled);
    static bool IsKeywordEnabled(std::string_view keyword) noexcept;
    static std::span<const std::string> EnabledKeywords() noexcept;

    // Every value and keyword cleared.
    static void Reset();
};

} // namespace Duskvane::Platform

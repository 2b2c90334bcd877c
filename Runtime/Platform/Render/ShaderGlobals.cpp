/*
 * Keeps one program-wide set of shader values and enabled keywords behind static functions. Each
 * call goes through State(), which holds a property sheet for the values and a plain list for the
 * keywords. There is no lock here, so callers on several threads would have to order their calls
 * themselves. Values() and EnabledKeywords() give out the live state, not a snapshot.
 */
#include "Platform/Render/ShaderGlobals.h"

#include <algorithm>
#include <vector>

namespace Duskvane::Platform
{
namespace
{

struct GlobalState
{
    PropertySheet values;
    std::vector<std::string> keywords;
};

GlobalState& State()
{
    // Built on the first call, so it also works when another static object's constructor uses it.
    static GlobalState state;
    return state;
}

} // namespace

void ShaderGlobals::SetFloat(int32_t id, float value)
{
    State().values.SetFloat(id, value);
}

void ShaderGlobals::SetVector(int32_t id, Vector4 value)
{
    State().values.SetVector(id, value);
}

void ShaderGlobals::SetColor(int32_t id, Color value)
{
    State().values.SetColor(id, value);
}

void ShaderGlobals::SetMatrix(int32_t id, const Matrix4x4& value)
{
    State().values.SetMatrix(id, value);
}

float ShaderGlobals::GetFloat(int32_t id) noexcept
{
    // TryGetFloat's result is not looked at; this 0 is the answer when nothing is written to it.
    float value = 0.0f;
    State().values.TryGetFloat(id, value);
    return value;
}

Vector4 ShaderGlobals::GetVector(int32_t id) noexcept
{
    Vector4 value;
    State().values.TryGetVector(id, value);
    return value;
}

Color ShaderGlobals::GetColor(int32_t id) noexcept
{
    // Reads the colour as a vector, so an unset colour gives the same four numbers as an unset
    // vector.
    const Vector4 v = GetVector(id);
    return {v.x, v.y, v.z, v.w};
}

Matrix4x4 ShaderGlobals::GetMatrix(int32_t id) noexcept
{
    // Starts from identity, not zero, so a matrix nobody set leaves points where they are.
    Matrix4x4 value = Matrix4x4::Identity();
    State().values.TryGetMatrix(id, value);
    return value;
}

bool ShaderGlobals::Has(int32_t id) noexcept
{
    return State().values.Has(id);
}

const PropertySheet& ShaderGlobals::Values() noexcept
{
    return State().values;
}

void ShaderGlobals::EnableKeyword(std::string_view keyword)
{
    std::vector<std::string>& keywords = State().keywords;
    // Keeps empty names and repeats out of the list. DisableKeyword relies on this: it erases one
    // entry, which is enough only because there is never a second.
    if (!keyword.empty() && std::find(keywords.begin(), keywords.end(), keyword) == keywords.end())
    {
        keywords.emplace_back(keyword);
    }
}

void ShaderGlobals::DisableKeyword(std::string_view keyword)
{
    std::vector<std::string>& keywords = State().keywords;
    if (const auto found = std::find(keywords.begin(), keywords.end(), keyword); found != keywords.end())
    {
        keywords.erase(found);
    }
}

void ShaderGlobals::SetKeyword(std::string_view keyword, bool enabled)
{
    if (enabled)
    {
        EnableKeyword(keyword);
    }
    else
    {
        DisableKeyword(keyword);
    }
}

bool ShaderGlobals::IsKeywordEnabled(std::string_view keyword) noexcept
{
    const std::vector<std::string>& keywords = State().keywords;
    return std::find(keywords.begin(), keywords.end(), keyword) != keywords.end();
}

std::span<const std::string> ShaderGlobals::EnabledKeywords() noexcept
{
    // The span looks straight into the list, so enabling or disabling a keyword, or Reset, can
    // make it invalid. Use it before any such call.
    return State().keywords;
}

void ShaderGlobals::Reset()
{
    State().values.Clear();
    State().keywords.clear();
}

} // namespace Duskvane::Platform

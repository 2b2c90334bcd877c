/*
 * Getters that return a value directly: each hands a default to the matching TryGet call and
 * ignores its outcome, so a property left unwritten is indistinguishable from one that holds the
 * default.
 */
#include "Platform/Render/PropertyBlock.h"

namespace Duskvane::Platform
{

float PropertyBlock::GetFloat(int32_t id) const noexcept
{
    float value = 0.0f;
    TryGetFloat(id, value);
    return value;
}

Vector4 PropertyBlock::GetVector(int32_t id) const noexcept
{
    Vector4 value;
    TryGetVector(id, value);
    return value;
}

Color PropertyBlock::GetColor(int32_t id) const noexcept
{
    // Colours come from the vector lookup, component by component, without conversion.
    const Vector4 v = GetVector(id);
    return {v.x, v.y, v.z, v.w};
}

Matrix4x4 PropertyBlock::GetMatrix(int32_t id) const noexcept
{
    Matrix4x4 value;
    TryGetMatrix(id, value);
    return value;
}

Texture2D* PropertyBlock::GetTexture(int32_t id) const noexcept
{
    Texture2D* value = nullptr;
    TryGetTexture(id, value);
    return value;
}

} // namespace Duskvane::Platform

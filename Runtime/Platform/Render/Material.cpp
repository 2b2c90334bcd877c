/*
 * Keeps a shader with the values set over it, and answers reads by falling back from the explicit
 * value to what the shader declares. Values live in a property sheet keyed by id, while keywords
 * and override tags are short vectors searched linearly. Each change to this state ends in
 * Touch(), and calls that turn out to change no keyword or tag return before it. The shader
 * pointer is checked on construction and in SetShader, which is why the other methods use it
 * without a null test.
 */
#include "Platform/Render/Material.h"

#include "Contracts/Errors.h"
#include "Platform/Render/Shader.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Render/Texture2D.h"

#include <algorithm>

namespace Duskvane::Platform
{

Material::Material(std::shared_ptr<const Platform::Shader> shader, std::string name)
    : RenderObject(std::move(name)), _shader(std::move(shader))
{
    // The test reads the member because the parameter has already been moved from and is empty by
    // now.
    if (!_shader)
    {
        throw ArgumentNullError("shader");
    }
}

// shared_from_this() needs a shader that is already owned by a shared_ptr; for any other, such as
// one on the stack, it throws std::bad_weak_ptr.
Material::Material(const Platform::Shader& shader, std::string name)
    : Material(shader.shared_from_this(), std::move(name))
{
}

Material::Material(const Material& other)
    : RenderObject(other), _shader(other._shader), _renderQueue(other._renderQueue),
      _instancing(other._instancing), _keywords(other._keywords), _tags(other._tags)
{
    _values.CopyFrom(other._values);
}

void Material::SetShader(std::shared_ptr<const Platform::Shader> shader)
{
    if (!shader)
    {
        throw ArgumentNullError("shader");
    }
    _shader = std::move(shader);
    Touch();
}

int32_t Material::RenderQueue() const noexcept
{
    // The shader is asked on each call, so a material without its own queue follows a later
    // SetShader.
    return _renderQueue == QueueFromShader ? _shader->RenderQueue() : _renderQueue;
}

void Material::SetRenderQueue(int32_t queue)
{
    // QueueFromShader is -1 and so also the lowest accepted value, which lets a caller undo an
    // explicit queue.
    if (queue < QueueFromShader || queue > MaxRenderQueue)
    {
        throw ArgumentOutOfRangeError("renderQueue", "render queue must be -1..5000");
    }
    _renderQueue = queue;
    Touch();
}

void Material::SetInstancingEnabled(bool enabled)
{
    _instancing = enabled;
    Touch();
}

bool Material::HasProperty(int32_t id) const noexcept
{
    return _shader->HasProperty(id);
}

bool Material::HasProperty(std::string_view name) const
{
    return _shader->HasProperty(name);
}

void Material::SetFloat(int32_t id, float value)
{
    _values.SetFloat(id, value);
    Touch();
}

void Material::SetColor(int32_t id, Color value)
{
    _values.SetColor(id, value);
    Touch();
}

void Material::SetVector(int32_t id, Vector4 value)
{
    _values.SetVector(id, value);
    Touch();
}

void Material::SetMatrix(int32_t id, const Matrix4x4& value)
{
    _values.SetMatrix(id, value);
    Touch();
}

void Material::SetTexture(int32_t id, Texture2D* texture)
{
    _values.SetTexture(id, texture);
    Touch();
}

void Material::SetFloatArray(int32_t id, std::span<const float> values)
{
    _values.SetFloatArray(id, values);
    Touch();
}

void Material::SetVectorArray(int32_t id, std::span<const Vector4> values)
{
    _values.SetVectorArray(id, values);
    Touch();
}

void Material::SetMatrixArray(int32_t id, std::span<const Matrix4x4> values)
{
    _values.SetMatrixArray(id, values);
    Touch();
}

float Material::GetFloat(int32_t id) const noexcept
{
    float value = 0.0f;
    if (_values.TryGetFloat(id, value))
    {
        return value;
    }
    const ShaderPropertyDescription* declared = _shader->FindProperty(id);
    // The declared type must match as well: a colour property read as a float gives 0, not its
    // first component.
    return declared != nullptr && declared->Type == ShaderPropertyType::Float ? declared->DefaultValue.x
                                                                              : 0.0f;
}

Vector4 Material::GetVector(int32_t id) const noexcept
{
    Vector4 value;
    if (_values.TryGetVector(id, value))
    {
        return value;
    }
    const ShaderPropertyDescription* declared = _shader->FindProperty(id);
    return declared != nullptr && (declared->Type == ShaderPropertyType::Color ||
                                   declared->Type == ShaderPropertyType::Vector)
               ? declared->DefaultValue
               : Vector4::Zero();
}

Color Material::GetColor(int32_t id) const noexcept
{
    const Vector4 v = GetVector(id);
    return {v.x, v.y, v.z, v.w};
}

Matrix4x4 Material::GetMatrix(int32_t id) const noexcept
{
    Matrix4x4 value = Matrix4x4::Identity();
    // The result is ignored on purpose: when no matrix is stored, the identity prepared above is
    // the answer. Declared defaults are not consulted for matrices.
    _values.TryGetMatrix(id, value);
    return value;
}

Texture2D* Material::GetTexture(int32_t id) const noexcept
{
    Texture2D* texture = nullptr;
    _values.TryGetTexture(id, texture);
    return texture;
}

void Material::CopyPropertiesFrom(const Material& other)
{
    // Copying from itself would change nothing, so it skips both the copy and Touch().
    if (&other == this)
    {
        return;
    }
    _values.CopyFrom(other._values);
    _keywords = other._keywords;
    Touch();
}

void Material::EnableKeyword(std::string_view keyword)
{
    // Refusing duplicates keeps each keyword in the list once, so the single erase in
    // DisableKeyword is enough to turn it off.
    if (keyword.empty() || IsKeywordEnabled(keyword))
    {
        return;
    }
    _keywords.emplace_back(keyword);
    Touch();
}

void Material::DisableKeyword(std::string_view keyword)
{
    const auto found = std::find(_keywords.begin(), _keywords.end(), keyword);
    if (found == _keywords.end())
    {
        return;
    }
    _keywords.erase(found);
    Touch();
}

void Material::SetKeyword(std::string_view keyword, bool enabled)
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

bool Material::IsKeywordEnabled(std::string_view keyword) const noexcept
{
    return std::find(_keywords.begin(), _keywords.end(), keyword) != _keywords.end();
}

void Material::SetTag(std::string_view tag, std::string_view value)
{
    const auto found =
        std::find_if(_tags.begin(), _tags.end(), [&](const auto& entry) { return entry.first == tag; });
    // Removing an override that does not exist is not a change, so Touch() is called only after an
    // erase.
    if (value.empty())
    {
        if (found != _tags.end())
        {
            _tags.erase(found);
            Touch();
        }
        return;
    }
    if (found != _tags.end())
    {
        found->second = std::string(value);
    }
    else
    {
        _tags.emplace_back(std::string(tag), std::string(value));
    }
    Touch();
}

std::string Material::Tag(std::string_view tag, std::string_view defaultValue) const
{
    for (const auto& [key, value] : _tags)
    {
        if (key == tag)
        {
            return value;
        }
    }
    // An empty shader tag counts as missing and gives way to defaultValue.
    const std::string_view fromShader = _shader->Tag(tag);
    return std::string(fromShader.empty() ? defaultValue : fromShader);
}

} // namespace Duskvane::Platform

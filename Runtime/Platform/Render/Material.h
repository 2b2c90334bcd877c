#pragma once
// A shader together with the values it is drawn with: a name, a render queue (the shader's
// unless set), the GPU-instancing switch, property values by id, enabled keywords and override
// tags. A material can be copied whole (a clone), or take another material's property values
// and keywords. Everything reads back as set.

#include "Platform/Math/Color.h"
#include "Platform/Math/Matrix4x4.h"
#include "Platform/Math/Vector4.h"
#include "Platform/Render/PropertySheet.h"
#include "Platform/Render/RenderObject.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Duskvane::Platform
{

class Shader;
class Texture2D;

class Material : public RenderObject
{
public:
    // Render queue value meaning "the shader's own queue".
    static constexpr int32_t QueueFromShader = -1;
    static constexpr int32_t MaxRenderQueue = 5000;

    // A null shader is an ArgumentNullError "shader".
    explicit Material(std::shared_ptr<const Platform::Shader> shader, std::string name = {});
    explicit Material(const Platform::Shader& shader, std::string name = {});
    // A clone: same shader, name, queue, instancing, values, keywords and tags; a new object.
    Material(const Material& other);
    Material& operator=(const Material&) = delete;

    // --- Shader and queue ------------------------------------------------------------------
    const Platform::Shader* Shader() const noexcept { return _shader.get(); }
    const std::shared_ptr<const Platform::Shader>& SharedShader() const noexcept { return _shader; }
    // Keeps the values, keywords, tags and any queue set explicitly.
    void SetShader(std::shared_ptr<const Platform::Shader> shader);

    // The queue set, or the shader's when none was (or QueueFromShader was set).
    int32_t RenderQueue() const noexcept;
    // -1 .. 5000; anything else is an ArgumentOutOfRangeError "renderQueue".
    void SetRenderQueue(int32_t queue);

    bool InstancingEnabled() const noexcept { return _instancing; }
    void SetInstancingEnabled(bool enabled);

    // --- Properties --------------------------------------------------------------------------
    // Whether the shader declares the property (values may be set for any id).
    bool HasProperty(int32_t id) const noexcept;
    bool HasProperty(std::string_view name) const;

    void SetFloat(int32_t id, float value);
    void SetColor(int32_t id, Color value);
    void SetVector(int32_t id, Vector4 value);
    void SetMatrix(int32_t id, const Matrix4x4& value);
    // A null texture clears the slot (reads back null).
    void SetTexture(int32_t id, Texture2D* texture);
    void SetFloatArray(int32_t id, std::span<const float> values);
    void SetVectorArray(int32_t id, std::span<const Vector4> values);
    void SetMatrixArray(int32_t id, std::span<const Matrix4x4> values);

    // The value set, else the shader's declared default, else zero (a matrix: identity).
    // Colours and vectors share storage, so either getter reads either kind.
    float GetFloat(int32_t id) const noexcept;
    Color GetColor(int32_t id) const noexcept;
    Vector4 GetVector(int32_t id) const noexcept;
    Matrix4x4 GetMatrix(int32_t id) const noexcept;
    // The texture set, or null (also for a texture destroyed since).
    Texture2D* GetTexture(int32_t id) const noexcept;
    std::span<const float> GetFloatArray(int32_t id) const noexcept { return _values.FloatArray(id); }
    std::span<const Vector4> GetVectorArray(int32_t id) const noexcept { return _values.VectorArray(id); }
    std::span<const Matrix4x4> GetMatrixArray(int32_t id) const noexcept { return _values.MatrixArray(id); }
    // The values set explicitly.
    const PropertySheet& Values() const noexcept { return _values; }

    // Takes every property value and the keyword set of the other material; shader, name,
    // queue, instancing and tags stay.
    void CopyPropertiesFrom(const Material& other);

    // --- Keywords ----------------------------------------------------------------------------
    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    void SetKeyword(std::string_view keyword, bool enabled);
    bool IsKeywordEnabled(std::string_view keyword) const noexcept;
    // In the order they were enabled.
    std::span<const std::string> EnabledKeywords() const noexcept { return _keywords; }

    // --- Tags --------------------------------------------------------------------------------
    // An empty value removes the override.
    void SetTag(std::string_view tag, std::string_view value);
    // The override, else the shader's tag, else defaultValue.
    std::string Tag(std::string_view tag, std::string_view defaultValue = {}) const;

private:
    std::shared_ptr<const Platform::Shader> _shader;
    int32_t _renderQueue = QueueFromShader;
    bool _instancing = false;
    PropertySheet _values;
    std::vector<std::string> _keywords;
    std::vector<std::pair<std::string, std::string>> _tags;
};

} // namespace Duskvane::Platform

#pragma once
// A set of shader property values by property id, the storage under materials, property
// blocks and the shader globals: floats, 4-vectors (colours are stored as vectors),
// matrices, textures and arrays of floats, vectors and matrices. Values keep the order they
// were first set in; Clear() keeps the storage, so refilling a sheet every frame allocates
// nothing once it has held its largest set.

#include "Platform/Math/Color.h"
#include "Platform/Math/Matrix4x4.h"
#include "Platform/Math/Vector4.h"
#include "Platform/Render/RenderObject.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Duskvane::Platform
{

class Texture2D;

enum class PropertyKind : uint8_t
{
    Float = 0,
    Vector = 1,
    Matrix = 2,
    Texture = 3,
    FloatArray = 4,
    VectorArray = 5,
    MatrixArray = 6,
};

std::string ToString(PropertyKind value);

class PropertySheet
{
public:
    // --- Writing (a value replaces whatever the id held, of any kind) -------------------------
    void SetFloat(int32_t id, float value);
    void SetVector(int32_t id, Vector4 value);
    void SetColor(int32_t id, Color value) { SetVector(id, {value.r, value.g, value.b, value.a}); }
    void SetMatrix(int32_t id, const Matrix4x4& value);
    // A null texture is stored as "no texture" (the id stays set).
    void SetTexture(int32_t id, Texture2D* value);
    void SetFloatArray(int32_t id, std::span<const float> values);
    void SetVectorArray(int32_t id, std::span<const Vector4> values);
    void SetMatrixArray(int32_t id, std::span<const Matrix4x4> values);

    // Forgets every value, keeping the storage.
    void Clear() noexcept { _count = 0; }
    // Copies every value of the other sheet (this one's values are dropped first).
    void CopyFrom(const PropertySheet& other);

    // --- Reading ---------------------------------------------------------------------------
    bool IsEmpty() const noexcept { return _count == 0; }
    int32_t Count() const noexcept { return static_cast<int32_t>(_count); }
    bool Has(int32_t id) const noexcept { return Find(id) != nullptr; }
    // The kind stored under the id; false when nothing is.
    bool TryGetKind(int32_t id, PropertyKind& kind) const noexcept;
    // Each answers false (and leaves the out-parameter alone) unless the id holds that kind.
    bool TryGetFloat(int32_t id, float& value) const noexcept;
    bool TryGetVector(int32_t id, Vector4& value) const noexcept;
    bool TryGetMatrix(int32_t id, Matrix4x4& value) const noexcept;
    // A destroyed texture reads as null.
    bool TryGetTexture(int32_t id, Texture2D*& value) const noexcept;
    std::span<const float> FloatArray(int32_t id) const noexcept;
    std::span<const Vector4> VectorArray(int32_t id) const noexcept;
    std::span<const Matrix4x4> MatrixArray(int32_t id) const noexcept;
    // The ids held, in the order they were first set since the last Clear().
    int32_t IdAt(int32_t index) const noexcept;

private:
    struct Entry
    {
        int32_t id = 0;
        PropertyKind kind = PropertyKind::Float;
        float value = 0.0f;
        Vector4 vector;
        Matrix4x4 matrix;
        RenderRef<Texture2D> texture;
        std::vector<float> floats;
        std::vector<Vector4> vectors;
        std::vector<Matrix4x4> matrices;
    };

    const Entry* Find(int32_t id) const noexcept;
    Entry& Slot(int32_t id, PropertyKind kind);

    std::vector<Entry> _entries; // the first _count are in use
    std::size_t _count = 0;
};

} // namespace Duskvane::Platform

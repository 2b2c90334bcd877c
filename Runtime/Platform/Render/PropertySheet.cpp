/*
 * Keeps shader property values in a flat array of tagged entries, searched in sequence by id. The
 * setters go through Slot, which finds or claims the entry and stamps its kind, and then fill the
 * payload field for that kind. The typed readers go through Find and compare the kind before they
 * touch the payload, so a field left over from an earlier use of the entry does not leak out.
 * Entries from _count on are spare storage, and both searches stop before them.
 */
#include "Platform/Render/PropertySheet.h"

#include "Platform/Render/Texture2D.h"

namespace Duskvane::Platform
{

std::string ToString(PropertyKind value)
{
    switch (value)
    {
    case PropertyKind::Float:
        return "Float";
    case PropertyKind::Vector:
        return "Vector";
    case PropertyKind::Matrix:
        return "Matrix";
    case PropertyKind::Texture:
        return "Texture";
    case PropertyKind::FloatArray:
        return "FloatArray";
    case PropertyKind::VectorArray:
        return "VectorArray";
    case PropertyKind::MatrixArray:
        return "MatrixArray";
    }
    // A number outside the enumerators, such as 9 cast to PropertyKind, matches no case and comes
    // back as "9".
    return std::to_string(static_cast<int>(value));
}

// The pointer aims into _entries, so it must be used before a Slot call can grow the vector.
const PropertySheet::Entry* PropertySheet::Find(int32_t id) const noexcept
{
    for (std::size_t i = 0; i < _count; ++i)
    {
        if (_entries[i].id == id)
        {
            return &_entries[i];
        }
    }
    return nullptr;
}

PropertySheet::Entry& PropertySheet::Slot(int32_t id, PropertyKind kind)
{
    for (std::size_t i = 0; i < _count; ++i)
    {
        if (_entries[i].id == id)
        {
            // The entry keeps its position and its old payload. If id 7 held a float and now takes
            // a texture, its index stays the same and TryGetFloat starts to answer false.
            _entries[i].kind = kind;
            return _entries[i];
        }
    }
    // The vector's size is the largest count reached so far. After five values and a Clear(), the
    // next five ids reuse entries 0 to 4, and a sixth adds one.
    if (_count == _entries.size())
    {
        _entries.emplace_back();
    }
    Entry& entry = _entries[_count++];
    entry.id = id;
    entry.kind = kind;
    return entry;
}

void PropertySheet::SetFloat(int32_t id, float value)
{
    Slot(id, PropertyKind::Float).value = value;
}

void PropertySheet::SetVector(int32_t id, Vector4 value)
{
    Slot(id, PropertyKind::Vector).vector = value;
}

void PropertySheet::SetMatrix(int32_t id, const Matrix4x4& value)
{
    Slot(id, PropertyKind::Matrix).matrix = value;
}

void PropertySheet::SetTexture(int32_t id, Texture2D* value)
{
    Slot(id, PropertyKind::Texture).texture = RenderRef<Texture2D>(value);
}

void PropertySheet::SetFloatArray(int32_t id, std::span<const float> values)
{
    Slot(id, PropertyKind::FloatArray).floats.assign(values.begin(), values.end());
}

void PropertySheet::SetVectorArray(int32_t id, std::span<const Vector4> values)
{
    Slot(id, PropertyKind::VectorArray).vectors.assign(values.begin(), values.end());
}

void PropertySheet::SetMatrixArray(int32_t id, std::span<const Matrix4x4> values)
{
    Slot(id, PropertyKind::MatrixArray).matrices.assign(values.begin(), values.end());
}

void PropertySheet::CopyFrom(const PropertySheet& other)
{
    // Without this test a self-copy would clear the very count that the loop below reads, and lose
    // the values.
    if (&other == this)
    {
        return;
    }
    Clear();
    for (std::size_t i = 0; i < other._count; ++i)
    {
        const Entry& source = other._entries[i];
        // Ids are unique in the source and this sheet was just cleared, so Slot appends here and
        // the source order is kept.
        Entry& target = Slot(source.id, source.kind);
        target.value = source.value;
        target.vector = source.vector;
        target.matrix = source.matrix;
        target.texture = source.texture;
        // assign reuses the capacity of the recycled entry, so repeated copies of similar size
        // need no new memory.
        target.floats.assign(source.floats.begin(), source.floats.end());
        target.vectors.assign(source.vectors.begin(), source.vectors.end());
        target.matrices.assign(source.matrices.begin(), source.matrices.end());
    }
}

bool PropertySheet::TryGetKind(int32_t id, PropertyKind& kind) const noexcept
{
    const Entry* entry = Find(id);
    if (entry == nullptr)
    {
        return false;
    }
    kind = entry->kind;
    return true;
}

bool PropertySheet::TryGetFloat(int32_t id, float& value) const noexcept
{
    const Entry* entry = Find(id);
    if (entry == nullptr || entry->kind != PropertyKind::Float)
    {
        return false;
    }
    value = entry->value;
    return true;
}

bool PropertySheet::TryGetVector(int32_t id, Vector4& value) const noexcept
{
    const Entry* entry = Find(id);
    if (entry == nullptr || entry->kind != PropertyKind::Vector)
    {
        return false;
    }
    value = entry->vector;
    return true;
}

bool PropertySheet::TryGetMatrix(int32_t id, Matrix4x4& value) const noexcept
{
    const Entry* entry = Find(id);
    if (entry == nullptr || entry->kind != PropertyKind::Matrix)
    {
        return false;
    }
    value = entry->matrix;
    return true;
}

bool PropertySheet::TryGetTexture(int32_t id, Texture2D*& value) const noexcept
{
    const Entry* entry = Find(id);
    if (entry == nullptr || entry->kind != PropertyKind::Texture)
    {
        return false;
    }
    // The answer is true even when the texture is null, so callers must test the pointer as well.
    value = entry->texture.Get();
    return true;
}

// The span views the entry's own vector; setting the id again can invalidate it. A missing id,
// another kind and an empty array look alike here.
std::span<const float> PropertySheet::FloatArray(int32_t id) const noexcept
{
    const Entry* entry = Find(id);
    return entry != nullptr && entry->kind == PropertyKind::FloatArray ? std::span<const float>(entry->floats)
                                                                       : std::span<const float>();
}

std::span<const Vector4> PropertySheet::VectorArray(int32_t id) const noexcept
{
    const Entry* entry = Find(id);
    return entry != nullptr && entry->kind == PropertyKind::VectorArray
               ? std::span<const Vector4>(entry->vectors)
               : std::span<const Vector4>();
}

std::span<const Matrix4x4> PropertySheet::MatrixArray(int32_t id) const noexcept
{
    const Entry* entry = Find(id);
    return entry != nullptr && entry->kind == PropertyKind::MatrixArray
               ? std::span<const Matrix4x4>(entry->matrices)
               : std::span<const Matrix4x4>();
}

int32_t PropertySheet::IdAt(int32_t index) const noexcept
{
    // Out of range gives 0 and no error, so loops should be bounded by Count().
    if (index < 0 || static_cast<std::size_t>(index) >= _count)
    {
        return 0;
    }
    return _entries[static_cast<std::size_t>(index)].id;
}

} // namespace Duskvane::Platform

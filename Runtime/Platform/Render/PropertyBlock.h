#pragma once
// Per-renderer or per-draw overrides of material properties by id (a tint on one renderer, an
// instance parameter array on one instanced draw). A renderer or draw takes a copy when the
// block is applied, so one block can be refilled and applied to many renderers in turn.

#include "Platform/Render/PropertySheet.h"

namespace Duskvane::Platform
{

class PropertyBlock : public PropertySheet
{
public:
    // --- Reading with defaults: the stored value, or zero (a zero colour, a null texture)
    float GetFloat(int32_t id) const noexcept;
    Vector4 GetVector(int32_t id) const noexcept;
    Color GetColor(int32_t id) const noexcept;
    Matrix4x4 GetMatrix(int32_t id) const noexcept;
    Texture2D* GetTexture(int32_t id) const noexcept;
};

} // namespace Duskvane::Platform

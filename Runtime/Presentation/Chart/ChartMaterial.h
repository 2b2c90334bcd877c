#pragma once
// The chart material "Duskvane.Chart": the chart texture on the chart shader, with the layer
// height, sea level and fade floor in mesh units, and every frame the key light and the finger
// fade. A missing chart shader falls back to the unlit shader with one error line; only when no
// shader is usable at all does creation raise.

#include "Platform/Math/Vector3.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace Duskvane::Platform
{
class Material;
class Shader;
class Texture2D;
} // namespace Duskvane::Platform

namespace Duskvane::Presentation
{

class ChartMetrics;
class ChartSet;

class ChartMaterial
{
public:
    ChartMaterial() = delete;

    static constexpr std::string_view ShaderName = "Duskvane/ChartLit";
    static constexpr std::string_view MaterialName = "Duskvane.Chart";
    static constexpr int32_t RenderQueue = 2000;

    using ShaderPtr = std::shared_ptr<const Platform::Shader>;

    // ArgumentNullError("chart"); InvalidOperationError when no shader is usable.
    static std::unique_ptr<Platform::Material> Create(const ChartSet* chart, ShaderPtr shaderOverride);
    // ArgumentNullError("meshMetrics").
    static std::unique_ptr<Platform::Material>
    Create(Platform::Texture2D* texture, const ChartMetrics* meshMetrics, ShaderPtr shaderOverride);
    static bool IsChartShader(const Platform::Material* material);
    static bool Usable(const Platform::Shader* shader);
    // Chart-shader materials only.
    static void SetKeyLight(Platform::Material* material, Platform::Vector3 keyLightWorld, bool useMainLight);
    // Chart-shader materials and a chart set only; board metres in, mesh units out.
    static void SetFingerFade(Platform::Material* material, const ChartSet* chart, float cursorX,
                              float cursorZ, float radius, float strength);
};

} // namespace Duskvane::Presentation

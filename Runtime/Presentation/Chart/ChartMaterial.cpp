/*
 * Picks a shader, fills a new material with the values that stay fixed for a chart, and lets
 * callers update the light and the fade afterwards. The overload taking a chart set delegates to
 * the one taking a texture and mesh metrics, where the shader choice and the first property writes
 * happen. The setters test the material with IsChartShader first, so they leave a fallback
 * material untouched. Two pieces of process-wide state are shared: a table of property ids and one
 * remembered shader pointer, the latter guarded by a mutex.
 */
#include "Presentation/Chart/ChartMaterial.h"

#include "Contracts/Errors.h"
#include "Platform/Math/Vector4.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Shader.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Services/Log.h"
#include "Presentation/Chart/ChartSet.h"
#include "Presentation/Chart/Pure/ChartMetrics.h"

#include <mutex>
#include <string>

namespace Duskvane::Presentation
{

namespace
{

struct Ids
{
    int32_t MainTex = Platform::ShaderProperty::ToId("_MainTex");
    int32_t BaseMap = Platform::ShaderProperty::ToId("_BaseMap");
    int32_t BaseColor = Platform::ShaderProperty::ToId("_BaseColor");
    int32_t LayerHeight = Platform::ShaderProperty::ToId("_LayerHeight");
    int32_t SeaLevel = Platform::ShaderProperty::ToId("_SeaLevel");
    int32_t KeyLightDir = Platform::ShaderProperty::ToId("_KeyLightDir");
    int32_t UseMainLight = Platform::ShaderProperty::ToId("_UseMainLight");
    int32_t FingerFade = Platform::ShaderProperty::ToId("_FingerFade");
    int32_t FadeFloor = Platform::ShaderProperty::ToId("_FadeFloor");
};

// The names are resolved on the first call, not during static initialisation, and the language
// makes that first construction thread-safe.
const Ids& Id()
{
    static const Ids ids;
    return ids;
}

// The chart shader met so far, remembered for the process.
std::mutex& RememberedMutex()
{
    static std::mutex m;
    return m;
}

// Returns the slot itself by reference, so a caller can both compare and replace it;
// RememberedMutex must be held for either.
const Platform::Shader*& Remembered()
{
    static const Platform::Shader* shader = nullptr;
    return shader;
}

// Keeps what follows the last slash, so "A/B/C" gives "C" and a name without a slash comes back
// whole. The result views the argument's characters and must not outlive them.
std::string_view ShortName(std::string_view name)
{
    const size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

} // namespace

bool ChartMaterial::Usable(const Platform::Shader* shader)
{
    return shader != nullptr && shader->IsSupported();
}

std::unique_ptr<Platform::Material>
ChartMaterial::Create(Platform::Texture2D* texture, const ChartMetrics* meshMetrics, ShaderPtr shaderOverride)
{
    if (meshMetrics == nullptr)
        throw ArgumentNullError("meshMetrics");
    const Ids& ids = Id();
    // An override that is null or unsupported is passed over silently, and the lookup by name
    // takes its place.
    ShaderPtr shader =
        Usable(shaderOverride.get()) ? shaderOverride : Platform::ShaderLibrary::Find(ShaderName);
    // This is also true for a usable override whatever its name, so such a shader receives the
    // height values below.
    const bool firstChoice = Usable(shader.get());
    if (!firstChoice)
    {
        shader = Platform::ShaderLibrary::Find(Platform::ShaderLibrary::UnlitShaderName);
        Platform::Log::Error(
            "[Duskvane.Chart] Shader 'Duskvane/ChartLit' is unavailable or failed to compile; "
            "showing the chart with " +
            std::string(ShortName(Platform::ShaderLibrary::UnlitShaderName)) + ".");
        // The error line is already logged here, so a failed creation leaves both the log entry
        // and the exception.
        if (!Usable(shader.get()))
            throw InvalidOperationError("[Duskvane.Chart] No usable shader for the chart.");
    }
    auto material = std::make_unique<Platform::Material>(shader, std::string(MaterialName));
    material->SetRenderQueue(RenderQueue);
    material->SetColor(ids.BaseColor, {1.0f, 1.0f, 1.0f, 1.0f});
    if (texture != nullptr)
    {
        material->SetTexture(ids.MainTex, texture);
        // _MainTex is written without a test, _BaseMap only where the shader declares it, so one
        // texture serves shaders using either name.
        if (material->HasProperty(ids.BaseMap))
            material->SetTexture(ids.BaseMap, texture);
    }
    if (firstChoice)
    {
        material->SetFloat(ids.LayerHeight, static_cast<float>(meshMetrics->LayerHeightM()));
        material->SetFloat(ids.SeaLevel, static_cast<float>(meshMetrics->SeaLevelM()));
        material->SetFloat(ids.FadeFloor, static_cast<float>(meshMetrics->TerraceTopM(1)));
        // The order is cursor x, cursor z, radius, strength, as in SetFingerFade. The fade
        // therefore starts at strength 0, with a radius of 0.06 mesh units.
        material->SetVector(ids.FingerFade, {0.0f, 0.0f, 0.06f, 0.0f});
    }
    return material;
}

std::unique_ptr<Platform::Material> ChartMaterial::Create(const ChartSet* chart, ShaderPtr shaderOverride)
{
    if (chart == nullptr)
        throw ArgumentNullError("chart");
    std::unique_ptr<Platform::Material> material =
        Create(chart->Chart(), &chart->MeshMetrics(), std::move(shaderOverride));
    if (IsChartShader(material.get()))
        material->SetFloat(Id().FadeFloor, static_cast<float>(chart->FadeFloorObjectM()));
    return material;
}

bool ChartMaterial::IsChartShader(const Platform::Material* material)
{
    if (material == nullptr || material->Shader() == nullptr)
        return false;
    const Platform::Shader* shader = material->Shader();
    // One lock covers both the comparison and the store. Once a shader has matched by name, later
    // calls with it need only the pointer comparison.
    std::lock_guard lock(RememberedMutex());
    if (Remembered() == shader)
        return true;
    if (shader->Name() == ShaderName)
    {
        Remembered() = shader;
        return true;
    }
    return false;
}

void ChartMaterial::SetKeyLight(Platform::Material* material, Platform::Vector3 keyLightWorld,
                                bool useMainLight)
{
    if (!IsChartShader(material))
        return;
    const Ids& ids = Id();
    material->SetVector(ids.KeyLightDir, {keyLightWorld.x, keyLightWorld.y, keyLightWorld.z, 0.0f});
    material->SetFloat(ids.UseMainLight, useMainLight ? 1.0f : 0.0f);
}

void ChartMaterial::SetFingerFade(Platform::Material* material, const ChartSet* chart, float cursorX,
                                  float cursorZ, float radius, float strength)
{
    if (chart == nullptr || !IsChartShader(material))
        return;
    // MeshScale turns mesh units into board metres, so its inverse goes the other way: at a mesh
    // scale of 2, a cursor at 0.5 becomes 0.25. The radius is a length and scales too; strength is
    // not and passes unchanged.
    const float k = 1.0f / chart->MeshScale();
    material->SetVector(Id().FingerFade, {cursorX * k, cursorZ * k, radius * k, strength});
}

} // namespace Duskvane::Presentation

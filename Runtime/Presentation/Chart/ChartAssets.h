#pragma once
// The board presenter's entry to the chart look: builds the chart height field and its metrics,
// takes the baked chart texture, relief and sea from the packed resources when all three exist
// and their bake record still matches the scenario and the presenter's constants, and otherwise
// warns once and generates them at run time. Baked meshes are stored as JSON records of the
// engine-free mesh arrays at the reference scale.

#include "Presentation/Chart/ChartSet.h"
#include "Presentation/Chart/Pure/ChartFieldSettings.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Duskvane
{
struct ScenarioDef;
}

namespace Duskvane::Platform
{
class Mesh;
class Texture2D;
} // namespace Duskvane::Platform

namespace Duskvane::Presentation
{

class ChartAssets
{
public:
    ChartAssets() = delete;

    static constexpr std::string_view ResourcesFolder = "Charts";
    static constexpr std::string_view TextureSuffix = "_chart";
    static constexpr std::string_view ReliefSuffix = "_relief";
    static constexpr std::string_view SeaSuffix = "_sea";
    static constexpr std::string_view InfoSuffix = "_chartinfo";
    static constexpr int32_t ChartVersion = 3;
    static constexpr double HeightTolerance = 1e-6;
    static constexpr int32_t GeneratedTextureWidth = 2048;

    // The bake record "_chartinfo"; missing members keep these defaults.
    struct BakeInfo
    {
        std::string ScenarioId;
        std::string ScenarioSha256;
        int32_t ChartVersion = 0;
        int32_t TextureWidth = 0;
        int32_t TextureHeight = 0;
        int32_t ReliefVertices = 0;
        int32_t ReliefTriangles = 0;
        float MetersPerLogicalMeter = 0.0f;
        float SeaLevelM = 0.0f;
        float MaxTerrainHeightM = 0.0f;
    };

    // The presenter's water surface (summed in single precision, as the presenter does).
    static double DefaultBoardSeaLevelM() noexcept;
    // Default field settings whose sea surface at the reference scale is that water surface.
    static const ChartFieldSettings& FieldSettings() noexcept;

    static std::string TexturePath(std::string_view scenarioId);
    static std::string ReliefPath(std::string_view scenarioId);
    static std::string SeaPath(std::string_view scenarioId);
    static std::string InfoPath(std::string_view scenarioId);

    // All three baked objects, or false with all three null.
    static bool TryLoad(std::string_view scenarioId, Platform::Texture2D*& texture, Platform::Mesh*& relief,
                        Platform::Mesh*& sea);
    // False for an empty id, a missing record or one that is not a readable record.
    static bool TryLoadInfo(std::string_view scenarioId, BakeInfo& info);

    static ChartHeightField BuildField(const ScenarioDef& scenario);
    static ChartMetrics MetricsFor(const ChartHeightField* field, double metersPerLogicalMeter);

    // ArgumentNullError("scenario"); ArgumentOutOfRangeError("metersPerLogicalMeter").
    static std::unique_ptr<ChartSet> LoadOrGenerate(const ScenarioDef* scenario,
                                                    double metersPerLogicalMeter);
    // ArgumentNullError("scenario"); ArgumentOutOfRangeError("boardWidthM") "board width must be positive".
    static std::unique_ptr<ChartSet> Generate(const ScenarioDef* scenario, double boardWidthM,
                                              double boardDepthM, int32_t textureWidth,
                                              int32_t textureHeight);
    static std::unique_ptr<ChartSet> Generate(std::string scenarioId,
                                              std::shared_ptr<const ChartHeightField> field,
                                              const ChartMetrics& metrics, int32_t textureWidth,
                                              int32_t textureHeight);

    // Nothing when the bake is current, else why not. A null scenario gives "no scenario".
    static std::optional<std::string> StaleReason(const ScenarioDef* scenario);
    static std::optional<std::string> StaleReason(const ScenarioDef* scenario, const BakeInfo* record);
    static bool SameHeight(double baked, double live) noexcept
    {
        return std::abs(baked - live) <= HeightTolerance;
    }

    // At the end of the frame while the game runs, at once in tools; null does nothing.
    template <typename T>
    static void DestroySafe(std::unique_ptr<T>& object);

    // Forgets the baked meshes read so far (tests that swap the resource root).
    static void UnloadBakedMeshes();
};

} // namespace Duskvane::Presentation

#include "Presentation/RenderSetup.h"

#include <cmath>

template <typename T>
void Duskvane::Presentation::ChartAssets::DestroySafe(std::unique_ptr<T>& object)
{
    RenderSetup::DestroySafe(object);
}

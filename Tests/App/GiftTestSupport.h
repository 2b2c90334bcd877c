#pragma once
// A packed gift written into a test resource root: a valid manifest for a packed scenario, with
// the asset manifest it pins, and ways to spoil either.

#include "AppTestSupport.h"
#include "Simulation/Content/ScenarioLoader.h"

#include <string>

namespace Duskvane::Tests
{

struct GiftFixture
{
    std::string ScenarioId = "harbour-delta";
    std::string Assets = "{\"files\": [\"Scenarios/harbour-delta.json\"]}";
    uint32_t Seed = 4242;
    std::string Difficulty = "Standard";
    bool WriteAssets = true;
    // Replaces the pinned scenario digest when not empty.
    std::string ScenarioSha;

    void WriteInto(const ResourceFixture& resources) const
    {
        const std::string scenarioSha =
            ScenarioSha.empty() ? ScenarioLoader::ComputeSha256Hex(resources.Scenario(ScenarioId)) : ScenarioSha;
        const std::string assetSha = ScenarioLoader::ComputeSha256Hex(Assets);
        resources.Write("Gift/gift.json", "{\"kind\": \"GiftManifest\", \"schema_version\": \"1.0.0\", "
                                          "\"gift_id\": \"for-ada\", \"scenario_id\": \"" +
                                              ScenarioId + "\", \"scenario_version\": \"1\", \"scenario_sha256\": \"" +
                                              scenarioSha + "\", \"seed\": " + std::to_string(Seed) +
                                              ", \"recipient_label\": \"  Ada \", \"dedication\": "
                                              "\"Happy  birthday!\\nHold the harbour.\", \"difficulty\": \"" +
                                              Difficulty +
                                              "\", \"runtime_generation\": false, \"asset_manifest_sha256\": \"" +
                                              assetSha + "\"}");
        if (WriteAssets)
        {
            resources.Write("Gift/assets.json", Assets);
        }
    }
};

} // namespace Duskvane::Tests

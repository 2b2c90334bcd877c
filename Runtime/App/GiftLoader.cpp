/*
 * Hashes the packed scenarios, hands those digests to GiftManifest::Load with the manifest text,
 * then compares the packed asset manifest with the digest the accepted manifest names. A missing
 * manifest or a failed read ends the work before the asset check.
 */
#include "App/GiftLoader.h"

#include "Contracts/ScenarioTable.h"
#include "Simulation/Content/ScenarioLoader.h"

namespace Duskvane::App
{

std::vector<std::string> GiftLoader::BundledScenarioIds()
{
    return ScenarioTable::BundledIds();
}

GiftManifest::Result GiftLoader::Load()
{
    return Load(*Platform::Resources::Default());
}

GiftManifest::Result GiftLoader::Load(const Platform::Resources& resources)
{
    GiftManifest::PackedScenarioMap packed;
    for (const std::string& id : BundledScenarioIds())
    {
        const auto scenario = resources.LoadText(std::string(ScenarioTable::ResourceFolder) + id);
        if (scenario != nullptr)
        {
            // A scenario that is not packed gets no entry, so the manifest reader is given digests
            // only for ids that were found.
            packed[id] = ScenarioLoader::ComputeSha256Hex(scenario->Bytes());
        }
    }

    const auto manifest = resources.LoadText(ManifestPath);
    if (manifest == nullptr)
    {
        GiftManifest::Result missing;
        missing.Errors.emplace_back(MissingGiftError);
        return missing;
    }

    GiftManifest::Result result = GiftManifest::Load(manifest->Text(), &packed);
    // Data is read below, so a result that is not Ok has to leave here first.
    if (!result.Ok())
    {
        return result;
    }
    const auto assets = resources.LoadText(AssetsPath);
    const std::string digest = assets != nullptr ? ScenarioLoader::ComputeSha256Hex(assets->Bytes()) : std::string();
    if (digest != result.Data->asset_manifest_sha256)
    {
        result.Errors.push_back("asset manifest hash mismatch (bundled " +
                                (assets != nullptr ? digest.substr(0, 12) : std::string("missing")) + ")");
    }
    return result;
}

} // namespace Duskvane::App

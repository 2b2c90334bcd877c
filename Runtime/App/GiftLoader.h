#pragma once
// Finds the packed gift, computes the digests its manifest is checked against (every packed
// scenario of the scenario table and the packed asset manifest) and answers the manifest
// reader's result with any extra problem. Never raises for missing or bad files.

#include "Platform/Services/Resources.h"
#include "Session/GiftManifest.h"

#include <string>
#include <string_view>
#include <vector>

namespace Duskvane::App
{

class GiftLoader
{
public:
    GiftLoader() = delete;

    static constexpr std::string_view ManifestPath = "Gift/gift";
    static constexpr std::string_view AssetsPath = "Gift/assets";
    static constexpr std::string_view MissingGiftError = "no bundled gift (Resources/Gift/gift.json)";

    // The scenarios a gift may name: every scenario of the scenario table, in its order, so that
    // a gift for either product's scenarios can apply.
    static std::vector<std::string> BundledScenarioIds();

    // From the program's default resources.
    static GiftManifest::Result Load();
    static GiftManifest::Result Load(const Platform::Resources& resources);
};

} // namespace Duskvane::App

#pragma once
// The values of a gift manifest once it has been checked: which packed scenario to play, with
// which seed and difficulty, and the recipient label and dedication shown before play.

#include "Contracts/Enums.h"

#include <cstdint>
#include <string>

namespace Duskvane
{

struct GiftManifestData
{
    std::string kind = "GiftManifest";
    std::string schema_version = "1.0.0";
    std::string gift_id;
    std::string scenario_id;
    std::string scenario_version;
    std::string scenario_sha256; // of the packed scenario file's bytes
    uint32_t seed = 0;
    std::string recipient_label;
    std::string dedication;
    Difficulty difficulty = Difficulty::Novice;
    bool runtime_generation = false; // a gift never asks for generated content
    std::string asset_manifest_sha256;
};

} // namespace Duskvane

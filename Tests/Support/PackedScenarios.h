// The scenarios packed with the game, read by the game's own reader, for tests and benchmarks.
#pragma once

#include "Contracts/ScenarioDef.h"
#include "Simulation/Content/ScenarioLoader.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Duskvane::Testing
{

// The packed scenario of that id under a resource root; raises when the file cannot be opened or
// the reader refuses it.
inline std::shared_ptr<const ScenarioDef> LoadPacked(const std::string& resourcesRoot, std::string_view id)
{
    const std::string path = resourcesRoot + "/Scenarios/" + std::string(id) + ".json";
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        throw std::runtime_error("cannot open " + path);
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return ScenarioLoader::LoadOrThrow(std::string_view(bytes));
}

// The same from the source tree's Resources/.
inline std::shared_ptr<const ScenarioDef> LoadPacked(std::string_view id)
{
    return LoadPacked(std::string(DUSKVANE_SOURCE_DIR) + "/Resources", id);
}

} // namespace Duskvane::Testing

// The fuzz targets compile the tool's command file for the packed-scenario loading the battle
// records use; its `play` command runs the whole game host, which they leave out. Never called.

#include "CommandLine.h"

#include <ostream>

namespace Duskvane::Tool
{

int RunPlay(const std::vector<std::string>& /*args*/, std::ostream& /*out*/, std::ostream& err)
{
    err << "duskvane play: not part of the fuzz build\n";
    return ExitUsage;
}

} // namespace Duskvane::Tool

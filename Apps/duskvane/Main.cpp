// The command-line tool: checks scenario files with the program's own reader and validator, runs a
// packed battle headless to its end (optionally recording it), and replays a recorded run.
#include "CommandLine.h"
#include "ResourceRoot.h"

#include <iostream>

int main(int argc, char** argv)
{
    // Found once, before any command runs, so that every command reads the same resources.
    Duskvane::Tool::SetUpResources();
    return Duskvane::Tool::Run(argc, argv, std::cout, std::cerr);
}

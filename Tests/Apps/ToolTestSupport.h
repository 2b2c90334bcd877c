#pragma once
// What the tool's tests share: running the tool with captured output, and a folder of files
// written by the test.

#include "CommandLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace Duskvane::ToolTesting
{

struct ToolRun
{
    int Status = -1;
    std::string Out;
    std::string Err;
};

inline ToolRun RunTool(const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    ToolRun run;
    run.Status = Tool::Run(args, out, err);
    run.Out = out.str();
    run.Err = err.str();
    return run;
}

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
    {
        lines.push_back(line);
    }
    return lines;
}

inline std::string PackedScenario(const std::string& id)
{
    return std::string(DUSKVANE_SOURCE_DIR) + "/Resources/Scenarios/" + id + ".json";
}

// A folder of files written by the test, removed at the end.
class ToolFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _folder = std::filesystem::temp_directory_path() /
                  ("duskvane-tool-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                   "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(_folder);
    }
    void TearDown() override { std::filesystem::remove_all(_folder); }

    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const auto path = _folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    std::string Read(const std::string& path) const
    {
        std::ifstream stream(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }

    // The names in the folder, to show that a failed write leaves nothing behind.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(_folder))
        {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path _folder;
};

} // namespace Duskvane::ToolTesting

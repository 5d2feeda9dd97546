// The real demo program against every row of docs/FAILURES.md: broken files it reads and
// start-up faults. Each case runs in a scratch copy of the demo's data, on SDL's offscreen
// driver unless the row says otherwise, with message boxes printed instead of shown.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "demo_process.h"
#include "failures_table.h"

namespace fs = std::filesystem;

namespace {

const char* const kTablePath = "docs/FAILURES.md";
// Start-up (the shader, the 1.5 MB model, the textures) takes a few seconds, more under the
// sanitizers.
constexpr std::chrono::seconds kStartTime {60};
// How long a program that goes on must keep going after its message (or after start, when it
// writes none) to count as running.
constexpr std::chrono::seconds kRunningTime {3};

// The demo's data files, copied into a folder of their own for one case.
class ScratchData {
public:
    ScratchData()
    {
        mFolder = fs::temp_directory_path() /
                  ("velmora_faults_" + std::to_string(getpid()) + "_" + std::to_string(sCount++));
        fs::remove_all(mFolder);
        fs::create_directories(mFolder / "framework");
        fs::create_directories(mFolder / "Assets");
        fs::copy("framework/Shaders", mFolder / "framework/Shaders", fs::copy_options::recursive);
        fs::copy("Assets/SpaceCar", mFolder / "Assets/SpaceCar", fs::copy_options::recursive);
    }
    ~ScratchData()
    {
        std::error_code ignored;
        fs::remove_all(mFolder, ignored);
    }
    ScratchData(const ScratchData&) = delete;
    ScratchData& operator=(const ScratchData&) = delete;

    const fs::path& Folder() const { return mFolder; }

    void Break(const std::string& file, const std::string& fault)
    {
        const fs::path path = mFolder / file;
        ASSERT_TRUE(fs::exists(path)) << path;
        if (fault == "missing") {
            fs::remove(path);
        } else if (fault == "empty") {
            std::ofstream(path, std::ios::binary | std::ios::trunc);
        } else if (fault == "truncated") {
            fs::resize_file(path, fs::file_size(path) / 2);
        } else if (fault == "unreadable") {
            fs::remove(path);
            fs::create_directory(path);
        } else if (fault == "fifo") {
            fs::remove(path);
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
        } else if (fault == "device") {
            fs::remove(path);
            fs::create_symlink("/dev/zero", path);
        } else {
            FAIL() << "unknown fault '" << fault << "' in " << kTablePath;
        }
    }

private:
    static inline int sCount = 0;
    fs::path mFolder;
};

// "A=1 B= C=x" into variables; an empty value removes the variable.
std::map<std::string, std::string> ParseEnvironment(const std::string& text)
{
    std::map<std::string, std::string> variables;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        const size_t equals = word.find('=');
        variables[word.substr(0, equals)] = equals == std::string::npos ? "" : word.substr(equals + 1);
    }
    return variables;
}

// Runs the demo and checks how it ends and what it wrote, as the row's last two cells say.
void ExpectEnding(DemoProcess& demo, const std::string& ends, const std::string& message)
{
    if (ends == "runs") {
        if (message != "none") {
            EXPECT_TRUE(demo.WaitForOutput(message, kStartTime)) << "expected \"" << message << "\"";
        }
        demo.WaitForOutput("\x01", kRunningTime);
        EXPECT_TRUE(demo.Running()) << "the demo should have gone on";
        if (message == "none") {
            EXPECT_EQ(demo.Output().find("AssimpLoader"), std::string::npos);
        }
        return;
    }
    ASSERT_EQ(ends, "exit 1") << "unknown ending in " << kTablePath;
    const std::optional<int> code = demo.WaitForExit(kStartTime);
    ASSERT_TRUE(code.has_value()) << "the demo did not end";
    EXPECT_EQ(*code, 1) << "(128 + n: ended by signal n)";
    EXPECT_THAT(demo.Output(), ::testing::HasSubstr(message));
}

std::string Describe(const TableRow& row)
{
    std::string text;
    for (const std::string& cell : row)
        text += cell + " | ";
    return text;
}

TEST(DemoFaults, TheTablesHaveTheirRows)
{
    EXPECT_EQ(ReadTable(kTablePath, "Files the demo reads").size(), 24u);
    EXPECT_EQ(ReadTable(kTablePath, "Start-up faults").size(), 5u);
}

TEST(DemoFaults, EveryBrokenFileGivesWhatTheTableSays)
{
    for (const TableRow& row : ReadTable(kTablePath, "Files the demo reads")) {
        ASSERT_EQ(row.size(), 5u) << Describe(row);
        SCOPED_TRACE(Describe(row));
        ScratchData data;
        data.Break(row[1], row[2]);
        DemoProcess demo({DEMO_PROGRAM}, data.Folder().string(),
                         {{"SDL_VIDEODRIVER", "offscreen"}, {"VELMORA_MESSAGE_BOX", "print"}});
        ExpectEnding(demo, row[3], row[4]);
    }
}

TEST(DemoFaults, EveryStartUpFaultGivesWhatTheTableSays)
{
    for (const TableRow& row : ReadTable(kTablePath, "Start-up faults")) {
        ASSERT_EQ(row.size(), 4u) << Describe(row);
        SCOPED_TRACE(Describe(row));
        ScratchData data;
        std::map<std::string, std::string> environment = ParseEnvironment(row[1]);
        environment["VELMORA_MESSAGE_BOX"] = "print";
        DemoProcess demo({DEMO_PROGRAM}, data.Folder().string(), environment);
        ExpectEnding(demo, row[2], row[3]);
    }
}

TEST(DemoFaults, UnbrokenDataRunsAndSaysNothing)
{
    ScratchData data;
    DemoProcess demo({DEMO_PROGRAM}, data.Folder().string(),
                     {{"SDL_VIDEODRIVER", "offscreen"}, {"VELMORA_MESSAGE_BOX", "print"}});
    demo.WaitForOutput("\x01", kRunningTime + std::chrono::seconds(5));
    EXPECT_TRUE(demo.Running());
    EXPECT_EQ(demo.Output(), "");
}

} // namespace

// Sources on which the HLSL front end itself (glslang) crashes, found by fuzz_hlsl: each must
// be one more failed compile with a message, and the program must go on compiling.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "contained_run.h"
#include "hlsl/bytecode.h"

namespace {

std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class FrontEndCrasher : public ::testing::TestWithParam<const char*> {};

TEST_P(FrontEndCrasher, IsAFailedCompileWithAMessage)
{
    const std::string path = std::string("tests/faults/data/") + GetParam();
    const hlsl::CompileResult result = hlsl::CompileSource(FileText(path), path, "HSMain", "hs_5_0", {});
    EXPECT_FALSE(result.succeeded);
    EXPECT_THAT(result.messages, ::testing::HasSubstr(path + ": error: the HLSL compiler crashed (signal "));
    EXPECT_TRUE(result.bytecode.spirv.empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, FrontEndCrasher,
                         ::testing::Values("glslang_crash_uniform_block.hlsl", "glslang_crash_parameter_declaration.hlsl",
                                           "glslang_crash_entry_point_io.hlsl", "glslang_crash_check_index.hlsl"));

TEST(FrontEndCrash, LeavesTheCompilerWorking)
{
    const std::string crasher = FileText("tests/faults/data/glslang_crash_uniform_block.hlsl");
    EXPECT_FALSE(hlsl::CompileSource(crasher, "crasher.hlsl", "HSMain", "hs_5_0", {}).succeeded);
    const hlsl::CompileResult result = hlsl::CompileSource(
        "float4 main(float4 p : POSITION) : SV_Position { return p; }", "fine.hlsl", "main", "vs_5_0", {});
    EXPECT_TRUE(result.succeeded) << result.messages;
    EXPECT_FALSE(result.bytecode.spirv.empty());
}

// The containment every compile runs in: a front end that hangs is stopped at the time limit,
// one that crashes is reported with its signal, and what a finished run returns arrives whole.
TEST(ContainedRun, StopsHangsReportsCrashesAndReturnsOutput)
{
    const hlsl::ContainedRun hang = hlsl::RunContained(
        [] {
            for (;;)
                pause();
            return std::vector<uint8_t>();
        },
        1);
    EXPECT_FALSE(hang.finished);
    EXPECT_TRUE(hang.timedOut);
    EXPECT_THAT(hang.failure, ::testing::HasSubstr("did not finish"));

    const hlsl::ContainedRun crash = hlsl::RunContained(
        [] {
            std::raise(SIGSEGV);
            return std::vector<uint8_t>();
        },
        5);
    EXPECT_FALSE(crash.finished);
    EXPECT_FALSE(crash.timedOut);
    EXPECT_THAT(crash.failure, ::testing::HasSubstr("signal 11"));

    std::vector<uint8_t> large(3 << 20);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<uint8_t>(i * 7);
    const hlsl::ContainedRun finished = hlsl::RunContained([&] { return large; }, 5);
    EXPECT_TRUE(finished.finished) << finished.failure;
    EXPECT_EQ(finished.output, large);
}

} // namespace

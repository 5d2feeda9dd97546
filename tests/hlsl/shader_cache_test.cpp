// The shader cache on disk: a second compile of the same source is read back from it, a changed
// include or a damaged entry is compiled again, the size cap evicts the least recently used
// entries, and an environment variable turns it off. Each test has a cache home of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hlsl/bytecode.h"
#include "hlsl/compiler.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class ShaderCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/shader_cache_test_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        mHome = folder;
        setenv("XDG_CACHE_HOME", folder, 1);
        unsetenv("VELMORA_SHADER_CACHE");
        Write(mHome / "part.hlsli", "float4 Colour() { return float4(1, 0, 0, 1); }\n");
        Write(mHome / "main.hlsl", "#include \"part.hlsli\"\nfloat4 main() : SV_Target { return Colour(); }\n");
    }
    void TearDown() override { fs::remove_all(mHome); }

    hlsl::CompileResult CompileMain() const
    {
        return hlsl::CompileFile((mHome / "main.hlsl").string(), "main", "ps_5_0", {});
    }
    std::vector<fs::path> Entries() const
    {
        std::vector<fs::path> entries;
        if (fs::exists(mHome / "velmora"))
            for (const fs::directory_entry& entry : fs::directory_iterator(mHome / "velmora"))
                entries.push_back(entry.path());
        return entries;
    }

    fs::path mHome;
};

TEST_F(ShaderCache, ASecondCompileIsReadBackAndMarkedUsed)
{
    const hlsl::CompileResult first = CompileMain();
    ASSERT_TRUE(first.succeeded) << first.messages;
    const std::vector<fs::path> entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    fs::last_write_time(entries[0], longAgo);

    const hlsl::CompileResult second = CompileMain();
    ASSERT_TRUE(second.succeeded) << second.messages;
    EXPECT_EQ(hlsl::Serialize(second.bytecode), hlsl::Serialize(first.bytecode));
    EXPECT_GT(fs::last_write_time(entries[0]), longAgo);
}

TEST_F(ShaderCache, AChangedIncludeIsCompiledAgain)
{
    const hlsl::CompileResult red = CompileMain();
    ASSERT_TRUE(red.succeeded) << red.messages;
    Write(mHome / "part.hlsli", "float4 Colour() { return float4(0, 0, 1, 1); }\n");
    const hlsl::CompileResult blue = CompileMain();
    ASSERT_TRUE(blue.succeeded) << blue.messages;
    EXPECT_NE(blue.bytecode.spirv, red.bytecode.spirv);
}

TEST_F(ShaderCache, ADamagedEntryIsCompiledAgainAndRewritten)
{
    const hlsl::CompileResult first = CompileMain();
    ASSERT_TRUE(first.succeeded) << first.messages;
    const fs::path entry = Entries().at(0);
    std::string bytes;
    {
        std::ifstream file(entry, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), {});
    }
    std::string damaged = bytes;
    damaged[damaged.size() / 2] ^= 0x5A;
    Write(entry, damaged);

    const hlsl::CompileResult again = CompileMain();
    ASSERT_TRUE(again.succeeded) << again.messages;
    EXPECT_EQ(again.bytecode.spirv, first.bytecode.spirv);
    std::ifstream file(entry, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), bytes);
}

TEST_F(ShaderCache, TheSizeCapEvictsTheLeastRecentlyUsed)
{
    fs::create_directories(mHome / "velmora");
    const fs::path old = mHome / "velmora" / "00000000000000000000000000000000.shader";
    Write(old, "");
    fs::resize_file(old, 80u << 20); // sparse: the cap counts the size, not the blocks
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(1));

    ASSERT_TRUE(CompileMain().succeeded);
    EXPECT_FALSE(fs::exists(old));
    EXPECT_EQ(Entries().size(), 1u);
}

TEST_F(ShaderCache, TurnedOffWritesNothing)
{
    setenv("VELMORA_SHADER_CACHE", "0", 1);
    ASSERT_TRUE(CompileMain().succeeded);
    EXPECT_TRUE(Entries().empty());
    unsetenv("VELMORA_SHADER_CACHE");
}

TEST_F(ShaderCache, FailedCompilesAreNotKept)
{
    Write(mHome / "main.hlsl", "float4 main( : SV_Target {}\n");
    EXPECT_FALSE(CompileMain().succeeded);
    EXPECT_TRUE(Entries().empty());
}

} // namespace

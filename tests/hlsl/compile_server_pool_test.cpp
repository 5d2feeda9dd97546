// Compiles from several threads at once, through the pool of compile servers (at most three
// here, VELMORA_HLSL_SERVERS in tests/hlsl/CMakeLists.txt, with the shader cache off): each
// gets the result a compile alone gets, and a compile that crashes or runs into a cap fails
// alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hlsl/bytecode.h"
#include "hlsl/compiler.h"

namespace {

struct Unit {
    const char* name;
    const char* profile;
    const char* source;
};

// Sources of every stage the pool might mix up, and two failures whose messages must come back
// with their own compile.
const Unit kUnits[] = {
    {"vertex.hlsl", "vs_5_0",
     "cbuffer Camera : register(b0) { float4x4 viewProjection; };\n"
     "float4 main(float3 p : POSITION) : SV_Position { return mul(float4(p, 1), viewProjection); }\n"},
    {"pixel.hlsl", "ps_5_0",
     "Texture2D t : register(t0);\nSamplerState s : register(s0);\n"
     "float4 main(float2 uv : TEXCOORD0) : SV_Target { return t.Sample(s, uv) * 0.5; }\n"},
    {"compute.hlsl", "cs_5_0",
     "RWStructuredBuffer<uint> b : register(u0);\n"
     "[numthreads(8, 8, 1)] void main(uint3 id : SV_DispatchThreadID) { b[id.x] = id.y * 3; }\n"},
    {"geometry.hlsl", "gs_5_0",
     "struct V { float4 p : SV_Position; };\n"
     "[maxvertexcount(3)] void main(triangle V v[3], inout TriangleStream<V> s) {\n"
     "    for (int i = 0; i < 3; ++i) s.Append(v[i]);\n}\n"},
    {"syntax.hlsl", "ps_5_0", "float4 main() : SV_Target { return 1 }\n"},
    {"undeclared.hlsl", "vs_5_0", "float4 main() : SV_Position { return missing; }\n"},
};

hlsl::CompileResult CompileUnit(const Unit& unit)
{
    return hlsl::CompileSource(unit.source, unit.name, "main", unit.profile, {});
}

void ExpectSame(const hlsl::CompileResult& got, const hlsl::CompileResult& expected, const char* name)
{
    SCOPED_TRACE(name);
    EXPECT_EQ(got.succeeded, expected.succeeded);
    EXPECT_EQ(got.messages, expected.messages);
    EXPECT_EQ(hlsl::Serialize(got.bytecode), hlsl::Serialize(expected.bytecode));
}

std::vector<hlsl::CompileResult> SerialResults()
{
    std::vector<hlsl::CompileResult> results;
    for (const Unit& unit : kUnits)
        results.push_back(CompileUnit(unit));
    return results;
}

// Compiles every unit rounds times, starting at a different unit on each thread.
void CompileAll(size_t start, int rounds, const std::vector<hlsl::CompileResult>& expected)
{
    const size_t count = std::size(kUnits);
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < count; ++i) {
            const size_t at = (start + i) % count;
            ExpectSame(CompileUnit(kUnits[at]), expected[at], kUnits[at].name);
        }
    }
}

std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string CommandName(pid_t pid)
{
    std::ifstream command("/proc/" + std::to_string(pid) + "/cmdline");
    std::string name;
    std::getline(command, name, '\0');
    return name;
}

std::vector<pid_t> Children(const std::string& process)
{
    std::vector<pid_t> children;
    DIR* tasks = opendir(("/proc/" + process + "/task").c_str());
    while (dirent* task = tasks ? readdir(tasks) : nullptr) {
        std::ifstream list("/proc/" + process + "/task/" + task->d_name + "/children");
        for (pid_t child = 0; list >> child;)
            children.push_back(child);
    }
    if (tasks)
        closedir(tasks);
    return children;
}

// The compile servers now running: the children of this process's server starter.
size_t RunningServers()
{
    size_t servers = 0;
    for (pid_t child : Children("self")) {
        if (CommandName(child) != "velmora-hlsl-server")
            continue;
        for (pid_t server : Children(std::to_string(child)))
            servers += CommandName(server) == "velmora-hlsl-server" ? 1 : 0;
    }
    return servers;
}

TEST(CompileServers, ThreadsCompilingAtOnceGetTheSerialResults)
{
    const std::vector<hlsl::CompileResult> expected = SerialResults();
    ASSERT_TRUE(expected[0].succeeded) << expected[0].messages;
    ASSERT_FALSE(expected[4].succeeded);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < 6; ++t)
        threads.emplace_back(CompileAll, t, 3, std::cref(expected));
    for (std::thread& thread : threads)
        thread.join();
    // Six threads shared at most the three servers allowed, and they stay for the next compiles.
    const size_t servers = RunningServers();
    EXPECT_GE(servers, 1u);
    EXPECT_LE(servers, 3u);
}

// A server started by a thread that has ended still serves the threads that remain.
TEST(CompileServers, OutliveTheThreadThatStartedThem)
{
    const std::vector<hlsl::CompileResult> expected = SerialResults();
    std::vector<std::thread> threads;
    for (size_t t = 0; t < 3; ++t)
        threads.emplace_back(CompileAll, t, 1, std::cref(expected));
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < 3; ++i)
        CompileAll(0, 1, expected);
}

// Sources that crash glslang, then a slow macro bomb, compiled on one thread while others
// compile as usual: only the hostile compiles fail, each with its own cause, and the others do
// not wait for them.
TEST(CompileServers, AHostileCompileFailsAloneWhileOthersCompile)
{
    const std::vector<hlsl::CompileResult> expected = SerialResults();
    // A macro that expands to 2^20 tokens: a long time of glslang's, then an error (or, on a
    // busy machine, the server's time limit).
    std::string bomb = "#define M0 x x\n";
    for (int i = 1; i <= 19; ++i)
        bomb += "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + " M" + std::to_string(i - 1) + "\n";
    bomb += "float4 main() : SV_Target { return M19; }\n";
    struct Hostile {
        std::string path;
        std::string source;
        const char* profile;
        const char* message;
    };
    std::vector<Hostile> hostiles;
    for (const char* crasher : {"glslang_crash_uniform_block.hlsl", "glslang_crash_entry_point_io.hlsl"}) {
        const std::string path = std::string("tests/faults/data/") + crasher;
        hostiles.push_back({path, FileText(path), "hs_5_0", "the HLSL compiler crashed (signal "});
    }
    hostiles.push_back({"bomb.hlsl", bomb, "ps_5_0", "bomb.hlsl"});

    std::atomic<bool> slowStarted = false;
    std::atomic<bool> hostileDone = false;
    std::atomic<int> roundsDuringSlow = 0;
    std::thread hostileThread([&] {
        for (const Hostile& hostile : hostiles) {
            slowStarted = &hostile == &hostiles.back();
            const hlsl::CompileResult result = hlsl::CompileSource(
                hostile.source, hostile.path, hostile.profile[0] == 'h' ? "HSMain" : "main", hostile.profile, {});
            EXPECT_FALSE(result.succeeded) << hostile.path;
            EXPECT_THAT(result.messages, ::testing::HasSubstr(hostile.message)) << hostile.path;
            EXPECT_THAT(result.messages, ::testing::HasSubstr(": error: ")) << hostile.path;
        }
        hostileDone = true;
    });
    std::vector<std::thread> others;
    for (size_t t = 0; t < 2; ++t) {
        others.emplace_back([&, t] {
            while (!hostileDone) {
                const bool duringSlow = slowStarted;
                CompileAll(t, 1, expected);
                if (duringSlow && !hostileDone)
                    ++roundsDuringSlow;
            }
        });
    }
    hostileThread.join();
    for (std::thread& thread : others)
        thread.join();
    // Whole rounds of compiles began and ended while the slow one ran.
    EXPECT_GE(roundsDuringSlow, 3);
    CompileAll(0, 1, expected);
}

} // namespace

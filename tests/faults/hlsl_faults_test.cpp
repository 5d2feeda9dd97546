// Sources on which the HLSL front end itself (glslang) crashes, found by fuzz_hlsl, and
// sources written to exhaust the compiler: each must be one more failed compile with a message,
// inside the compile server's limits, and the program must go on compiling.
#include <d3dcompiler.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "hlsl/compiler.h"

namespace {

// A file that cannot be opened fails the test without stopping it, and the caller gets an empty
// text.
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
    // The path is relative, so the tests must run from the directory that holds tests/. It also
    // serves as the source name, which is why the expected message starts with it.
    const std::string path = std::string("tests/faults/data/") + GetParam();
    const hlsl::CompileResult result = hlsl::CompileSource(FileText(path), path, "HSMain", "hs_5_0", {});
    EXPECT_FALSE(result.succeeded);
    // The text stops after "signal " so that the test does not depend on which signal ended the
    // compiler.
    EXPECT_THAT(result.messages, ::testing::HasSubstr(path + ": error: the HLSL compiler crashed (signal "));
    EXPECT_TRUE(result.bytecode.spirv.empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, FrontEndCrasher,
                         ::testing::Values("glslang_crash_uniform_block.hlsl",
                                           "glslang_crash_parameter_declaration.hlsl",
                                           "glslang_crash_entry_point_io.hlsl", "glslang_crash_check_index.hlsl"));

// Compiles a crashing source and then a plain one in the same process, so a compiler left unusable
// by the crash would show in the second result.
TEST(FrontEndCrash, LeavesTheCompilerWorking)
{
    const std::string crasher = FileText("tests/faults/data/glslang_crash_uniform_block.hlsl");
    EXPECT_FALSE(hlsl::CompileSource(crasher, "crasher.hlsl", "HSMain", "hs_5_0", {}).succeeded);
    const hlsl::CompileResult result = hlsl::CompileSource(
        "float4 main(float4 p : POSITION) : SV_Position { return p; }", "fine.hlsl", "main", "vs_5_0", {});
    EXPECT_TRUE(result.succeeded) << result.messages;
    EXPECT_FALSE(result.bytecode.spirv.empty());
}

// Serves named sources from memory, as a program's own include handler would.
class MemoryIncludes final : public ID3DInclude {
public:
    explicit MemoryIncludes(std::map<std::string, std::string> files) : mFiles(std::move(files)) {}
    virtual ~MemoryIncludes() = default;

    // Hands out a pointer into the stored string instead of a copy, so this object must outlive
    // the compile and mFiles must not change meanwhile. Close therefore has nothing to free. A
    // name that is not in the map fails the include.
    HRESULT STDMETHODCALLTYPE Open(D3D_INCLUDE_TYPE, LPCSTR name, LPCVOID, LPCVOID* data, UINT* bytes) override
    {
        const auto found = mFiles.find(name);
        if (found == mFiles.end())
            return E_FAIL;
        *data = found->second.data();
        *bytes = static_cast<UINT>(found->second.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Close(LPCVOID) override { return S_OK; }

private:
    std::map<std::string, std::string> mFiles;
};

// Each macro names the one before it twice, so the expansion doubles per level: M0 is 2 tokens, M1
// is 4, and M48 is 2^49, over 5 * 10^14, from a source of about fifty short lines.
std::string MacroBomb()
{
    std::string source = "#define M0 x x\n";
    for (int i = 1; i <= 48; ++i)
        source += "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + " M" + std::to_string(i - 1) + "\n";
    return source + "float4 main() : SV_Target { return M48; }\n";
}

// A depth of 3 gives "return (((1)));". The expression is valid at whatever depth, so only the
// nesting itself can make the compile fail.
std::string NestedParentheses(int depth)
{
    return "float f() { return " + std::string(static_cast<size_t>(depth), '(') + "1" +
           std::string(static_cast<size_t>(depth), ')') + "; }\n";
}

// One row of the table below. The include handler is borrowed: it is null for a source without
// includes, the standard file handler's marker, or a MemoryIncludes that must live as long as the
// table.
struct HostileCase {
    const char* name;
    std::string source;
    const char* sourceName;
    ID3DInclude* includes;
    const char* message; // in the error blob
};

// The figure is a high-water mark that never falls, and RUSAGE_SELF leaves out child processes. A
// difference between two calls is thus the growth of this process's peak, not its present size.
long PeakResidentKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Every hostile source ends as a failed compile with a message that says what happened, within
// the server's time limit, with messages cut at their cap; the calling program stays alive and
// small, and compiles again afterwards.
TEST(HostileSources, EndWithAMessageInsideTheLimits)
{
    // Both handlers are declared before the table because its rows keep their addresses. This one
    // answers a request for self.hlsli with a file that asks for self.hlsli again, so the nesting
    // has no end of its own.
    MemoryIncludes selfIncluding(std::map<std::string, std::string> {{"self.hlsli", "#include \"self.hlsli\"\n"}});
    MemoryIncludes parentheses(std::map<std::string, std::string> {{"parens.hlsli", NestedParentheses(100000)}});
    const HostileCase cases[] = {
        {"include of /dev/zero", "#include \"/dev/zero\"\n", "zero.hlsl", D3D_COMPILE_STANDARD_FILE_INCLUDE,
         "'/dev/zero' is a character device, not a regular file"},
        // glslang gives up on the expansion with errors or the server is stopped at its memory
        // cap, whichever comes first on the machine.
        {"macro bomb", MacroBomb(), "bomb.hlsl", nullptr, "bomb.hlsl"},
        {"self-including file", FileText("tests/faults/data/self_include.hlsl"), "tests/faults/data/self_include.hlsl",
         D3D_COMPILE_STANDARD_FILE_INCLUDE, "nests deeper than 32 files"},
        {"self-including handler file", "#include \"self.hlsli\"\nfloat4 main() : SV_Target { return 1; }\n",
         "handler.hlsl", &selfIncluding, "nests deeper than 32 files"},
        {"10^8 unrolled iterations",
         "float4 main(float4 p : TEXCOORD0) : SV_Target\n{\n    float4 s = 0;\n    [unroll] for (int i = 0; i < "
         "100000000; ++i)\n        s += sin(p * i);\n    return s;\n}\n",
         "unroll.hlsl", nullptr, "unroll.hlsl: error: the HLSL compiler "},
        {"100,000 nested parentheses from a handler",
         "#include \"parens.hlsli\"\nfloat4 main() : SV_Target { return f(); }\n", "parens.hlsl", &parentheses,
         "parens.hlsl: error: the HLSL compiler "},
        {"array of 2^28 floats",
         "static float a[268435456];\nfloat4 main(uint i : TEXCOORD0) : SV_Target { a[i] = 1; return a[i ^ 1]; }\n",
         "array.hlsl", nullptr, "array.hlsl:2: error: the array 'a' needs 268435456 indexable temporary registers"},
    };
    // Taken after the table is built, so the large sources made for it do not count as growth
    // during the compiles.
    const long startKiB = PeakResidentKiB();
    for (const HostileCase& hostile : cases) {
        SCOPED_TRACE(hostile.name);
        const auto started = std::chrono::steady_clock::now();
        // Both start as null, so the checks below do not read leftovers from the case before.
        ID3DBlob* code = nullptr;
        ID3DBlob* errors = nullptr;
        EXPECT_EQ(D3DCompile(hostile.source.data(), hostile.source.size(), hostile.sourceName, nullptr,
                             hostile.includes, "main", "ps_5_0", 0, 0, &code, &errors),
                  E_FAIL);
        // The limit is on wall-clock time and applies to one case, not to the whole loop.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(25));
        EXPECT_EQ(code, nullptr);
        // Fatal, unlike the checks before it, because the next lines dereference the blob.
        ASSERT_NE(errors, nullptr);
        // Reading the buffer as a C string relies on the message ending in a zero byte.
        const std::string text = static_cast<const char*>(errors->GetBufferPointer());
        EXPECT_THAT(text, ::testing::HasSubstr(hostile.message));
        EXPECT_THAT(text, ::testing::HasSubstr(": error: "));
        // The messages may take 64 KiB, with 100 bytes of room beyond that.
        EXPECT_LE(errors->GetBufferSize(), 65536u + 100u);
        errors->Release();
    }
    // The unit is KiB, so 1 << 20 of them allows a growth of less than 1 GiB over all the cases
    // together.
    EXPECT_LT(PeakResidentKiB() - startKiB, 1L << 20);
    const char* fine = "float4 main() : SV_Target { return 1; }";
    ID3DBlob* code = nullptr;
    // The same process must still compile after the whole series, here with no source name,
    // include handler or error blob passed.
    ASSERT_EQ(D3DCompile(fine, std::strlen(fine), NULL, NULL, NULL, "main", "ps_5_0", 0, 0, &code, NULL), S_OK);
    code->Release();
}

} // namespace

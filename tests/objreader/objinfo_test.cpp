/*
 * Runs the objinfo program as a separate process and checks its exit code, standard output and
 * standard error. Objinfo starts it through the shell with both streams sent to files in a
 * temporary folder, then reads them back into a ToolRun. The tests expect 0 for success, 1 when a
 * model or library cannot be read and 2 for wrong arguments. The last test passes the JSON output
 * of each installed model through a Python script and compares the counts with a model loaded in
 * this process.
 */
#include "modelobj.h"
#include "objreader_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {
// An exit code of -1 means that the program did not end normally, for example because a signal
// stopped it.
struct ToolRun {
    int exitCode;
    std::string out;
    std::string err;
};

// Binary mode keeps the bytes as written. A file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The arguments reach the shell as they are, so blanks separate them and a path containing blanks
// needs its own quotes. The folder is removed only after the returned strings have been filled.
ToolRun Objinfo(const std::string& arguments)
{
    const TempFolder folder;
    const std::string command = std::string(OBJINFO_PATH) + " " + arguments + " >" + folder.Path("out") + " 2>" +
                                folder.Path("err");
    // std::system returns a wait status, not the exit code, so it has to be taken apart with the
    // macros from sys/wait.h.
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(folder.Path("out")), ReadAll(folder.Path("err"))};
}

const std::string kModels = "/usr/share/assimp/models/OBJ/";
} // namespace

TEST(Objinfo, SummarisesCountsMaterialsMapsAndRuns)
{
    const ToolRun run = Objinfo(kModels + "spider.obj");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.err.empty()) << run.err;
    for (const char* expected :
         {"triangles   1368", "materials   5", "[0] Skin", "diffuse map .\\wal67ar_small.jpg (found)", "runs        "})
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
}

// Nothing may appear on standard output here, so a script that reads it does not mistake an error
// for a result.
TEST(Objinfo, MissingModelFileIsAnErrorOnStderr)
{
    const ToolRun run = Objinfo("/nonexistent/model.obj");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find("cannot open model file '/nonexistent/model.obj'"), std::string::npos) << run.err;
}

// An unreadable library does not stop the program: the summary is still printed with the default
// material, and the failure shows in the message and the exit code.
TEST(Objinfo, UnreadableLibraryIsReportedAfterTheSummary)
{
    const ToolRun run = Objinfo(kModels + "cube_mtllib_after_g.obj");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("(default only: no library read)"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("cannot read material library 'cube_mtllib_after_g.mat'"), std::string::npos) << run.err;
}

// Covers a missing file name, an unknown option and one file name too many. The code 2 sets these
// apart from files that cannot be read.
TEST(Objinfo, BadArgumentsShowUsage)
{
    for (const char* arguments : {"", "--bogus x.obj", "a.obj b.obj"}) {
        const ToolRun run = Objinfo(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments;
        EXPECT_NE(run.err.find("usage: objinfo"), std::string::npos) << arguments;
    }
}

// Every real model gives one well-formed JSON document holding exactly what ModelOBJ read.
TEST(Objinfo, JsonOfEveryRealModelIsValidAndComplete)
{
    if (!std::filesystem::exists("/usr/bin/python3"))
        GTEST_SKIP() << "python3 is needed to check the JSON";
    const TempFolder folder;
    // The script fails on malformed JSON or when the length of a list disagrees with its count,
    // and either gives a non-zero exit code. Otherwise it prints the vertex and triangle counts
    // for the comparison below.
    const std::string checker = folder.Write("check.py", "import json, sys\n"
                                                         "d = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                                                         "c = d['counts']\n"
                                                         "assert len(d['vertices']) == c['vertices']\n"
                                                         "assert len(d['indices']) == 3 * c['triangles']\n"
                                                         "assert len(d['triangleMaterials']) == c['triangles']\n"
                                                         "assert len(d['meshes']) == c['meshes']\n"
                                                         "print(c['vertices'], c['triangles'])\n");
    for (const char* directory : {"/usr/share/assimp/models/OBJ", "/usr/share/assimp/models/invalid"}) {
        for (const auto& entry : std::filesystem::directory_iterator(directory)) {
            if (entry.path().extension() != ".obj")
                continue;
            const std::string path = entry.path().string();
            const std::string json = folder.Path("model.json");
            const int status = std::system(
                (std::string(OBJINFO_PATH) + " --json '" + path + "' >" + json + " 2>/dev/null").c_str());
            ASSERT_TRUE(WIFEXITED(status)) << path;
            // A code of 1 is allowed because several models may name a library that cannot be
            // read, and the document must be complete even then. Messages are discarded so that
            // they cannot mix with the JSON.
            EXPECT_LE(WEXITSTATUS(status), 1) << path;

            ModelOBJ model;
            ASSERT_TRUE(model.LoadFromFile(path.c_str(), false));
            const std::string counts = folder.Path("counts");
            ASSERT_EQ(std::system(("/usr/bin/python3 " + checker + " " + json + " >" + counts).c_str()), 0) << path;
            // Python's print puts one blank between the numbers and a line break at the end, so
            // the expected text is built in the same way.
            EXPECT_EQ(ReadAll(counts),
                      std::to_string(model.GetVertexCount()) + " " + std::to_string(model.mTriangleCount) + "\n")
                << path;
        }
    }
}

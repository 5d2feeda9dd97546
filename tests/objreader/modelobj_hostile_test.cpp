// Hostile but realistic model files: what the reader refuses or leaves out, and the line it
// writes for each (ModelOBJ::mProblems).
#include "modelobj.h"
#include "obj_scanner.h"
#include "objreader_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {
using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(HostileModels, AByteOrderMarkDoesNotHideTheFirstStatement)
{
    const TempFolder folder;
    ModelOBJ model;
    ASSERT_TRUE(LoadText(model, folder, "\xEF\xBB\xBFv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"));
    EXPECT_EQ(model.mPositionCount, 3);
    EXPECT_EQ(model.mTriangleCount, 1);
    EXPECT_TRUE(model.mProblems.empty());
}

TEST(HostileModels, SkippedFacesAreCountedOncePerReasonWithTheFirstLine)
{
    const TempFolder folder;
    ModelOBJ model;
    ASSERT_TRUE(LoadText(model, folder,
                         "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 2 7\nf 1/1 2/1 3/1\nf 1//1 2//1 3//1\nf 9 1 2\n"));
    EXPECT_EQ(model.mTriangleCount, 1);
    const std::string obj = folder.Path("model.obj");
    EXPECT_THAT(model.mProblems,
                ElementsAre("'" + obj +
                                "': 2 faces skipped in whole or in part, the first on line 5: a corner names a "
                                "position that the file does not define before the face",
                            "'" + obj +
                                "': 1 face skipped in whole or in part, the first on line 6: a corner names a texture "
                                "coordinate that the file does not define before the face",
                            "'" + obj +
                                "': 1 face skipped in whole or in part, the first on line 7: a corner names a normal "
                                "that the file does not define before the face"));
}

TEST(HostileModels, ALineOverTheLimitEndsTheReadingThere)
{
    const TempFolder folder;
    std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n# ";
    text.append(MODELOBJ_MAX_LINE_BYTES, 'x');
    text += "\nf 1 2 3\n";
    ModelOBJ model;
    ASSERT_TRUE(LoadText(model, folder, text));
    EXPECT_EQ(model.mTriangleCount, 1);
    ASSERT_EQ(model.mProblems.size(), 1u);
    EXPECT_THAT(model.mProblems[0],
                HasSubstr("line 5 is longer than the 16.0 MiB a line may take; the file is read up to it"));
}

TEST(HostileModels, NonRegularFilesAreRefusedWithoutWaiting)
{
    const TempFolder folder;
    const std::string fifo = folder.Path("fifo.obj");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* kind;
    } cases[] = {{fifo, "a FIFO"}, {"/dev/zero", "a character device"}, {folder.Root().string(), "a folder"}};
    for (const auto& entry : cases) {
        ModelOBJ model;
        EXPECT_FALSE(model.LoadFromFile(entry.path.c_str(), false)) << entry.path;
        EXPECT_THAT(model.mProblems, ElementsAre("'" + entry.path + "' is " + entry.kind + ", not a regular file"));
    }
}

TEST(HostileModels, ALibraryThatIsADeviceLeavesTheDefaultMaterialAndSaysSo)
{
    const TempFolder folder;
    ASSERT_EQ(symlink("/dev/zero", folder.Path("zero.mtl").c_str()), 0);
    ModelOBJ model;
    ASSERT_TRUE(model.LoadFromFile(
        folder.Write("model.obj", "mtllib zero.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n").c_str(), false));
    EXPECT_EQ(model.mMaterials.size(), 1u);
    EXPECT_THAT(model.mProblems, ElementsAre("'" + folder.Path("zero.mtl") +
                                             "' is a character device, not a regular file; its materials are missing"));
}
} // namespace

/*
 * Builds meshes from OBJ files through Mesh::CreateFromOBJ and checks buffer sizes, subset order,
 * texture lookup and the ways creation can fail. Tests write small models into a scratch folder or
 * read installed sample models, create the mesh while debug output is captured, and then inspect
 * its buffers and subsets. A failure shows up as a null mesh with a traced call, with a plain
 * message line, or with no trace at all, depending on the cause. Meshes and effects are released
 * before the base fixture's tear-down checks the device for live objects.
 */
#include <windows.h>
#include <d3d11.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "device_test_support.h"
#include "effect.h"
#include "mesh.h"

using namespace velmora_test;

namespace {

// File names are appended directly, so the closing slash is needed. The tests that use this folder
// need the sample models installed.
const char kModels[] = "/usr/share/assimp/models/OBJ/";

// A folder of its own for the files one test writes, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder()
    {
        // mkdtemp creates the folder and overwrites the six X characters in place, so it needs a
        // writable string that ends with them.
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora_obj_XXXXXX").string();
        mPath = mkdtemp(pattern.data());
    }
    ~ScratchFolder() { std::filesystem::remove_all(mPath); }

    std::string Write(const std::string& name, const std::string& text) const
    {
        // The stream is a temporary and closes at the end of the statement, so the text is on disk
        // before the path is handed to a reader.
        std::ofstream(mPath / name) << text;
        return (mPath / name).string();
    }

    // Copies under a new name, so that a material file can refer to a picture by a name the test
    // chose. copy_file throws if the name is already taken in the folder.
    std::string CopyIn(const std::string& source, const std::string& name) const
    {
        std::filesystem::copy_file(source, mPath / name);
        return (mPath / name).string();
    }

    const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

// A unit cube, one normal per side, corners position//normal: 24 distinct vertices.
const char kCube[] = "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
                     "vn 0 0 -1\nvn 0 0 1\nvn -1 0 0\nvn 1 0 0\nvn 0 -1 0\nvn 0 1 0\n"
                     "f 1//1 4//1 3//1 2//1\nf 5//2 6//2 7//2 8//2\nf 1//3 5//3 8//3 4//3\n"
                     "f 2//4 3//4 7//4 6//4\nf 1//5 2//5 6//5 5//5\nf 4//6 8//6 7//6 3//6\n";

// Three triangles, one per material run; the middle one translucent.
const char kThreeRunsObj[] = "mtllib runs.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                             "usemtl first\nf 1 2 3\nusemtl glass\nf 1 3 2\nusemtl last\nf 2 1 3\n";
// Each material has one pure colour, so a subset's diffuse value tells which run it came from;
// green is the translucent one. The other two give no d value and count as opaque.
const char kThreeRunsMtl[] = "newmtl first\nKd 1 0 0\nnewmtl glass\nKd 0 1 0\nd 0.5\nnewmtl last\nKd 0 0 1\n";

class MeshObjTest : public DeviceTest {
protected:
    void SetUp() override
    {
        // The base comes first because the effect is created on its device.
        DeviceTest::SetUp();
        mpEffect = Effect::Create(mpDeviceManager, "tests/framework_gl/shaders/textured.hlsl", "VSMain", "PSMain", NULL,
                                  NULL, NULL, false);
        ASSERT_NE(mpEffect, nullptr);
    }

    void TearDown() override
    {
        // The effect is null if SetUp stopped early, and TearDown runs even then. It has to go
        // before the base's tear-down, which checks for objects still alive on the device.
        if (mpEffect) {
            mpEffect->Release();
            delete mpEffect;
        }
        DeviceTest::TearDown();
    }

    // Creates the mesh with the fixture's effect and returns null when the factory does. The
    // capture ends before returning, so the output holds only what creation wrote.
    Mesh* Create(const std::string& path, std::string* pOutput = NULL)
    {
        DebugOutputCapture capture;
        Mesh* pMesh = Mesh::CreateFromOBJ(mpDeviceManager, path.c_str(), mpEffect);
        std::string output = capture.Stop();
        if (pOutput)
            *pOutput = output;
        return pMesh;
    }

    Effect* mpEffect = NULL;
};

TEST_F(MeshObjTest, CubeGives768ByteVertexBufferAnd72ByteIndexBuffer)
{
    ScratchFolder folder;
    Mesh* pMesh = Create(folder.Write("cube.obj", kCube));
    ASSERT_NE(pMesh, nullptr);

    D3D11_BUFFER_DESC vertexDesc, indexDesc;
    pMesh->mpVertexBuffer->GetDesc(&vertexDesc);
    pMesh->mpIndexBuffer->GetDesc(&indexDesc);
    // Six sides with four corners each give 24 vertices, as a position shared by three sides needs
    // three normals; at 32 bytes each that is 768.
    EXPECT_EQ(vertexDesc.ByteWidth, 768u);
    // Six quads split into two triangles each make 36 indices, and at 2 bytes each that is 72.
    EXPECT_EQ(indexDesc.ByteWidth, 72u);
    EXPECT_EQ(pMesh->GetSubsetCount(), 1);
    EXPECT_EQ(pMesh->GetSubset(0)->indexCount, 36);
    // The cube names no material, so its single subset has no picture.
    EXPECT_EQ(pMesh->GetSubset(0)->mpDiffuseMap, nullptr);
    Free(pMesh);
}

TEST_F(MeshObjTest, SpiderGetsOneTexturedSubsetPerMaterialRun)
{
    std::string output;
    Mesh* pMesh = Create(std::string(kModels) + "spider.obj", &output);
    ASSERT_NE(pMesh, nullptr) << output;

    EXPECT_EQ(CountTraces(output), 0) << output;
    ASSERT_GT(pMesh->GetSubsetCount(), 5);
    int drawn = 0;
    for (int i = 0; i < pMesh->GetSubsetCount(); ++i) {
        EXPECT_NE(pMesh->GetSubset(i)->mpDiffuseMap, nullptr) << "subset " << i;
        drawn += pMesh->GetSubset(i)->indexCount;
    }
    // The subsets together must cover the whole index buffer; a run lost or counted twice while
    // grouping by material would change the sum.
    EXPECT_EQ(drawn, pMesh->GetIndexCount());
    Free(pMesh);
}

TEST_F(MeshObjTest, TranslucentRunBecomesTheLastSubset)
{
    ScratchFolder folder;
    // The material file is written first because the model's mtllib line makes the factory read it
    // during creation.
    folder.Write("runs.mtl", kThreeRunsMtl);
    Mesh* pMesh = Create(folder.Write("runs.obj", kThreeRunsObj));
    ASSERT_NE(pMesh, nullptr);

    ASSERT_EQ(pMesh->GetSubsetCount(), 3);
    // The runs start at indices 0, 3 and 6 in file order, and the translucent one is second.
    // Finding start 3 in the last subset shows that the subsets are reordered while the indices
    // stay where they were.
    EXPECT_EQ(pMesh->GetSubset(2)->startIndex, 3);
    EXPECT_EQ(pMesh->GetSubset(2)->diffuse.y, 1.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pMesh->GetSubset(i)->indexCount, 3);
    Free(pMesh);
}

// The factory builds texture paths as folder + "\" + name; the image loader reads a
// backslash as a separator.
TEST_F(MeshObjTest, TexturesAndBumpMapsAreLookedForInTheModelsFolder)
{
    ScratchFolder folder;
    // The pictures get names that exist only in this folder, and the material file gives them
    // without a path, so they can be found only through the folder of the model.
    folder.CopyIn(std::string(kModels) + "wal67ar_small.jpg", "first.jpg");
    folder.CopyIn(std::string(kModels) + "wal69ar_small.jpg", "second.jpg");
    folder.CopyIn(std::string(kModels) + "drkwood2.jpg", "first_bump.jpg");
    folder.CopyIn(std::string(kModels) + "engineflare1.jpg", "second_bump.jpg");
    folder.Write("bumpy.mtl", "newmtl one\nmap_Kd first.jpg\nmap_bump first_bump.jpg\n"
                              "newmtl two\nmap_Kd second.jpg\nmap_bump second_bump.jpg\n");
    std::string path = folder.Write("bumpy.obj", "mtllib bumpy.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                                                 "usemtl one\nf 1 2 3\nusemtl two\nf 1 3 2\n");

    std::string output;
    Mesh* pMesh = Create(path, &output);
    ASSERT_NE(pMesh, nullptr) << output;

    // The count is asserted first because the loop below reads two subsets.
    ASSERT_EQ(pMesh->GetSubsetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(pMesh->GetSubset(i)->mpDiffuseMap, nullptr) << "subset " << i;
        EXPECT_NE(pMesh->GetSubset(i)->mpNormalMap, nullptr) << "subset " << i;
    }
    Free(pMesh);
}

TEST_F(MeshObjTest, BareFileNameLooksInTheCurrentFolder)
{
    ScratchFolder folder;
    folder.CopyIn(std::string(kModels) + "SpiderTex.jpg", "tex.jpg");
    folder.Write("bare.mtl", "newmtl skin\nmap_Kd tex.jpg\n");
    folder.Write("bare.obj", "mtllib bare.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl skin\nf 1 2 3\n");
    // The shader is compiled already; only the model and its files are read from here.
    std::filesystem::path previous = std::filesystem::current_path();
    // The bare name has no folder part to put before the texture's name, so the lookup must fall
    // back on the current folder.
    std::filesystem::current_path(folder.Path());

    Mesh* pMesh = Create("bare.obj");

    // The current folder belongs to the whole process, so it is restored before any assertion can
    // leave the test and before the scratch folder is removed.
    std::filesystem::current_path(previous);
    ASSERT_NE(pMesh, nullptr);
    EXPECT_NE(pMesh->GetSubset(0)->mpDiffuseMap, nullptr);
    Free(pMesh);
}

TEST_F(MeshObjTest, MissingTextureTracesOnceAndGivesNull)
{
    ScratchFolder folder;
    folder.CopyIn(std::string(kModels) + "SpiderTex.jpg", "present.jpg");
    // The material with a picture is used first, so one texture is already loaded when the absent
    // one fails and the cleanup has something to release.
    folder.Write("holes.mtl", "newmtl fine\nmap_Kd present.jpg\nnewmtl broken\nmap_Kd absent.jpg\n");
    std::string path = folder.Write("holes.obj", "mtllib holes.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                                                 "usemtl fine\nf 1 2 3\nusemtl broken\nf 1 3 2\n");

    std::string output;
    EXPECT_EQ(Create(path, &output), nullptr);

    // The live-object check of TearDown shows the first subset's view and the buffers went too.
    EXPECT_EQ(CountTraces(output), 1) << output;
    EXPECT_NE(output.find("hr = D3DX11CreateShaderResourceViewFromFileA(pMesh->mpDeviceManager->mpDevice, "
                          "assetFileName.c_str(), NULL, NULL, &material.mpDiffuseMap, NULL)"),
              std::string::npos)
        << output;
}

TEST_F(MeshObjTest, MissingFileGivesOneLineNamingItAndNull)
{
    std::string output;
    EXPECT_EQ(Create("tests/framework_gl/absent.obj", &output), nullptr);
    // A file that cannot be opened is reported as a plain line with the system's reason, not as
    // the trace of a failed call.
    EXPECT_EQ(CountTraces(output), 0) << output;
    EXPECT_NE(
        output.find("Mesh::CreateFromOBJ: cannot open 'tests/framework_gl/absent.obj': No such file or directory\n"),
        std::string::npos)
        << output;
}

TEST_F(MeshObjTest, ModelOverTheSixteenBitLimitIsRefusedWithOneLine)
{
    // 21,846 triangles with three positions each: 65,538 vertices.
    std::string text;
    // Each triangle has its own x, so no two share a corner and none can be merged. Negative
    // indices count back from the latest position, so -3 -2 -1 names the three just written. One
    // triangle fewer would give 65,535 vertices, which still fits.
    for (int t = 0; t < 21846; ++t)
        text += "v " + std::to_string(t) + " 0 0\nv " + std::to_string(t) + " 1 0\nv " + std::to_string(t) +
                " 0 1\nf -3 -2 -1\n";
    ScratchFolder folder;
    std::string path = folder.Write("large.obj", text);

    std::string output;
    EXPECT_EQ(Create(path, &output), nullptr);

    EXPECT_EQ(CountTraces(output), 0) << output;
    EXPECT_NE(output.find("has 65538 vertices; 16-bit indices address at most 65536"), std::string::npos) << output;
}

TEST_F(MeshObjTest, LayoutTheEffectCannotTakeGivesNullWithoutTrace)
{
    // The entry point must ask for an input that the mesh's vertex layout does not supply; the
    // shader itself compiles, so the mismatch appears only when the mesh is created.
    Effect* pMismatched = Effect::Create(mpDeviceManager, "tests/framework_gl/shaders/flat.hlsl", "VSNeedsColour",
                                         "PSMain", NULL, NULL, NULL, false);
    ASSERT_NE(pMismatched, nullptr);
    ScratchFolder folder;
    std::string path = folder.Write("cube.obj", kCube);

    DebugOutputCapture capture;
    // Calls the factory directly because the Create helper passes the fixture's own effect.
    Mesh* pMesh = Mesh::CreateFromOBJ(mpDeviceManager, path.c_str(), pMismatched);
    std::string output = capture.Stop();

    EXPECT_EQ(pMesh, nullptr);
    EXPECT_EQ(CountTraces(output), 0) << output;
    // A layout mismatch must not open a message box either, which would halt an unattended run.
    EXPECT_EQ(capture.MessageBoxCount(), 0);
    pMismatched->Release();
    delete pMismatched;
}

} // namespace

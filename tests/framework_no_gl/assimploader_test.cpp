/*
 * Runs real model files, damaged files and hand-built materials through AssimpLoader, GetFolder
 * and ReadMaterial, and checks the mesh data, texture paths and debug lines that come out. The
 * file tests share a fixture that routes debug output into a list, so a test can demand the exact
 * lines a load writes, or none. LoadOrFail covers files that must load, ExpectRefused those that
 * must not. Files the tests write go to a folder named after the process, which a global test
 * environment removes at the end. The expected counts and coordinates belong to the sample models
 * installed with Assimp, so another edition of those models can change them.
 */
#include "assimploader.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "win32_hooks.h"

namespace {

using testing::HasSubstr;

const std::string kModels = "/usr/share/assimp/models/";

// Files written by this process, apart from those of other test runs at the same time.
std::string ScratchDir()
{
    // The process id keeps parallel runs apart. The path ends in "/", so callers append a file
    // name directly. Creating a folder that already exists is no error, which lets each caller ask
    // for the path without checking first.
    const std::string dir = testing::TempDir() + "velmora_assimploader_" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(dir);
    return dir;
}

// GoogleTest runs an environment's TearDown after the last test, so files written by one test stay
// in place for the rest of the run. Asking ScratchDir for the path also creates the folder, so
// removal works even when no test wrote anything.
class ScratchCleanup : public testing::Environment {
public:
    void TearDown() override { std::filesystem::remove_all(ScratchDir()); }
};

// Initialising this constant is what registers the environment, ahead of the test run. GoogleTest
// takes ownership of the object, so nothing here may delete it.
testing::Environment* const kScratchCleanup = testing::AddGlobalTestEnvironment(new ScratchCleanup);

// What a texture path names on this system, where only "/" separates folders.
std::string OnDisk(std::string path)
{
    // Used for existence checks only; the comparisons of path text keep the backslashes. For
    // example "models/OBJ\.\SpiderTex.jpg" becomes "models/OBJ/./SpiderTex.jpg", which the file
    // system can resolve.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

class AssimpLoaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The text is copied into a string because a string_view need not stay valid after the
        // call. The sink holds a pointer to this fixture, which is why TearDown has to take it out
        // again: each test gets a new fixture object, and a sink left behind would write into a
        // destroyed one.
        win32::SetDebugOutputSink([this](std::string_view text) { mDebugOutput.emplace_back(text); });
    }
    void TearDown() override { win32::SetDebugOutputSink({}); }

    // Loads a file that must be read; the result belongs to the test.
    std::unique_ptr<MeshData> LoadOrFail(const std::string& path)
    {
        // Starts as null so that the check below can tell whether Load stored a result. The checks
        // are EXPECT and not ASSERT because GoogleTest's fatal macros work only in functions
        // returning void. The unique_ptr frees the result with delete, so Load must hand out an
        // object made with new.
        MeshData* pMeshData = NULL;
        EXPECT_TRUE(mLoader.Load(path.c_str(), &pMeshData)) << path;
        EXPECT_NE(pMeshData, nullptr);
        return std::unique_ptr<MeshData>(pMeshData);
    }

    // A refused file must leave the caller's pointer exactly as it was.
    void ExpectRefused(const std::string& path)
    {
        // A real address is used as the starting value because a null one could not show the
        // difference between a pointer left alone and one reset to null.
        MeshData sentinel;
        MeshData* pMeshData = &sentinel;
        EXPECT_FALSE(mLoader.Load(path.c_str(), &pMeshData)) << path;
        EXPECT_EQ(pMeshData, &sentinel);
    }

    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        const std::string path = ScratchDir() + name;
        // The stream is a temporary, closed at the end of this statement, so the bytes are on file
        // before the path is returned. Binary mode keeps them unaltered, and an existing file of
        // the same name is replaced.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Cuts a file short for the truncation cases. A count larger than the file gives the whole
    // file, because the string is resized to what was actually read; a file that cannot be opened
    // gives no bytes.
    std::string FirstBytesOf(const std::string& path, size_t count)
    {
        std::ifstream in(path, std::ios::binary);
        std::string bytes(count, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(count));
        bytes.resize(static_cast<size_t>(in.gcount()));
        return bytes;
    }

    // One loader serves all loads of a test, so in the tests that loop over cases it also has to
    // keep working after a refused file.
    AssimpLoader mLoader;
    // Lines in the order they arrived. Tests that load several files clear it before each load,
    // otherwise their counts would include earlier lines.
    std::vector<std::string> mDebugOutput;
};

// Pins the flags as a number, as a list of names and as a combination of Assimp's presets, so a
// change to the constant, or to the meaning of a preset, shows up here.
TEST(AssimpLoaderFlags, AreTheSixteenNamedPostProcessingSteps)
{
    const unsigned int named = aiProcess_CalcTangentSpace | aiProcess_JoinIdenticalVertices | aiProcess_MakeLeftHanded |
                               aiProcess_Triangulate | aiProcess_GenSmoothNormals | aiProcess_SplitLargeMeshes |
                               aiProcess_PreTransformVertices | aiProcess_LimitBoneWeights |
                               aiProcess_ImproveCacheLocality | aiProcess_RemoveRedundantMaterials |
                               aiProcess_SortByPType | aiProcess_FindDegenerates | aiProcess_FindInvalidData |
                               aiProcess_GenUVCoords | aiProcess_FlipUVs | aiProcess_FlipWindingOrder;
    EXPECT_EQ(AssimpLoader::PostProcessFlags, 0x1879BCFu);
    EXPECT_EQ(AssimpLoader::PostProcessFlags, named);
    EXPECT_EQ(std::popcount(AssimpLoader::PostProcessFlags), 16);
    // The quality preset brings 12 steps, the left-handed conversion 3 (handedness, UVs, winding),
    // and pre-transforming the vertices is the sixteenth.
    EXPECT_EQ(AssimpLoader::PostProcessFlags,
              static_cast<unsigned int>(aiProcessPreset_TargetRealtime_Quality | aiProcess_ConvertToLeftHanded |
                                        aiProcess_PreTransformVertices));
}

TEST(AssimpLoaderFolder, IsThePathUpToItsLastSeparatorEndingInABackslash)
{
    // Either kind of slash counts as a separator, and the last one in the path decides. Only that
    // one is turned into a backslash; earlier ones stay as written, so "a\b/c.obj" gives "a\b\"
    // while "a/b\c.obj" gives "a/b\".
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"Assets\\SpaceCar\\car.obj", "Assets\\SpaceCar\\"},
        {"car.obj", ""},
        {"", ""},
        {"models/OBJ/spider.obj", "models/OBJ\\"},
        {"a\\b/c.obj", "a\\b\\"},
        {"a/b\\c.obj", "a/b\\"},
        {"/spider.obj", "\\"},
        {"Assets\\", "Assets\\"},
    };
    for (const auto& c : cases) {
        // The old content must be replaced, not appended to, even when the path has no separator
        // to find.
        std::string folder = "left over";
        GetFolder(c.path, folder);
        EXPECT_EQ(folder, c.folder) << "path \"" << c.path << "\"";
    }
}

TEST_F(AssimpLoaderTest, SeveralMeshesGetTheirOwnIndexRangesMaterialsAndNodePlacement)
{
    // Four cubes of 8 vertices and 12 triangles, each with its own material and node translation.
    const std::unique_ptr<MeshData> data = LoadOrFail(kModels + "BLEND/4Cubes4Mats_248.blend");
    ASSERT_EQ(data->vertexCount, 32);
    // 4 cubes of 12 triangles with 3 indices each make 144; the 4 times 8 vertices make 32.
    ASSERT_EQ(data->indexCount, 144);
    ASSERT_EQ(data->subsetCount, 4);
    EXPECT_TRUE(mDebugOutput.empty());

    // Different values per mesh show that each subset got its own material and position. They
    // follow the order in which the importer delivers the meshes.
    const float diffuseRed[4] = {0.860641f, 0.848513f, 0.229976f, 0.229976f};
    const float centreX[4] = {-2.64216f, -2.64216f, 0.0f, 0.0f};
    const float centreY[4] = {0.0187416f, -2.90501f, -2.90501f, 0.0f};
    for (int s = 0; s < 4; ++s) {
        const SubsetData& subset = data->subsets[s];
        EXPECT_EQ(subset.startIndex, 36 * s);
        EXPECT_EQ(subset.indexCount, 36);
        EXPECT_NEAR(subset.diffuse.x, diffuseRed[s], 1e-5f) << "subset " << s;
        EXPECT_EQ(subset.diffuse.w, 1.0f);
        // The model gives "$mat.shininess" without "$mat.shinpercent".
        EXPECT_EQ(subset.shininess, 0.0f);
        EXPECT_TRUE(subset.diffuseMapPath.empty());
        EXPECT_TRUE(subset.normalMapPath.empty());
        // The importer has already moved the vertices; every node's matrix is the identity.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(subset.world.m[i / 4][i % 4], i % 5 == 0 ? 1.0f : 0.0f);

        // Averages the corners over the indices, not over the vertices. In each square face the
        // two corners on the splitting diagonal count twice and the other two once, but both pairs
        // have the face's centre as their middle, so the mean of all 36 is still the cube's
        // centre.
        float sumX = 0, sumY = 0, sumZ = 0;
        for (int i = subset.startIndex; i < subset.startIndex + subset.indexCount; ++i) {
            // The second and later meshes' indices are raised by the vertices before them.
            ASSERT_GE(data->indices[i], 8 * s);
            // Subset 2, for example, may use only vertices 16 to 23. ASSERT stops the test before
            // a bad index is used to read the vertex array.
            ASSERT_LT(data->indices[i], 8 * s + 8);
            const Vertex& vertex = data->vertices[data->indices[i]];
            sumX += vertex.position.x;
            sumY += vertex.position.y;
            sumZ += vertex.position.z;
        }
        EXPECT_NEAR(sumX / 36, centreX[s], 1e-4f) << "subset " << s;
        EXPECT_NEAR(sumY / 36, centreY[s], 1e-4f) << "subset " << s;
        EXPECT_NEAR(sumZ / 36, 0.0f, 1e-4f) << "subset " << s;
    }
}

TEST_F(AssimpLoaderTest, AModelWithoutTextureCoordinatesGetsZeroInEveryVertex)
{
    const std::unique_ptr<MeshData> data = LoadOrFail(kModels + "BLEND/4Cubes4Mats_248.blend");
    for (int v = 0; v < data->vertexCount; ++v) {
        EXPECT_EQ(data->vertices[v].texCoord.x, 0.0f);
        EXPECT_EQ(data->vertices[v].texCoord.y, 0.0f);
        // Normals do not depend on texture coordinates, so they must still arrive with length 1.
        // The squared length is compared, which needs no square root.
        const XMFLOAT3& n = data->vertices[v].normal;
        EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-4f) << "vertex " << v;
    }
}

TEST_F(AssimpLoaderTest, TexturesBesideTheModelArePutBehindItsFolder)
{
    const std::string path = kModels + "OBJ/spider.obj";
    const std::unique_ptr<MeshData> data = LoadOrFail(path);
    // The folder part keeps its forward slashes except for the last one, so the expected path
    // mixes both kinds.
    const std::string folder = kModels + "OBJ\\";
    ASSERT_EQ(data->subsetCount, 4);
    const char* textures[4] = {".\\wal67ar_small.jpg", ".\\SpiderTex.jpg", ".\\drkwood2.jpg", ".\\engineflare1.jpg"};
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(data->subsets[s].diffuseMapPath, folder + textures[s]);
        EXPECT_TRUE(std::filesystem::exists(OnDisk(data->subsets[s].diffuseMapPath)))
            << data->subsets[s].diffuseMapPath;
        EXPECT_TRUE(data->subsets[s].normalMapPath.empty());
    }
    // One non-zero coordinate is enough to show that they are copied from the model; zero is what
    // a model without them would give.
    bool anyTexCoord = false;
    for (int v = 0; v < data->vertexCount; ++v)
        anyTexCoord |= data->vertices[v].texCoord.x != 0.0f || data->vertices[v].texCoord.y != 0.0f;
    EXPECT_TRUE(anyTexCoord);
}

TEST_F(AssimpLoaderTest, PointAndLineMeshesAreLeftOutAndSaidSo)
{
    // spider.obj: the importer splits one node's mesh into points (mesh 2), lines (mesh 3) and
    // triangles (mesh 4); the triangle meshes have 260, 80, 896 and 76 faces.
    const std::string path = kModels + "OBJ/spider.obj";
    const std::unique_ptr<MeshData> data = LoadOrFail(path);
    // The importer's own mesh numbers appear in the lines, counted before anything is left out.
    // Mesh 4 therefore becomes subset 2.
    ASSERT_EQ(mDebugOutput.size(), 2u);
    EXPECT_EQ(mDebugOutput[0], "AssimpLoader: \"" + path +
                                   "\" mesh 2 left out: it has faces of fewer than three indices (points or lines)\n");
    EXPECT_EQ(mDebugOutput[1], "AssimpLoader: \"" + path +
                                   "\" mesh 3 left out: it has faces of fewer than three indices (points or lines)\n");

    // Sums over the triangle meshes alone: 1536 vertices and 3936 indices. The two meshes left out
    // must not leave a gap in either array.
    EXPECT_EQ(data->vertexCount, 331 + 108 + 1025 + 72);
    EXPECT_EQ(data->indexCount, 3 * (260 + 80 + 896 + 76));
    // Running totals: the subsets start at indices 0, 780, 1020 and 3708, and their vertices at 0,
    // 331, 439 and 1464.
    const int starts[4] = {0, 3 * 260, 3 * (260 + 80), 3 * (260 + 80 + 896)};
    const int firstVertex[4] = {0, 331, 331 + 108, 331 + 108 + 1025};
    for (int s = 0; s < 4; ++s) {
        const SubsetData& subset = data->subsets[s];
        EXPECT_EQ(subset.startIndex, starts[s]);
        const WORD* begin = data->indices + subset.startIndex;
        const WORD* end = begin + subset.indexCount;
        // The smallest index of a subset is its mesh's vertex 0 raised by the vertices before it.
        // A wrong offset, such as one that counted the left-out meshes, would show here.
        EXPECT_EQ(*std::min_element(begin, end), firstVertex[s]) << "subset " << s;
    }
    for (int i = 0; i < data->indexCount; ++i)
        ASSERT_LT(data->indices[i], data->vertexCount);
}

TEST_F(AssimpLoaderTest, MeshesWithoutNormalsAreLeftOutAndSaidSo)
{
    // Points (mesh 0) and lines (mesh 1) get no normals from the importer; mesh 2 is a cube.
    const std::string path = kModels + "OBJ/testmixed.obj";
    const std::unique_ptr<MeshData> data = LoadOrFail(path);
    ASSERT_EQ(mDebugOutput.size(), 2u);
    EXPECT_THAT(mDebugOutput[0], HasSubstr("mesh 0 left out"));
    EXPECT_THAT(mDebugOutput[1], HasSubstr("mesh 1 left out"));
    // Subsets are numbered over the kept meshes, so the cube, mesh 2 in the importer's count, is
    // subset 0 and starts at index 0.
    ASSERT_EQ(data->subsetCount, 1);
    EXPECT_EQ(data->vertexCount, 8);
    EXPECT_EQ(data->indexCount, 36);
    EXPECT_EQ(data->subsets[0].startIndex, 0);
    EXPECT_EQ(data->subsets[0].indexCount, 36);
}

TEST_F(AssimpLoaderTest, TexturesInAnotherFolderKeepTheRelativeNameTheMaterialGives)
{
    const std::unique_ptr<MeshData> data = LoadOrFail(kModels + "Collada/kwxport_test_vcolors.dae");
    ASSERT_EQ(data->subsetCount, 3);
    const std::string folder = kModels + "Collada\\";
    // The material's name is appended as it stands, without resolving "./..". The file system does
    // that later: "Collada/./../X/bottom.tga" leads to the X folder beside Collada.
    EXPECT_EQ(data->subsets[0].diffuseMapPath, folder + "./../X/bottom.tga");
    for (int s = 0; s < 3; ++s)
        EXPECT_TRUE(std::filesystem::exists(OnDisk(data->subsets[s].diffuseMapPath)))
            << data->subsets[s].diffuseMapPath;
}

TEST_F(AssimpLoaderTest, AnAbsoluteTextureNameIsStillPutBehindTheModelsFolder)
{
    const std::unique_ptr<MeshData> data = LoadOrFail(kModels + "X/kwxport_test_cubewithvcolors.x");
    ASSERT_EQ(data->subsetCount, 3);
    // Only the text is compared here. The joined path has a drive letter in its middle and is not
    // expected to name an existing file.
    EXPECT_EQ(data->subsets[0].diffuseMapPath,
              kModels + "X\\" + "C:\\code\\sourceforge\\kwxport\\trunkMerged\\test\\data\\bottom.tga");
}

TEST_F(AssimpLoaderTest, BackslashesInTheModelPathWork)
{
    // With "/" as this system's only separator, the path as written names no file in the OBJ
    // folder, yet the load must reach the same model as the forward-slash spelling.
    const std::string path = kModels + "OBJ\\spider.obj";
    const std::unique_ptr<MeshData> data = LoadOrFail(path);
    ASSERT_EQ(data->subsetCount, 4);
    EXPECT_EQ(data->subsets[1].diffuseMapPath, kModels + "OBJ\\.\\SpiderTex.jpg");
}

TEST_F(AssimpLoaderTest, AModelPathWithoutFolderGivesBareTextureNames)
{
    // The library is copied along because the texture names come from it. The textures themselves
    // are not needed, as only their names are compared.
    const std::string copy = ScratchDir() + "spider_copy";
    std::filesystem::create_directories(copy);
    for (const char* name : {"spider.obj", "spider.mtl"})
        std::filesystem::copy_file(kModels + "OBJ/" + name, copy + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
    // The working directory belongs to the whole process. It is put back before the first ASSERT,
    // which could leave the test early and make later tests that use relative paths look in the
    // wrong folder.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(copy);
    MeshData* pMeshData = NULL;
    const bool read = mLoader.Load("spider.obj", &pMeshData);
    std::filesystem::current_path(previous);
    ASSERT_TRUE(read);
    const std::unique_ptr<MeshData> data(pMeshData);
    ASSERT_EQ(data->subsetCount, 4);
    EXPECT_EQ(data->subsets[1].diffuseMapPath, ".\\SpiderTex.jpg");
}

TEST_F(AssimpLoaderTest, ASceneWithoutMeshesGivesAnEmptyMeshData)
{
    // Text the OBJ reader accepts but finds no geometry in.
    const std::string path = kModels + "OBJ/box_UTF16BE.obj";
    // Having nothing to draw counts as success: Load returns true and hands out an object with
    // zero counts and null arrays, together with one line that says so.
    const std::unique_ptr<MeshData> data = LoadOrFail(path);
    ASSERT_EQ(mDebugOutput.size(), 1u);
    EXPECT_EQ(mDebugOutput[0], "AssimpLoader: \"" + path + "\" holds no triangles to draw\n");
    EXPECT_EQ(data->vertexCount, 0);
    EXPECT_EQ(data->indexCount, 0);
    EXPECT_EQ(data->subsetCount, 0);
    EXPECT_EQ(data->vertices, nullptr);
    EXPECT_EQ(data->indices, nullptr);
    EXPECT_EQ(data->subsets, nullptr);
}

TEST_F(AssimpLoaderTest, MoreThan65536VerticesInOneMeshAreRefused)
{
    const std::string path = kModels + "AC/sample_subdiv.ac";
    // Indices are 16-bit, so 65536 vertices, numbered 0 to 65535, are the most they can address.
    ExpectRefused(path);
    ASSERT_EQ(mDebugOutput.size(), 1u);
    EXPECT_EQ(mDebugOutput[0], "AssimpLoader: \"" + path +
                                   "\" not loaded: it has 122958 vertices in all, more than the 65536 that 16-bit "
                                   "indices address\n");
}

TEST_F(AssimpLoaderTest, MoreThan65536VerticesAcrossMeshesAreRefused)
{
    // Twelve meshes, none of them too big alone; the five line meshes do not count.
    const std::string path = kModels + "glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb";
    ExpectRefused(path);
    ASSERT_FALSE(mDebugOutput.empty());
    // The refusal is the last line because lines about left-out meshes may come before it. The
    // total is what matters: each mesh fits alone, but 84653 vertices share one index range.
    EXPECT_THAT(mDebugOutput.back(), HasSubstr("\"" + path + "\" not loaded: it has 84653 vertices in all"));
    EXPECT_EQ(std::count_if(mDebugOutput.begin(), mDebugOutput.end(),
                            [](const std::string& line) { return line.find("not loaded") != std::string::npos; }),
              1);
}

TEST_F(AssimpLoaderTest, AMissingFileIsRefusedWithTheSystemsReason)
{
    const std::string path = ScratchDir() + "no such model.obj";
    ExpectRefused(path);
    ASSERT_EQ(mDebugOutput.size(), 1u);
    EXPECT_EQ(mDebugOutput[0],
              "AssimpLoader: \"" + path + "\" cannot be read: cannot open '" + path + "': No such file or directory\n");
}

// A triangle whose material comes from the library named in its mtllib line.
std::string TriangleUsing(const std::string& library)
{
    // Faces refer to a position and a normal; the empty middle of "1//1" leaves out the texture
    // coordinate. With no library to define Blue, the triangle still has to load.
    return "mtllib " + library + "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nusemtl Blue\nf 1//1 2//1 3//1\n";
}

// The blue part, 0.75, is how the tests tell whether the library was read. These fractions are
// exact in binary, so they can be compared without a tolerance.
const char kBlueLibrary[] = "newmtl Blue\nKd 0.25 0.5 0.75\n";

TEST_F(AssimpLoaderTest, ALibraryThatIsNoFileIsLeftOutAtOnceAndNamed)
{
    namespace fs = std::filesystem;
    // Each entry puts something at the library's path that must not be read as a file. Opening a
    // FIFO without a writer would block and "/dev/zero" never ends, so a plain read could hang the
    // load. The sparse entry creates the file first, since resize_file needs an existing one, and
    // then gives it a length of 2 GiB without writing that much data.
    const struct {
        const char* fault;
        std::function<void(const std::string&)> make;
        std::string reason; // after the library's quoted path
    } cases[] = {
        {"fifo", [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); },
         " is a FIFO, not a regular file"},
        {"device", [](const std::string& at) { fs::create_symlink("/dev/zero", at); },
         " is a character device, not a regular file"},
        {"folder", [](const std::string& at) { fs::create_directory(at); }, " is a folder, not a regular file"},
        {"sparse", [](const std::string& at) { std::ofstream(at).close(), fs::resize_file(at, 2ULL << 30); },
         " is 2.0 GiB, more than the 1.0 GiB this reader takes"},
        {"missing", [](const std::string&) {}, ": No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        mDebugOutput.clear();
        // The library's place is prepared before the model that names it is loaded. Both take the
        // case's name, so no case meets what an earlier one left behind.
        const std::string library = ScratchDir() + c.fault + ".mtl";
        c.make(library);
        const std::string model = WriteFile(std::string(c.fault) + ".obj",
                                            TriangleUsing(std::string(c.fault) + ".mtl"));
        const std::unique_ptr<MeshData> data = LoadOrFail(model);
        ASSERT_EQ(data->subsetCount, 1);
        // The model loads all the same, only without the library's material.
        EXPECT_NE(data->subsets[0].diffuse.z, 0.75f) << "the library's colour cannot have been read";
        // A missing file is reported as a failed open, the others by what was found at the path,
        // so the wording before the reason differs.
        const std::string quoted = std::string(c.fault) == "missing" ? "cannot open '" + library + "'"
                                                                     : "'" + library + "'";
        ASSERT_EQ(mDebugOutput.size(), 1u);
        EXPECT_EQ(mDebugOutput[0],
                  "AssimpLoader: \"" + model + "\" is read without a file it names: " + quoted + c.reason + "\n");
    }
}

TEST_F(AssimpLoaderTest, ALibraryFoundUnderAnotherSpellingOfItsPathIsReadWithoutAWord)
{
    // An absolute path from the machine the model was made on; the importer finds the file
    // beside the model, after its first spelling failed.
    WriteFile("blue.mtl", kBlueLibrary);
    const std::unique_ptr<MeshData> data = LoadOrFail(
        WriteFile("elsewhere.obj", TriangleUsing("C:/Users/artist/models/blue.mtl")));
    ASSERT_EQ(data->subsetCount, 1);
    EXPECT_EQ(data->subsets[0].diffuse.z, 0.75f);
    // The message is streamed only when the check fails, so element 0 is never read from an empty
    // list.
    EXPECT_TRUE(mDebugOutput.empty()) << mDebugOutput[0];
}

// Repeatable noise: the seed is fixed, so each run and each caller gets the same bytes for a given
// size.
std::string Garbage(size_t size)
{
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (char& byte : bytes) {
        // Unsigned arithmetic wraps at 32 bits by definition. The top byte is taken because the
        // low bits of such a generator repeat quickly; its lowest eight bits cycle within 256
        // steps.
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

TEST_F(AssimpLoaderTest, UnreadableFilesAreRefusedWithOneLineEach)
{
    // The two files under "tests/faults/data" are found from the working directory, so the tests
    // must be started in the folder that contains "tests". The limit of 1 << 20 bytes is there to
    // take them whole, not to cut them.
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty.obj", "", "OBJ-file is too small"},
        {"empty.3ds", "", ""},
        {"garbage.bin", Garbage(4096), "No suitable reader found"},
        {"garbage.3ds", Garbage(4096), ""},
        {"garbage.stl", Garbage(4096), ""},
        {"truncated.stl", FirstBytesOf(kModels + "STL/Spider_binary.stl", 10000), ""},
        {"truncated.ms3d", FirstBytesOf(kModels + "MS3D/jeep1.ms3d", 20000), ""},
        {"truncated.3ds", FirstBytesOf(kModels + "3DS/test1.3ds", 2000), ""},
        {"truncated.glb", FirstBytesOf(kModels + "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", 900), ""},
        // Found by the Assimp fuzzer: pre-transforming the vertices asserted on it.
        {"camera_without_node.3ds", FirstBytesOf("tests/faults/data/camera_without_node.3ds", 1 << 20),
         "the scene has a camera without a node of its name"},
        // Found by the Assimp fuzzer: the post-processing crashed on the empty faces the importer made of it.
        {"faces_without_indices.off", FirstBytesOf("tests/faults/data/faces_without_indices.off", 1 << 20),
         "the scene has a face without indices or with an index past its mesh's vertices"},
    };
    for (const auto& c : cases) {
        mDebugOutput.clear();
        const std::string path = WriteFile(c.name, c.bytes);
        ExpectRefused(path);
        ASSERT_EQ(mDebugOutput.size(), 1u) << c.name;
        EXPECT_THAT(mDebugOutput[0], HasSubstr("AssimpLoader: \"" + path + "\" cannot be read: ")) << c.name;
        EXPECT_THAT(mDebugOutput[0], HasSubstr(c.reason));
        // A line no longer than the prefix and its newline would carry no reason at all, so the
        // real one has to be longer.
        EXPECT_GT(mDebugOutput[0].size(), ("AssimpLoader: \"" + path + "\" cannot be read: \n").size())
            << "the importer's reason is missing for " << c.name;
    }
}

TEST_F(AssimpLoaderTest, GarbageThatTheOBJReaderAcceptsGivesAnEmptyMeshData)
{
    // The same 4096 bytes are refused as "garbage.3ds" and "garbage.stl"; here the outcome is a
    // successful load without geometry.
    const std::unique_ptr<MeshData> data = LoadOrFail(WriteFile("garbage.obj", Garbage(4096)));
    EXPECT_EQ(data->vertexCount, 0);
    EXPECT_EQ(data->subsetCount, 0);
}

TEST_F(AssimpLoaderTest, TruncatedOBJTextWithoutFacesIsRefused)
{
    // The first 2000 bytes of spider.obj hold vertex lines only, so nothing is referenced.
    // Its library, spider.mtl, is not beside it; the importer's guess, cut_spider.mtl, is not named.
    const std::string cut = WriteFile("cut_spider.obj", FirstBytesOf(kModels + "OBJ/spider.obj", 2000));
    ExpectRefused(cut);
    ASSERT_EQ(mDebugOutput.size(), 2u) << testing::PrintToString(mDebugOutput);
    EXPECT_THAT(mDebugOutput[0],
                HasSubstr("is read without a file it names: cannot open '" + ScratchDir() + "spider.mtl'"));
    EXPECT_THAT(mDebugOutput[1], HasSubstr("cannot be read: No output meshes"));
}

TEST_F(AssimpLoaderTest, TwoObjectsOfAWrittenModelShareOneVertexAndOneIndexArray)
{
    // A red triangle, then a blue quad that the importer splits into two triangles. (Pieces
    // with the same material would be merged into one mesh by the pre-transformation.)
    WriteFile("two_objects.mtl", "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\n");
    const std::string path = WriteFile("two_objects.obj", "mtllib two_objects.mtl\n"
                                                          "v 0 0 0\nv 1 0 0\nv 0 1 0\n"
                                                          "v 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
                                                          "o first\nusemtl red\nf 1 2 3\n"
                                                          "o second\nusemtl blue\nf 4 5 6 7\n");
    const std::unique_ptr<MeshData> data = LoadOrFail(path);
    ASSERT_EQ(data->subsetCount, 2);
    EXPECT_EQ(data->subsets[0].diffuse.x, 1.0f);
    EXPECT_EQ(data->subsets[1].diffuse.z, 1.0f);
    // The triangle's 3 vertices and the quad's 4 make 7; one triangle and the two from the quad
    // make 9 indices.
    ASSERT_EQ(data->vertexCount, 7);
    ASSERT_EQ(data->indexCount, 9);
    EXPECT_EQ(data->subsets[0].startIndex, 0);
    EXPECT_EQ(data->subsets[0].indexCount, 3);
    EXPECT_EQ(data->subsets[1].startIndex, 3);
    EXPECT_EQ(data->subsets[1].indexCount, 6);
    // The quad's own indices 0 to 3 are raised by the triangle's 3 vertices and arrive as 3 to 6,
    // so the two ranges do not overlap.
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(data->indices[i], 3);
    for (int i = 3; i < 9; ++i)
        EXPECT_GE(data->indices[i], 3);
    // Left-handed: the importer negates z, so the quad at z = 1 arrives at z = -1.
    for (int i = 3; i < 9; ++i)
        EXPECT_EQ(data->vertices[data->indices[i]].position.z, -1.0f);
}

// ReadMaterial on materials built here, where each property is exactly what the case needs.
class AssimpLoaderMaterial : public testing::Test {
protected:
    // Stores a name the way Assimp's texture macros address it: one shared key, told apart by
    // texture type and index.
    void AddTexture(aiTextureType type, unsigned int index, const char* name)
    {
        const aiString path(name);
        mMaterial.AddProperty(&path, _AI_MATKEY_TEXTURE_BASE, type, index);
    }

    aiMaterial mMaterial;
    SubsetData mSubset;
};

TEST_F(AssimpLoaderMaterial, AMaterialWithoutPropertiesGivesZeroColoursAndNoTextures)
{
    // Values from an earlier use must not survive, so the subset is filled first. ReadMaterial has
    // to write zeros and clear the path even where the material has nothing to offer.
    mSubset.diffuse = XMFLOAT4(9, 9, 9, 9);
    mSubset.shininess = 9.0f;
    mSubset.diffuseMapPath = "stale";
    ReadMaterial(mMaterial, "Assets\\", mSubset);
    for (const XMFLOAT4* colour : {&mSubset.diffuse, &mSubset.specular, &mSubset.ambient, &mSubset.emissive}) {
        EXPECT_EQ(colour->x, 0.0f);
        EXPECT_EQ(colour->y, 0.0f);
        EXPECT_EQ(colour->z, 0.0f);
        EXPECT_EQ(colour->w, 0.0f);
    }
    EXPECT_EQ(mSubset.shininess, 0.0f);
    EXPECT_TRUE(mSubset.diffuseMapPath.empty());
    EXPECT_TRUE(mSubset.normalMapPath.empty());
}

TEST_F(AssimpLoaderMaterial, ColoursGoToTheirFields)
{
    const aiColor4D diffuse(0.1f, 0.2f, 0.3f, 0.4f);
    const aiColor4D specular(0.5f, 0.6f, 0.7f, 0.8f);
    const aiColor3D ambient(0.25f, 0.5f, 0.75f);
    // The number of components stored decides the alpha: the four-component colours keep their
    // own, while ambient is stored with three. Emissive is not added at all, so all of it, alpha
    // included, must be zero.
    mMaterial.AddProperty(&diffuse, 1, "$clr.diffuse", 0, 0);
    mMaterial.AddProperty(&specular, 1, "$clr.specular", 0, 0);
    mMaterial.AddProperty(&ambient, 1, "$clr.ambient", 0, 0);
    ReadMaterial(mMaterial, "", mSubset);
    // Exact comparison works because the values are passed on without arithmetic.
    EXPECT_EQ(mSubset.diffuse.x, 0.1f);
    EXPECT_EQ(mSubset.diffuse.w, 0.4f);
    EXPECT_EQ(mSubset.specular.y, 0.6f);
    EXPECT_EQ(mSubset.specular.w, 0.8f);
    // A three-component colour reads with alpha 1.
    EXPECT_EQ(mSubset.ambient.z, 0.75f);
    EXPECT_EQ(mSubset.ambient.w, 1.0f);
    EXPECT_EQ(mSubset.emissive.x, 0.0f);
    EXPECT_EQ(mSubset.emissive.w, 0.0f);
}

TEST_F(AssimpLoaderMaterial, ShininessIsTheExponentTimesItsStrength)
{
    const float exponent = 40.0f;
    const float strength = 0.5f;
    mMaterial.AddProperty(&exponent, 1, "$mat.shininess", 0, 0);
    mMaterial.AddProperty(&strength, 1, "$mat.shinpercent", 0, 0);
    ReadMaterial(mMaterial, "", mSubset);
    // 40 times 0.5.
    EXPECT_EQ(mSubset.shininess, 20.0f);
}

TEST_F(AssimpLoaderMaterial, ShininessWithoutStrengthIsZero)
{
    const float exponent = 40.0f;
    mMaterial.AddProperty(&exponent, 1, "$mat.shininess", 0, 0);
    ReadMaterial(mMaterial, "", mSubset);
    // A missing strength does not count as 1: the exponent of 40 must not come through by itself.
    EXPECT_EQ(mSubset.shininess, 0.0f);
}

TEST_F(AssimpLoaderMaterial, AShininessPropertyWithSeveralValuesReadsOnlyTheFirst)
{
    // Reading every value into one float would write past it.
    const float exponents[4] = {8.0f, 100.0f, 100.0f, 100.0f};
    const float strengths[3] = {0.5f, 7.0f, 7.0f};
    mMaterial.AddProperty(exponents, 4, "$mat.shininess", 0, 0);
    mMaterial.AddProperty(strengths, 3, "$mat.shinpercent", 0, 0);
    ReadMaterial(mMaterial, "", mSubset);
    // 8 times 0.5, the first value of each list. The 100s and 7s are there to make a wrong pick
    // visible.
    EXPECT_EQ(mSubset.shininess, 4.0f);
}

TEST_F(AssimpLoaderMaterial, OnlyTheFirstTextureOfEachKindIsUsed)
{
    // Two names per type make it visible if index 1 replaced index 0 or was appended to it. The
    // normal map's name has a folder of its own, whose "/" must stay as given behind the model's
    // folder.
    AddTexture(aiTextureType_DIFFUSE, 0, "body.png");
    AddTexture(aiTextureType_DIFFUSE, 1, "decal.png");
    AddTexture(aiTextureType_NORMALS, 0, "maps/body_n.png");
    AddTexture(aiTextureType_NORMALS, 1, "maps/decal_n.png");
    ReadMaterial(mMaterial, "Assets\\SpaceCar\\", mSubset);
    EXPECT_EQ(mSubset.diffuseMapPath, "Assets\\SpaceCar\\body.png");
    EXPECT_EQ(mSubset.normalMapPath, "Assets\\SpaceCar\\maps/body_n.png");
}

TEST_F(AssimpLoaderMaterial, TextureNamesAreTakenWholeAndAsGiven)
{
    // Neither the space nor the drive letter may cut the name short or change it. With only a
    // diffuse texture present, the normal map's path has to stay empty.
    AddTexture(aiTextureType_DIFFUSE, 0, "C:\\textures\\with space.png");
    ReadMaterial(mMaterial, "", mSubset);
    EXPECT_EQ(mSubset.diffuseMapPath, "C:\\textures\\with space.png");
    EXPECT_TRUE(mSubset.normalMapPath.empty());
}

} // namespace

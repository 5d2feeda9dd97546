/*
 * Feeds small OBJ texts, most with a material library beside them, through ModelOBJ and checks the
 * arrays, counts and materials it stores. Most tests go through the fixture's Load, which hands
 * both texts to LoadText and then runs ExpectInvariants on the result, so even a case that asserts
 * one value also checks the model as a whole. Tests about paths write their own files and call
 * LoadFromFile directly. Expected values use zero-based slots, while the face lines in the texts
 * count from one. The last test drives the counting, reading and normal steps by hand to compare a
 * large file with one uninterrupted scan.
 */
#include "modelobj.h"
#include "obj_scanner.h"
#include "objreader_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Runs counter-clockwise seen from +z, so a computed normal is (0, 0, 1). Tests that supply (0, 0,
// -1) can therefore tell a file normal from a computed one by its sign.
const char* const kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
const char* const kSquare = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

// The position slots each index names, recovered from the stored vertices.
std::vector<int> PositionSlotsOfIndices(const ModelOBJ& model)
{
    // Compares bytes and takes the first match, so two slots with equal coordinates both report
    // the lower one. An index that matches no slot adds nothing, which leaves the result shorter
    // than mIndices and makes the comparison fail.
    std::vector<int> slots;
    for (int index : model.mIndices) {
        const float* p = model.GetVertex(index).position;
        for (int slot = 0; slot < model.mPositionCount; ++slot) {
            if (std::memcmp(p, &model.mPositionData[3 * static_cast<size_t>(slot)], 3 * sizeof(float)) == 0) {
                slots.push_back(slot);
                break;
            }
        }
    }
    return slots;
}

class Reading : public ::testing::Test {
protected:
    // The invariants are checked whether or not loading succeeded, so a failed load must also
    // leave a consistent model. In these tests the second text is what the name m.mtl refers to.
    bool Load(std::string_view obj, std::string_view mtl = {}, bool rebuildNormals = false)
    {
        const bool loaded = LoadText(model, folder, obj, mtl, rebuildNormals);
        ExpectInvariants(model);
        return loaded;
    }
    TempFolder folder;
    ModelOBJ model;
};
} // namespace

// A face of n corners gives n - 2 triangles that share its first corner: here (0, 1, 2) and (0, 2,
// 3).
TEST_F(Reading, QuadBecomesFanAroundFirstCorner)
{
    ASSERT_TRUE(Load(std::string(kSquare) + "f 1 2 3 4\n"));
    EXPECT_EQ(model.mTriangleCount, 2);
    EXPECT_EQ(PositionSlotsOfIndices(model), (std::vector<int> {0, 1, 2, 0, 2, 3}));
}

// The extra leading position separates counting from the end from counting from the start. With
// four positions stored, -3 means slot 4 - 3 = 1, not slot 0.
TEST_F(Reading, NegativeIndicesCountBackFromLatestElement)
{
    ASSERT_TRUE(Load("v 9 9 9\n" + std::string(kTriangle) + "f -3 -2 -1\n"));
    EXPECT_EQ(PositionSlotsOfIndices(model), (std::vector<int> {1, 2, 3}));
}

// A line break does not end a face. The lone 4 is read as another corner, giving the same fan as a
// quad written on one line.
TEST_F(Reading, FurtherCornersMayFollowOnTheNextLine)
{
    ASSERT_TRUE(Load(std::string(kSquare) + "f 1 2 3\n4\n"));
    EXPECT_EQ(PositionSlotsOfIndices(model), (std::vector<int> {0, 1, 2, 0, 2, 3}));
}

// The two triangles share corners 1 and 3, whose position and texture coordinate both match, so
// six indices need just four vertices.
TEST_F(Reading, QuadWithDistinctTexCoordsGivesFourVertices)
{
    ASSERT_TRUE(Load(std::string(kSquare) + "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1 2/2 3/3 4/4\n"));
    EXPECT_EQ(model.GetVertexCount(), 4);
    EXPECT_EQ(model.GetIndexCount(), 6);
}

// Each of the eight positions touches three sides with different normals, and a vertex is shared
// only when its normal matches too: 8 * 3 = 24. Six sides of two triangles give the 12.
TEST_F(Reading, CubeWithOneNormalPerSideGivesTwentyFourVertices)
{
    const char* cube = "v 0 0 0\nv 0 0 1\nv 0 1 0\nv 0 1 1\nv 1 0 0\nv 1 0 1\nv 1 1 0\nv 1 1 1\n"
                       "vn 0 0 1\nvn 0 0 -1\nvn 0 1 0\nvn 0 -1 0\nvn 1 0 0\nvn -1 0 0\n"
                       "f 1//2 7//2 5//2\nf 1//2 3//2 7//2\nf 1//6 4//6 3//6\nf 1//6 2//6 4//6\n"
                       "f 3//3 8//3 7//3\nf 3//3 4//3 8//3\nf 5//5 7//5 8//5\nf 5//5 8//5 6//5\n"
                       "f 1//4 5//4 6//4\nf 1//4 6//4 2//4\nf 2//1 6//1 8//1\nf 2//1 8//1 4//1\n";
    ASSERT_TRUE(Load(cube));
    EXPECT_EQ(model.GetVertexCount(), 24);
    EXPECT_EQ(model.mTriangleCount, 12);
}

// 0.0 and -0.0 compare equal as floats but differ in their bits. Position 1 is used with both,
// which makes one vertex more than the three of the first face.
TEST_F(Reading, TexCoordsDifferingOnlyInTheSignOfZeroStayApart)
{
    ASSERT_TRUE(Load(std::string(kTriangle) + "vt 0.0 0.5\nvt -0.0 0.5\nf 1/1 2/1 3/1\nf 1/2 2/1 3/1\n"));
    EXPECT_EQ(model.GetVertexCount(), 4);
}

// Sharing goes by position slot, not by coordinates. The first face creates vertices 0, 1 and 2;
// the second reuses 1 and 2 but adds vertex 3 for slot 1, although slot 0 holds the same point.
TEST_F(Reading, EqualCoordinatesOnDifferentPositionSlotsStayApart)
{
    ASSERT_TRUE(Load("v 0 0 0\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 3 4\nf 2 3 4\n"));
    EXPECT_EQ(model.GetVertexCount(), 4);
    EXPECT_EQ(model.mVertexLookup.firstVertex[0], 0);
    EXPECT_EQ(model.mVertexLookup.firstVertex[1], 3);
}

// Each face pairs the positions with other texture coordinates, so no vertex is shared and
// position slot 0 gets vertices 0, 3 and 6. The chain starts at firstVertex, follows nextVertex
// and ends at -1, which means that a new vertex is linked at the tail.
TEST_F(Reading, VertexLookupListsVerticesOfASlotInOrderOfAddition)
{
    ASSERT_TRUE(Load(std::string(kTriangle) + "vt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\nf 1/2 2/3 3/1\nf 1/3 2/1 3/2\n"));
    std::vector<int> onFirstSlot;
    for (int i = model.mVertexLookup.firstVertex[0]; i != -1;
         i = model.mVertexLookup.nextVertex[static_cast<size_t>(i)])
        onFirstSlot.push_back(i);
    EXPECT_EQ(onFirstSlot, (std::vector<int> {0, 3, 6}));
}

// Only the second value changes: 1 - 0.75 = 0.25. The flip is already applied in the stored array,
// without any face using the coordinate.
TEST_F(Reading, TexCoordVIsFlipped)
{
    ASSERT_TRUE(Load("vt 0.25 0.75\n"));
    EXPECT_EQ(model.mTexCoordData, (std::vector<float> {0.25f, 0.25f}));
}

// Expected values are those in the vertex, so the texture coordinate has its second value flipped:
// 0.25 in the text becomes 0.75 here. Parts that the face form leaves out are zero.
struct FormCase {
    const char* face;
    float texCoord[2];
    float normal[3];
};

class FaceForms : public Reading, public ::testing::WithParamInterface<FormCase> {};

// The checked vertex is the second corner, at (1, 0, 0), to show that the form holds beyond the
// corner that set it. The text contains a normal even for forms that do not name one, so the model
// counts as having normals and the unnamed ones stay zero instead of being computed.
TEST_P(FaceForms, FirstCornerDecidesWhatEveryCornerCarries)
{
    const FormCase& form = GetParam();
    ASSERT_TRUE(Load(std::string(kTriangle) + "vt 0.5 0.25\nvn 0 0 -1\n" + form.face));
    ASSERT_EQ(model.mTriangleCount, 1);
    const ModelOBJ::Vertex& vertex = model.GetVertex(model.mIndices[1]);
    EXPECT_EQ(vertex.position[0], 1.0f);
    EXPECT_EQ(vertex.texCoord[0], form.texCoord[0]);
    EXPECT_EQ(vertex.texCoord[1], form.texCoord[1]);
    EXPECT_EQ(vertex.normal[2], form.normal[2]);
}

INSTANTIATE_TEST_SUITE_P(Forms, FaceForms,
                         ::testing::Values(FormCase {"f 1 2 3\n", {0, 0}, {0, 0, 0}},
                                           FormCase {"f 1/1 2/1 3/1\n", {0.5f, 0.75f}, {0, 0, 0}},
                                           FormCase {"f 1//1 2//1 3//1\n", {0, 0}, {0, 0, -1}},
                                           FormCase {"f 1/1/1 2/1/1 3/1/1\n", {0.5f, 0.75f}, {0, 0, -1}}));

// The edges (1, 0, 0) and (0, 1, 0) have the cross product (0, 0, 1). Normals are computed
// although rebuilding was not asked for, because the file has none.
TEST_F(Reading, FileWithoutNormalsGetsComputedNormals)
{
    ASSERT_TRUE(Load(std::string(kTriangle) + "f 1 2 3\n", {}, false));
    EXPECT_TRUE(model.HasNormals());
    EXPECT_EQ(model.GetVertex(0).normal[2], 1.0f);
}

// The file's normal points against the computed one, so -1 means it was kept and +1 means it was
// replaced.
TEST_F(Reading, FileNormalsAreKeptUnlessRebuilt)
{
    const std::string obj = std::string(kTriangle) + "vn 0 0 -1\nf 1//1 2//1 3//1\n";
    ASSERT_TRUE(Load(obj, {}, false));
    EXPECT_EQ(model.GetVertex(0).normal[2], -1.0f);
    model.Unload();
    ASSERT_TRUE(Load(obj, {}, true));
    EXPECT_EQ(model.GetVertex(0).normal[2], 1.0f);
}

// The fallback material occupies slot 0 and can be found by name, but mMaterialCount stays 0
// because it counts materials read from a library. Code that walks the materials must not take
// that count for the size of mMaterials.
TEST_F(Reading, WithoutLibraryEveryTriangleUsesTheDefaultMaterial)
{
    ASSERT_TRUE(Load(std::string(kSquare) + "usemtl anything\nf 1 2 3 4\n"));
    ASSERT_EQ(model.mMaterials.size(), 1u);
    EXPECT_EQ(model.mMaterials[0].materialName, "default");
    EXPECT_EQ(model.mMaterials[0].diffuseColor[0], 0.8f);
    EXPECT_EQ(model.mMaterialCount, 0);
    EXPECT_EQ(model.mMaterialIndexByName.at("default"), 0);
    EXPECT_EQ(model.mTriangleMaterials, (std::vector<int> {0, 0}));
}

// An unknown name selects slot 0, here A, and does not keep the previous selection B.
TEST_F(Reading, SelectionOfUndeclaredMaterialFallsBackToFirst)
{
    ASSERT_TRUE(Load("mtllib m.mtl\n" + std::string(kTriangle) + "usemtl B\nf 1 2 3\nusemtl Nope\nf 1 2 3\n",
                     "newmtl A\nnewmtl B\n"));
    EXPECT_EQ(model.mTriangleMaterials, (std::vector<int> {1, 0}));
}

// Glass comes first in the text and owns indices 0 to 2, Stone owns 3 to 5. Sorting puts the
// opaque Stone run first but leaves the indices in place, hence firstIndex 3 for mesh 0. No face
// names the texture coordinate, so having tangents does not depend on corners carrying one.
TEST_F(Reading, RunsAreSortedByOpacityAndBumpMapsBringTangents)
{
    ASSERT_TRUE(
        Load("mtllib m.mtl\n" + std::string(kTriangle) + "usemtl Glass\nf 1 2 3\nusemtl Stone\nf 1 2 3\nvt 0 0\n",
             "newmtl Glass\nd 0.5\nnewmtl Stone\nmap_bump stone_n.png\n"));
    ASSERT_EQ(model.GetMeshCount(), 2);
    EXPECT_EQ(model.GetMesh(0).material->materialName, "Stone");
    EXPECT_EQ(model.GetMesh(0).firstIndex, 3);
    EXPECT_EQ(model.GetMesh(1).material->materialName, "Glass");
    EXPECT_TRUE(model.mHasTangents);
}

// The file must be opened before anything in the model is touched. A loaded model keeps its
// geometry, folder and material, and a fresh one does not even receive the default material.
TEST_F(Reading, MissingFileLeavesModelUnchanged)
{
    ASSERT_TRUE(Load(std::string(kTriangle) + "f 1 2 3\n"));
    const std::string folderPath = model.mFolderPath;
    EXPECT_FALSE(model.LoadFromFile(folder.Path("absent.obj").c_str(), true));
    EXPECT_EQ(model.GetVertexCount(), 3);
    EXPECT_EQ(model.mFolderPath, folderPath);
    EXPECT_EQ(model.mMaterials.size(), 1u);

    ModelOBJ fresh;
    EXPECT_FALSE(fresh.LoadFromFile(folder.Path("absent.obj").c_str(), false));
    EXPECT_TRUE(fresh.mMaterials.empty());
    EXPECT_TRUE(fresh.mFolderPath.empty());
}

// A file with no elements is a successful load, so callers cannot take true to mean that there is
// something to draw.
TEST_F(Reading, EmptyFileLoadsWithDefaultMaterialOnly)
{
    ASSERT_TRUE(Load(""));
    EXPECT_EQ(model.GetVertexCount(), 0);
    EXPECT_EQ(model.mTriangleCount, 0);
    EXPECT_EQ(model.mMaterials.size(), 1u);
}

// The separator stays on the stored folder, so a file name can be appended directly. The library
// is found next to the model, not in the current folder.
TEST_F(Reading, FolderPathKeepsItsSeparator)
{
    std::filesystem::create_directories(folder.Root() / "models");
    folder.Write("models/m.mtl", "newmtl Found\n");
    folder.Write("models/car.obj", "mtllib m.mtl\n");
    ASSERT_TRUE(model.LoadFromFile(folder.Path("models/car.obj").c_str(), false));
    EXPECT_EQ(model.mFolderPath, folder.Path("models/"));
    EXPECT_EQ(model.mMaterials[0].materialName, "Found");
}

// The folder is cut after the last backslash if there is one, and a slash counts only otherwise:
// "a\b/c.obj" gives "a\" and not "a\b/". Opening the model still has to reach a/b/c.obj.
TEST_F(Reading, BackslashWinsOverALaterSlash)
{
    std::filesystem::create_directories(folder.Root() / "a" / "b");
    folder.Write("a/b/c.obj", "");
    ASSERT_TRUE(model.LoadFromFile(folder.Path("a\\b/c.obj").c_str(), false));
    EXPECT_EQ(model.mFolderPath, folder.Path("a\\"));
}

// On Linux a backslash is an ordinary character in a file name, so these paths open only if it is
// turned into a slash first, for the model and for the library built on its folder.
TEST_F(Reading, BackslashPathsOpenTheModelAndItsLibrary)
{
    std::filesystem::create_directories(folder.Root() / "models");
    folder.Write("models/m.mtl", "newmtl Found\n");
    folder.Write("models/car.obj", "mtllib m.mtl\n");
    ASSERT_TRUE(model.LoadFromFile((folder.Root().string() + "\\models\\car.obj").c_str(), false));
    EXPECT_EQ(model.mMaterials[0].materialName, "Found");
}

TEST_F(Reading, BareFileNameLooksForLibraryInCurrentFolder)
{
    folder.Write("m.mtl", "newmtl Here\n");
    folder.Write("bare.obj", "mtllib m.mtl\n");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Root());
    const bool loaded = model.LoadFromFile("bare.obj", false);
    // The old folder is restored before the first assertion, because a failing ASSERT_TRUE returns
    // at once and would leave later tests running inside the temporary folder.
    std::filesystem::current_path(previous);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(model.mFolderPath.empty());
    EXPECT_EQ(model.mMaterials[0].materialName, "Here");
}

// The rest of a vp line is not thrown away: the f on the second line yields a triangle. The v on
// the first one adds no position, since the three that were counted are already stored.
TEST_F(Reading, ParameterSpaceVertexReadsItsLineOnAsTokens)
{
    ASSERT_TRUE(Load(std::string(kTriangle) + "vp 0.5 v 9 9 9\nvp f 1 2 3\n"));
    EXPECT_EQ(model.mPositionCount, 3);
    EXPECT_EQ(model.mTriangleCount, 1);
}

// A carriage return must not become part of a name. If it did, B would not match and the triangle
// would fall back to material 0 instead of 1.
TEST_F(Reading, CarriageReturnsAndMissingFinalLineBreakReadAsUsual)
{
    ASSERT_TRUE(
        Load("mtllib m.mtl\r\nv 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nusemtl B\r\nf 1 2 3", "newmtl A\r\nnewmtl B\r\n"));
    EXPECT_EQ(model.mTriangleCount, 1);
    EXPECT_EQ(model.mTriangleMaterials[0], 1);
}

// The 300 spaces push the commented elements beyond a short line buffer, where a reader working in
// pieces would take them for real ones. The two 400-character names must likewise match in full,
// since a mismatch would select material 0.
TEST_F(Reading, LinesLongerThanTheScanBufferAreDiscardedWhole)
{
    const std::string comment = "#" + std::string(300, ' ') + " f 1 2 3 v 7 7 7 vt 1 1\n";
    const std::string longName(400, 'N');
    ASSERT_TRUE(Load("mtllib m.mtl\n" + comment + kTriangle + "usemtl " + longName + "\nf 1 2 3\n",
                     "newmtl Short\nnewmtl " + longName + "\n"));
    EXPECT_EQ(model.mPositionCount, 3);
    EXPECT_EQ(model.mTexCoordCount, 0);
    EXPECT_EQ(model.mTriangleCount, 1);
    EXPECT_EQ(model.mTriangleMaterials[0], 1);
}

// The unknown word is passed over. The index with 3000 zeros in the middle is far above the three
// positions, so it must stay out of range and cost the face its triangle.
TEST_F(Reading, LongTokensAreReadWithoutOverflow)
{
    const std::string token(5000, 'x');
    ASSERT_TRUE(Load(token + "\n" + kTriangle + "f 1" + std::string(3000, '0') + "1 2 3\n"));
    EXPECT_EQ(model.mPositionCount, 3);
    EXPECT_EQ(model.mTriangleCount, 0);
}

// Material lists are replaced, not merged. OnlyInA2 had slot 1 in the first library; after the
// second one its name is gone, so it falls back to slot 0, which is also where OnlyInB now lives.
TEST_F(Reading, SecondLibraryReplacesTheFirstOnesNames)
{
    folder.Write("b.mtl", "newmtl OnlyInB\nKd 0 1 0\n");
    ASSERT_TRUE(Load("mtllib m.mtl\nmtllib b.mtl\n" + std::string(kTriangle) +
                         "usemtl OnlyInA2\nf 1 2 3\nusemtl OnlyInB\nf 1 2 3\n",
                     "newmtl OnlyInA1\nnewmtl OnlyInA2\n"));
    EXPECT_EQ(model.mMaterials.size(), 1u);
    EXPECT_EQ(model.mMaterialIndexByName.count("OnlyInA2"), 0u);
    EXPECT_EQ(model.mTriangleMaterials, (std::vector<int> {0, 0}));
}

// Neither a missing file nor a mtllib line without a name clears what was read before, so B keeps
// slot 1.
TEST_F(Reading, LibraryThatCannotBeOpenedLeavesTheEarlierOne)
{
    ASSERT_TRUE(Load("mtllib m.mtl\nmtllib absent.mtl\nmtllib\n" + std::string(kTriangle) + "usemtl B\nf 1 2 3\n",
                     "newmtl A\nnewmtl B\n"));
    EXPECT_EQ(model.mMaterialCount, 2);
    EXPECT_EQ(model.mTriangleMaterials[0], 1);
}

// The expected count covers all faces of the case together. The name becomes part of the test
// name, so it must be unique and made of letters, digits or underscores.
struct BadFace {
    const char* name;
    const char* faces;
    int triangles;
};

class BadFaces : public Reading, public ::testing::WithParamInterface<BadFace> {};

// Corners that name nothing stored so far never reach past the data: their triangles are
// skipped and the rest of the face still reads.
TEST_P(BadFaces, TrianglesNamingNoStoredElementAreSkipped)
{
    // Four positions, one texture coordinate and one normal come before the faces. That makes 5
    // and -5 the first indices out of range, since 4 - 5 = -1.
    ASSERT_TRUE(Load(std::string(kSquare) + "vt 0 0\nvn 0 0 1\n" + GetParam().faces));
    EXPECT_EQ(model.mTriangleCount, GetParam().triangles);
}

// In BadMiddleCorner the fan of 1 2 3 0 4 is (1,2,3), (1,3,0), (1,0,4); only the first survives,
// and the next face brings the total to 2. HugeIndexDoesNotWrap uses 2^32 + 1, which would turn
// into a valid 1 in 32 bits and give two triangles. In ForwardReference, index 6 is refused while
// four positions are stored and accepted once there are six, so validity depends on what has been
// read so far, not on the final count.
INSTANTIATE_TEST_SUITE_P(Faces, BadFaces,
                         ::testing::Values(BadFace {"IndexZero", "f 0 1 2\n", 0},
                                           BadFace {"PastTheEnd", "f 1 2 5\n", 0},
                                           BadFace {"NegativePastTheStart", "f -5 1 2\n", 0},
                                           BadFace {"TwoCorners", "f 1 2\n", 0}, BadFace {"NoCorners", "f\n", 0},
                                           BadFace {"NoCornersAtEnd", "f", 0}, BadFace {"NotANumber", "f a b c\n", 0},
                                           BadFace {"BadMiddleCorner", "f 1 2 3 0 4\nf 1 2 3\n", 2},
                                           BadFace {"HugeIndexDoesNotWrap", "f 4294967297 2 3\nf 1 2 3\n", 1},
                                           BadFace {"MissingTexCoordSlot", "f 1/2 2/1 3/1\n", 0},
                                           BadFace {"MissingNormalSlot", "f 1//2 2//1 3//1\n", 0},
                                           BadFace {"PartialLaterCorner", "f 1/1/1 2/1/1 3/1\n", 0},
                                           BadFace {"ForwardReference", "f 1 2 6\nv 0 0 2\nv 0 0 3\nf 1 2 6\n", 1},
                                           BadFace {"FaceHiddenOnANumberLine", "vt 0.5 0.5 f 1 2 3\nf 1 2 3\n", 1},
                                           BadFace {"ExtraElementsOnANumberLine", "v 1 2 3 v 4 5 6\nf -1 -2 -3\n", 1}),
                         [](const ::testing::TestParamInfo<BadFace>& param) { return std::string(param.param.name); });

// Each line counts as one element, and the arrays hold no more than was counted, so a second
// element on the same line finds no room. The last pair is (1, 1) with its second value flipped.
TEST_F(Reading, ElementsBeyondTheCountAreNotStored)
{
    ASSERT_TRUE(Load("v 1 2 3 v 4 5 6\nvn 0 0 1 vn 1 0 0\nvt 1 1 vt 0 0\n"));
    EXPECT_EQ(model.mPositionData, (std::vector<float> {1, 2, 3}));
    EXPECT_EQ(model.mNormalData, (std::vector<float> {0, 0, 1}));
    EXPECT_EQ(model.mTexCoordData, (std::vector<float> {1, 0}));
}

TEST_F(Reading, NulByteEndsATokenLikeACString)
{
    // The length is passed explicitly because a string built from the bare pointer would stop at
    // the first NUL. The word "v\0junk" then reads as v, and the three zeros after it are its
    // coordinates.
    const char text[] = "v\0junk 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    ASSERT_TRUE(Load(std::string(text, sizeof text - 1)));
    EXPECT_EQ(model.mPositionCount, 3);
    EXPECT_EQ(model.mTriangleCount, 1);
}

// Files are read a chunk of whole lines at a time; a text of several chunks, with a line
// longer than a chunk and a face running on over many lines, reads as the same text scanned
// in one piece.
TEST_F(Reading, ChunkedFileReadsAsTheWholeText)
{
    std::string text;
    for (int i = 0; i < 40000; ++i)
        text += "v " + std::to_string(i) + ".5 -" + std::to_string(i % 97) + " 0.125\nvt 0." + std::to_string(i) +
                " 1\n";
    // This line is 3 MiB long, so it cannot fit in one chunk and has to be carried across reads.
    // The blank lines put bare line breaks right behind it.
    text += "# " + std::string(3 << 20, 'c') + "\n\n\n";
    for (int i = 1; i + 3 <= 40000; i += 3)
        text += "f " + std::to_string(i) + "/" + std::to_string(i) + " " + std::to_string(i + 1) + "/1\n" +
                std::to_string(i + 2) + "/2\n";
    // The last face has no line break and drops the texture coordinates, so it also checks that
    // the end of the file is not lost.
    text += "f 1 2 3";

    ASSERT_TRUE(Load(text));

    // The order matters: counting fixes the array sizes, rewinding returns to the start, and
    // reading then fills the arrays. Normals are computed last because the text has none, as
    // LoadText does for the other model.
    ModelOBJ whole;
    OBJScanner scanner(text);
    whole.CountElements(scanner);
    scanner.Rewind();
    whole.ReadElements(scanner);
    whole.ComputeNormals();

    EXPECT_EQ(model.mPositionData, whole.mPositionData);
    EXPECT_EQ(model.mTexCoordData, whole.mTexCoordData);
    EXPECT_EQ(model.mIndices, whole.mIndices);
    ASSERT_EQ(model.mVertices.size(), whole.mVertices.size());
    // Comparing bytes also covers the values that have no check of their own here, such as
    // normals, and separates 0 from -0.
    EXPECT_EQ(
        std::memcmp(model.mVertices.data(), whole.mVertices.data(), whole.mVertices.size() * sizeof(ModelOBJ::Vertex)),
        0);
    // The loop starts a face at 1, 4, ... 39997, which makes 13333 triangles, and the closing face
    // adds one.
    EXPECT_EQ(model.mTriangleCount, 13334);
}

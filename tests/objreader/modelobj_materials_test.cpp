#include "modelobj.h"
#include "objreader_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {
using Material = ModelOBJ::Material;

struct LibraryCase {
    const char* name;
    const char* library;
    std::function<void(const ModelOBJ&)> check;
};

const Material& First(const ModelOBJ& model)
{
    return model.mMaterials.at(0);
}

void ExpectColor(const float actual[4], float r, float g, float b, float a)
{
    EXPECT_EQ(actual[0], r);
    EXPECT_EQ(actual[1], g);
    EXPECT_EQ(actual[2], b);
    EXPECT_EQ(actual[3], a);
}

class Libraries : public ::testing::TestWithParam<LibraryCase> {};
} // namespace

TEST_P(Libraries, StatementsSetTheCurrentMaterial)
{
    TempFolder folder;
    ModelOBJ model;
    ASSERT_TRUE(model.ReadMaterialLibrary(folder.Write("m.mtl", GetParam().library).c_str()));
    GetParam().check(model);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, Libraries,
    ::testing::Values(
        LibraryCase {"DeclarationStartsFromDefaults", "newmtl Plain\n",
                     [](const ModelOBJ& m) {
                         ExpectColor(First(m).ambientColor, 0.2f, 0.2f, 0.2f, 1.0f);
                         ExpectColor(First(m).diffuseColor, 0.8f, 0.8f, 0.8f, 1.0f);
                         ExpectColor(First(m).specularColor, 0.0f, 0.0f, 0.0f, 1.0f);
                         EXPECT_EQ(First(m).shininess, 0.0f);
                         EXPECT_EQ(First(m).opacity, 1.0f);
                         EXPECT_EQ(First(m).materialName, "Plain");
                         EXPECT_EQ(m.mMaterialCount, 1);
                         EXPECT_EQ(m.mMaterialIndexByName.at("Plain"), 0);
                     }},
        LibraryCase {"ColorsSetAlphaToOne", "newmtl A\nKa 0.1 0.2 0.3\nKd 0.4 0.5 0.6\nKs 0.7 0.8 0.9\n",
                     [](const ModelOBJ& m) {
                         ExpectColor(First(m).ambientColor, 0.1f, 0.2f, 0.3f, 1.0f);
                         ExpectColor(First(m).diffuseColor, 0.4f, 0.5f, 0.6f, 1.0f);
                         ExpectColor(First(m).specularColor, 0.7f, 0.8f, 0.9f, 1.0f);
                     }},
        LibraryCase {"ColorThatFailsToScanKeepsItsValues", "newmtl A\nKd 0.5 oops\n",
                     [](const ModelOBJ& m) { ExpectColor(First(m).diffuseColor, 0.5f, 0.8f, 0.8f, 1.0f); }},
        LibraryCase {"KeIsIgnored", "newmtl A\nKe 1 1 1\n",
                     [](const ModelOBJ& m) { ExpectColor(First(m).ambientColor, 0.2f, 0.2f, 0.2f, 1.0f); }},
        LibraryCase {"NsIsDividedByThousandAndNiIgnored", "newmtl A\nNs 500\nNi 1.5\n",
                     [](const ModelOBJ& m) { EXPECT_EQ(First(m).shininess, 0.5f); }},
        LibraryCase {"TrIsTransparency", "newmtl A\nTr 0.25\n",
                     [](const ModelOBJ& m) { EXPECT_EQ(First(m).opacity, 0.75f); }},
        LibraryCase {"LaterDissolveOverridesTr", "newmtl A\nTr 0.25\nd 0.5\nTf 1 1 1\n",
                     [](const ModelOBJ& m) { EXPECT_EQ(First(m).opacity, 0.5f); }},
        LibraryCase {"IllumOneBlackensSpecular", "newmtl A\nKs 1 1 1\nillum 1\n",
                     [](const ModelOBJ& m) { ExpectColor(First(m).specularColor, 0, 0, 0, 1); }},
        LibraryCase {"IllumTwoKeepsSpecular", "newmtl A\nKs 1 1 1\nillum 2\n",
                     [](const ModelOBJ& m) { ExpectColor(First(m).specularColor, 1, 1, 1, 1); }},
        LibraryCase {"KsAfterIllumOneSetsSpecularAgain", "newmtl A\nillum 1\nKs 0.5 0.5 0.5\n",
                     [](const ModelOBJ& m) { ExpectColor(First(m).specularColor, 0.5f, 0.5f, 0.5f, 1); }},
        LibraryCase {"MapsStoreTheNameAsWritten", "newmtl A\nmap_Kd .\\tex\\wood.jpg\nmap_bump stone_n.png\n",
                     [](const ModelOBJ& m) {
                         EXPECT_EQ(First(m).diffuseMapFilename, ".\\tex\\wood.jpg");
                         EXPECT_EQ(First(m).bumpMapFilename, "stone_n.png");
                     }},
        LibraryCase {"OtherMapSpellingsStoreNothing", "newmtl A\nmap_Bump b.png\nbump c.png\nmap_Ka d.png\n",
                     [](const ModelOBJ& m) {
                         EXPECT_TRUE(First(m).diffuseMapFilename.empty());
                         EXPECT_TRUE(First(m).bumpMapFilename.empty());
                     }},
        LibraryCase {"MapOptionsBeforeTheNameAreSkipped", "newmtl A\nmap_Kd -s 2 2 1 -bm 0.5 rock.png \n",
                     [](const ModelOBJ& m) { EXPECT_EQ(First(m).diffuseMapFilename, "rock.png"); }},
        LibraryCase {"SecondDeclarationOfANameWins", "newmtl Twice\nd 0.1\nnewmtl Twice\nd 0.2\n",
                     [](const ModelOBJ& m) {
                         EXPECT_EQ(m.mMaterials.size(), 2u);
                         EXPECT_EQ(m.mMaterialIndexByName.at("Twice"), 1);
                     }},
        LibraryCase {"OnlyTheFirstWordNamesAMaterial", "newmtl Material with spaces\n",
                     [](const ModelOBJ& m) { EXPECT_EQ(First(m).materialName, "Material"); }},
        LibraryCase {"StatementsBeforeTheFirstDeclarationAreIgnored", "Kd 0 0 0\nd 0.1\nnewmtl A\n",
                     [](const ModelOBJ& m) {
                         ExpectColor(First(m).diffuseColor, 0.8f, 0.8f, 0.8f, 1.0f);
                         EXPECT_EQ(First(m).opacity, 1.0f);
                     }},
        LibraryCase {"DeclarationHiddenOnANumberLineIsNotStored", "newmtl A\nKd 1 1 1 newmtl B\nd 0.5\n",
                     [](const ModelOBJ& m) {
                         EXPECT_EQ(m.mMaterialCount, 1);
                         EXPECT_EQ(m.mMaterialIndexByName.count("B"), 0u);
                         EXPECT_EQ(First(m).opacity, 1.0f);
                     }},
        LibraryCase {"LongLinesAndNamesStayWhole",
                     "# a comment longer than the scan buffer, newmtl hidden here ..................."
                     "..............................................................................."
                     "..............................................................................."
                     "...............................................................................\n"
                     "newmtl A\n",
                     [](const ModelOBJ& m) {
                         EXPECT_EQ(m.mMaterialCount, 1);
                         EXPECT_EQ(First(m).materialName, "A");
                     }},
        LibraryCase {"NoDeclarationLeavesNoMaterials", "# nothing\nKd 1 1 1\n",
                     [](const ModelOBJ& m) {
                         EXPECT_EQ(m.mMaterialCount, 0);
                         EXPECT_TRUE(m.mMaterials.empty());
                     }}),
    [](const ::testing::TestParamInfo<LibraryCase>& param) { return std::string(param.param.name); });

TEST(LibraryFile, ThatCannotBeOpenedChangesNothing)
{
    TempFolder folder;
    ModelOBJ model;
    EXPECT_FALSE(model.ReadMaterialLibrary(folder.Path("absent.mtl").c_str()));
    EXPECT_FALSE(model.ReadMaterialLibrary(folder.Root().string().c_str()));
    EXPECT_EQ(model.mMaterialCount, 0);
    EXPECT_TRUE(model.mMaterials.empty());
}

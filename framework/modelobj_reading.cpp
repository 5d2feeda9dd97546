#include "modelobj.h"
#include "obj_scanner.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

static_assert(sizeof(ModelOBJ::Vertex) == 15 * sizeof(float) && std::is_trivially_copyable_v<ModelOBJ::Vertex>,
              "vertices are compared byte by byte, so the record must hold its fifteen floats and nothing else");

namespace
{
// The corner forms, told apart by the face's first corner.
enum class FaceForm
{
    Position, // "%d"
    PositionTexCoord, // "%d/%d"
    PositionNormal, // "%d//%d"
    PositionTexCoordNormal // "%d/%d/%d"
};

enum ElementKind
{
    Positions,
    TexCoords,
    Normals,
    ElementKinds
};

// One corner as scanned: the indices in the form's order and how many the scan assigned.
struct ScannedCorner
{
    long long index[3];
    int assigned;
};

// Scans one corner with the form's format, reading each integer with readInteger(field);
// the result is the number of values assigned.
template <FaceForm Form, typename ReadInteger>
int ScanCornerWith(OBJScanner& text, ReadInteger readInteger)
{
    if (!readInteger(0))
        return 0;
    if constexpr (Form == FaceForm::Position)
        return 1;
    else if constexpr (Form == FaceForm::PositionTexCoord)
        return (text.SkipChar('/') && readInteger(1)) ? 2 : 1;
    else if constexpr (Form == FaceForm::PositionNormal)
        return (text.SkipChar('/') && text.SkipChar('/') && readInteger(1)) ? 2 : 1;
    else
    {
        if (!text.SkipChar('/') || !readInteger(1))
            return 1;
        return (text.SkipChar('/') && readInteger(2)) ? 3 : 2;
    }
}

template <FaceForm Form>
int ScanCorner(OBJScanner& text, ScannedCorner& corner)
{
    if (Form == FaceForm::PositionTexCoordNormal && text.ScanPlainIndexTriple(corner.index))
        corner.assigned = 3;
    else
        corner.assigned = ScanCornerWith<Form>(text, [&](int field) { return text.ScanInteger(corner.index[field]); });
    return corner.assigned;
}

// Counting needs only whether a corner scans, not its values: the corners after the first,
// of which the second and third make the face's first triangle.
template <FaceForm Form>
int CountTrianglesAfterFirstCorner(OBJScanner& text)
{
    const auto skipCorner = [&]()
    {
        if (Form == FaceForm::PositionTexCoordNormal && text.ScanPlainIndexTriple(nullptr))
            return 3;
        return ScanCornerWith<Form>(text, [&](int) { return text.SkipInteger(); });
    };
    skipCorner();
    skipCorner();
    int triangles = 1;
    while (skipCorner() > 0)
        ++triangles;
    return triangles;
}

// The first corner's token decides the form of the whole face.
FaceForm ScanFirstCorner(std::string_view token, ScannedCorner& corner)
{
    OBJScanner text(token);
    if (token.find("//") != std::string_view::npos)
    {
        ScanCorner<FaceForm::PositionNormal>(text, corner);
        return FaceForm::PositionNormal;
    }
    // "%d/%d" and "%d" read the same leading values as "%d/%d/%d" does.
    switch (ScanCorner<FaceForm::PositionTexCoordNormal>(text, corner))
    {
    case 3: return FaceForm::PositionTexCoordNormal;
    case 2: return FaceForm::PositionTexCoord;
    default: return FaceForm::Position;
    }
}

// A positive index counts from the first element, a negative one back from the latest;
// 0, or an index past the elements stored so far, names nothing.
int ToSlot(long long index, int stored)
{
    if (index > 0 && index <= stored)
        return static_cast<int>(index - 1);
    if (index < 0 && -index <= stored)
        return static_cast<int>(stored + index);
    return -1;
}

constexpr bool UsesTexCoords(FaceForm form)
{
    return form == FaceForm::PositionTexCoord || form == FaceForm::PositionTexCoordNormal;
}

constexpr bool UsesNormals(FaceForm form)
{
    return form == FaceForm::PositionNormal || form == FaceForm::PositionTexCoordNormal;
}

// Reads the rest of a face whose first corner is scanned, converting every index once as it
// is read, and hands each triangle of the fan whose corners all name stored elements to
// add(v, vt, vn). A triangle with a corner that names nothing is skipped: reading it would
// reach outside the data. The result is the kind of element the first skipped triangle
// lacks, or -1 when none was skipped.
template <FaceForm Form, typename AddTriangle>
int ReadFaceCorners(OBJScanner& text, const ScannedCorner& first, const int stored[ElementKinds], AddTriangle add)
{
    constexpr int normalField = Form == FaceForm::PositionTexCoordNormal ? 2 : 1;
    int v[3] = {-1, -1, -1}, vt[3] = {-1, -1, -1}, vn[3] = {-1, -1, -1};
    const auto resolve = [&](const ScannedCorner& corner, int k)
    {
        v[k] = corner.assigned > 0 ? ToSlot(corner.index[0], stored[Positions]) : -1;
        if constexpr (UsesTexCoords(Form))
            vt[k] = corner.assigned > 1 ? ToSlot(corner.index[1], stored[TexCoords]) : -1;
        if constexpr (UsesNormals(Form))
            vn[k] = corner.assigned > normalField ? ToSlot(corner.index[normalField], stored[Normals]) : -1;
    };
    // The kind of element corner k names nothing of, or -1.
    const auto missing = [&](int k)
    {
        if (v[k] < 0)
            return static_cast<int>(Positions);
        if (UsesTexCoords(Form) && vt[k] < 0)
            return static_cast<int>(TexCoords);
        if (UsesNormals(Form) && vn[k] < 0)
            return static_cast<int>(Normals);
        return -1;
    };
    int skipped = -1;
    const auto emit = [&]()
    {
        int lacking = missing(0);
        if (lacking < 0)
            lacking = missing(1);
        if (lacking < 0)
            lacking = missing(2);
        if (lacking < 0)
            add(v, vt, vn);
        else if (skipped < 0)
            skipped = lacking;
    };

    resolve(first, 0);
    ScannedCorner corner;
    ScanCorner<Form>(text, corner);
    resolve(corner, 1);
    ScanCorner<Form>(text, corner);
    resolve(corner, 2);
    emit();
    while (ScanCorner<Form>(text, corner) > 0)
    {
        v[1] = v[2];
        vt[1] = vt[2];
        vn[1] = vn[2];
        resolve(corner, 2);
        emit();
    }
    return skipped;
}

// Pass 1: one triangle for the first three corners, one more for every further corner.
int CountFaceTriangles(OBJScanner& text)
{
    std::string_view token;
    if (!text.ReadToken(token))
        token = {};
    ScannedCorner corner;
    switch (ScanFirstCorner(token, corner))
    {
    case FaceForm::Position: return CountTrianglesAfterFirstCorner<FaceForm::Position>(text);
    case FaceForm::PositionTexCoord: return CountTrianglesAfterFirstCorner<FaceForm::PositionTexCoord>(text);
    case FaceForm::PositionNormal: return CountTrianglesAfterFirstCorner<FaceForm::PositionNormal>(text);
    case FaceForm::PositionTexCoordNormal:
        return CountTrianglesAfterFirstCorner<FaceForm::PositionTexCoordNormal>(text);
    }
    return 1;
}

template <int Count>
void CopyFloats(const std::vector<float>& data, int slot, float* destination)
{
    std::memcpy(destination, &data[static_cast<size_t>(slot) * Count], Count * sizeof(float));
}

// Byte-wise equality of two vertex records: the same answer as memcmp over the whole
// record, without a library call. The words follow the fields as the add-triangle steps
// write them (a position as 8 + 4 bytes, a texture coordinate as 8), so that loads of the
// vertex just built are served straight from the stores that built it.
bool SameBytes(const ModelOBJ::Vertex& a, const ModelOBJ::Vertex& b)
{
    const auto differs = [&](size_t offset, auto word)
    {
        decltype(word) wordA, wordB;
        std::memcpy(&wordA, reinterpret_cast<const char*>(&a) + offset, sizeof word);
        std::memcpy(&wordB, reinterpret_cast<const char*>(&b) + offset, sizeof word);
        return static_cast<std::uint64_t>(wordA ^ wordB);
    };
    const std::uint64_t eight = 0;
    const std::uint32_t four = 0;
    return (differs(0, eight) | differs(8, four) | differs(12, eight) | differs(20, eight) | differs(28, four) |
            differs(32, eight) | differs(40, eight) | differs(48, eight) | differs(56, four)) == 0;
}

// Stores one "v", "vt" or "vn" statement's values into the next slot. Statements beyond
// the first pass's count (possible only where a number scan ran on into a statement that
// the first pass discarded with its line) are scanned the same way but not stored.
float* NextSlot(std::vector<float>& data, int& stored, int counted, int width, float* scratch)
{
    if (stored >= counted)
        return scratch;
    return &data[static_cast<size_t>(stored++) * static_cast<size_t>(width)];
}

void ScanFloats(OBJScanner& text, float* values, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (!text.ScanFloat(values[i]))
            break;
    }
}
} // namespace

bool ModelOBJ::LoadFromFile(const char* path, bool rebuildNormals)
{
    mProblems.clear();
    mUnreadLibraries.clear();
    try
    {
        std::string problem;
        const FileHandle file = OpenForReading(path, MODELOBJ_MAX_OBJ_BYTES, problem);
        if (!file)
        {
            mProblems.push_back(problem);
            return false;
        }
        OBJScanner text(file.get());
        if (text.ReadFailed())
        {
            mProblems.push_back("cannot read '" + std::string(path) + "'");
            return false;
        }
        return ReadModel(text, path, rebuildNormals);
    }
    catch (const std::bad_alloc&)
    {
        // The model is dropped whole; what it held is free again for the message.
        Unload();
        mProblems.push_back(
            std::string("'").append(path).append("' needs more memory than there is; nothing of it is kept"));
        return false;
    }
}

bool ModelOBJ::ReadModel(OBJScanner& text, const char* path, bool rebuildNormals)
{
    const std::string_view pathText(path);
    size_t separator = pathText.find_last_of('\\');
    if (separator == std::string_view::npos)
        separator = pathText.find_last_of('/');
    mFolderPath.clear();
    if (separator != std::string_view::npos)
        mFolderPath = pathText.substr(0, separator + 1);

    CountElements(text);
    text.Rewind();
    const size_t ownProblems = mProblems.size();
    ReadElements(text);
    if (text.StoppedAtLongLine())
        mProblems.push_back(DescribeLongLine(text) + "; the file is read up to it");
    const std::string prefix = std::string("'").append(path).append("': ");
    for (size_t i = ownProblems; i < mProblems.size(); ++i)
        mProblems[i].insert(0, prefix);

    GroupMeshes();
    ComputeBounds(mCenter, mWidth, mHeight, mLength, mRadius);
    if (rebuildNormals || !mHasNormals)
        ComputeNormals();
    for (int i = 0; i < mMaterialCount; ++i)
    {
        if (!mMaterials[static_cast<size_t>(i)].bumpMapFilename.empty())
        {
            ComputeTangents();
            break;
        }
    }
    return true;
}

void ModelOBJ::CountElements(OBJScanner& text)
{
    mHasTexCoords = false;
    mHasNormals = false;
    mPositionCount = 0;
    mTexCoordCount = 0;
    mNormalCount = 0;
    mTriangleCount = 0;

    std::string_view token;
    while (text.ReadToken(token))
    {
        switch (CharAt(token, 0))
        {
        case 'f': mTriangleCount += CountFaceTriangles(text); break;
        case 'v':
            switch (CharAt(token, 1))
            {
            case '\0':
                ++mPositionCount;
                text.DiscardLine();
                break;
            case 'n':
                ++mNormalCount;
                text.DiscardLine();
                break;
            case 't':
                ++mTexCoordCount;
                text.DiscardLine();
                break;
            default: break; // dropped by itself; its line reads on as tokens
            }
            break;
        case 'm':
        {
            const std::string name(text.ReadLineFirstWord());
            const std::string libraryPath = mFolderPath + name;
            if (!ReadMaterialLibrary(libraryPath.c_str()))
                mUnreadLibraries.push_back(name);
            break;
        }
        default: text.DiscardLine(); break;
        }
    }

    mHasPositions = mPositionCount > 0;
    mHasNormals = mNormalCount > 0;
    mHasTexCoords = mTexCoordCount > 0;

    mPositionData.assign(3 * static_cast<size_t>(mPositionCount), 0.0f);
    mTexCoordData.assign(2 * static_cast<size_t>(mTexCoordCount), 0.0f);
    mNormalData.assign(3 * static_cast<size_t>(mNormalCount), 0.0f);
    mIndices.assign(3 * static_cast<size_t>(mTriangleCount), 0);
    mTriangleMaterials.assign(static_cast<size_t>(mTriangleCount), 0);

    const size_t positions = static_cast<size_t>(mPositionCount);
    if (mVertexLookup.firstVertex.size() < positions)
        mVertexLookup.firstVertex.resize(positions, -1);
    mVertices.reserve(mVertices.size() + positions);
    mVertexLookup.nextVertex.reserve(mVertices.capacity());

    if (mMaterialCount == 0)
    {
        Material defaultMaterial;
        defaultMaterial.materialName = "default";
        mMaterials.push_back(defaultMaterial);
        mMaterialIndexByName["default"] = 0;
    }
}

void ModelOBJ::ReadElements(OBJScanner& text)
{
    int stored[ElementKinds] = {0, 0, 0};
    int trianglesStored = 0;
    int material = 0;
    float scratch[3];
    int skippedFaces[ElementKinds] = {0, 0, 0};
    unsigned long long firstSkipped[ElementKinds] = {0, 0, 0};

    std::string_view token;
    while (text.ReadToken(token))
    {
        switch (CharAt(token, 0))
        {
        case 'v':
            switch (CharAt(token, 1))
            {
            case '\0':
                ScanFloats(text, NextSlot(mPositionData, stored[Positions], mPositionCount, 3, scratch), 3);
                break;
            case 'n': ScanFloats(text, NextSlot(mNormalData, stored[Normals], mNormalCount, 3, scratch), 3); break;
            case 't':
            {
                float* values = NextSlot(mTexCoordData, stored[TexCoords], mTexCoordCount, 2, scratch);
                ScanFloats(text, values, 2);
                values[1] = static_cast<float>(1.0 - static_cast<double>(values[1]));
                break;
            }
            default: break;
            }
            break;
        case 'u':
        {
            const auto found = mMaterialIndexByName.find(text.ReadLineFirstWord());
            material = (found != mMaterialIndexByName.end()) ? found->second : 0;
            break;
        }
        case 'f':
        {
            const unsigned long long offset = text.Offset();
            const int lacking = ReadFace(text, trianglesStored, material, stored);
            if (lacking >= 0 && skippedFaces[lacking]++ == 0)
                firstSkipped[lacking] = offset;
            break;
        }
        default: text.DiscardLine(); break;
        }
    }

    // Said once per reason, after the scan: finding the line reads the file again.
    static const char* const elementNames[ElementKinds] = {"position", "texture coordinate", "normal"};
    for (int kind = 0; kind < ElementKinds; ++kind)
    {
        if (skippedFaces[kind] > 0)
        {
            mProblems.push_back(std::to_string(skippedFaces[kind]) + (skippedFaces[kind] == 1 ? " face" : " faces") +
                                " skipped in whole or in part, the first on line " +
                                std::to_string(text.LineAt(firstSkipped[kind])) + ": a corner names a " +
                                elementNames[kind] + " that the file does not define before the face");
        }
    }

    // Faces whose corners name nothing were skipped, so the model keeps only what it stored.
    mTriangleCount = trianglesStored;
    mIndices.resize(3 * static_cast<size_t>(trianglesStored));
    mTriangleMaterials.resize(static_cast<size_t>(trianglesStored));
}

int ModelOBJ::ReadFace(OBJScanner& text, int& trianglesStored, int material, const int stored[3])
{
    std::string_view token;
    if (!text.ReadToken(token))
        token = {};
    ScannedCorner first;
    const FaceForm form = ScanFirstCorner(token, first);

    // Triangles beyond the first pass's count (possible only where a number scan ran on into
    // a face that the first pass discarded with its line) are read but not stored.
    const auto room = [&]() { return trianglesStored < mTriangleCount; };
    switch (form)
    {
    case FaceForm::Position:
        return ReadFaceCorners<FaceForm::Position>(text, first, stored,
                                                   [&](const int* v, const int*, const int*)
                                                   {
                                                       if (room())
                                                           AddTriangleP(trianglesStored++, material, v);
                                                   });
    case FaceForm::PositionTexCoord:
        return ReadFaceCorners<FaceForm::PositionTexCoord>(text, first, stored,
                                                           [&](const int* v, const int* vt, const int*)
                                                           {
                                                               if (room())
                                                                   AddTrianglePT(trianglesStored++, material, v, vt);
                                                           });
    case FaceForm::PositionNormal:
        return ReadFaceCorners<FaceForm::PositionNormal>(text, first, stored,
                                                         [&](const int* v, const int*, const int* vn)
                                                         {
                                                             if (room())
                                                                 AddTrianglePN(trianglesStored++, material, v, vn);
                                                         });
    case FaceForm::PositionTexCoordNormal:
        return ReadFaceCorners<FaceForm::PositionTexCoordNormal>(text, first, stored,
                                                                 [&](const int* v, const int* vt, const int* vn)
                                                                 {
                                                                     if (room())
                                                                         AddTrianglePTN(trianglesStored++, material, v,
                                                                                        vt, vn);
                                                                 });
    }
    return -1;
}

void ModelOBJ::AddTriangleP(int triangle, int material, const int v[3])
{
    Vertex vertex = {};
    mTriangleMaterials[static_cast<size_t>(triangle)] = material;
    for (int k = 0; k < 3; ++k)
    {
        CopyFloats<3>(mPositionData, v[k], vertex.position);
        mIndices[static_cast<size_t>(3 * triangle + k)] = FindOrAddVertex(v[k], vertex);
    }
}

void ModelOBJ::AddTrianglePN(int triangle, int material, const int v[3], const int vn[3])
{
    Vertex vertex = {};
    mTriangleMaterials[static_cast<size_t>(triangle)] = material;
    for (int k = 0; k < 3; ++k)
    {
        CopyFloats<3>(mPositionData, v[k], vertex.position);
        CopyFloats<3>(mNormalData, vn[k], vertex.normal);
        mIndices[static_cast<size_t>(3 * triangle + k)] = FindOrAddVertex(v[k], vertex);
    }
}

void ModelOBJ::AddTrianglePT(int triangle, int material, const int v[3], const int vt[3])
{
    Vertex vertex = {};
    mTriangleMaterials[static_cast<size_t>(triangle)] = material;
    for (int k = 0; k < 3; ++k)
    {
        CopyFloats<3>(mPositionData, v[k], vertex.position);
        CopyFloats<2>(mTexCoordData, vt[k], vertex.texCoord);
        mIndices[static_cast<size_t>(3 * triangle + k)] = FindOrAddVertex(v[k], vertex);
    }
}

void ModelOBJ::AddTrianglePTN(int triangle, int material, const int v[3], const int vt[3], const int vn[3])
{
    Vertex vertex = {};
    mTriangleMaterials[static_cast<size_t>(triangle)] = material;
    for (int k = 0; k < 3; ++k)
    {
        CopyFloats<3>(mPositionData, v[k], vertex.position);
        CopyFloats<2>(mTexCoordData, vt[k], vertex.texCoord);
        CopyFloats<3>(mNormalData, vn[k], vertex.normal);
        mIndices[static_cast<size_t>(3 * triangle + k)] = FindOrAddVertex(v[k], vertex);
    }
}

int ModelOBJ::FindOrAddVertex(int positionSlot, const Vertex& vertex)
{
    std::vector<int>& first = mVertexLookup.firstVertex;
    std::vector<int>& next = mVertexLookup.nextVertex;
    const size_t key = static_cast<size_t>(positionSlot);
    if (first.size() <= key)
        first.resize(key + 1, -1);
    next.resize(mVertices.size(), -1);

    int last = -1;
    for (int i = first[key]; i != -1; i = next[static_cast<size_t>(i)])
    {
        if (SameBytes(mVertices[static_cast<size_t>(i)], vertex))
            return i;
        last = i;
    }

    const int index = static_cast<int>(mVertices.size());
    mVertices.push_back(vertex);
    next.push_back(-1);
    if (last == -1)
        first[key] = index;
    else
        next[static_cast<size_t>(last)] = index;
    return index;
}

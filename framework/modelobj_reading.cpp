#include "modelobj.h"
#include "modelobj_text.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

static_assert(sizeof(ModelOBJ::Vertex) == 15 * sizeof(float) && std::is_trivially_copyable_v<ModelOBJ::Vertex>,
              "vertices are compared byte by byte, so the record must hold its fifteen floats and nothing else");

namespace
{
    // The corner forms, told apart by the face's first corner.
    enum class FaceForm
    {
        Position,                  // "%d"
        PositionTexCoord,          // "%d/%d"
        PositionNormal,            // "%d//%d"
        PositionTexCoordNormal     // "%d/%d/%d"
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

    // A corner's 0-based slots; -1 where the corner names nothing usable.
    struct CornerSlots
    {
        int slot[ElementKinds];
    };

    bool ScanAfter(OBJScanner& text, std::string_view separator, long long& value)
    {
        for (char c : separator)
        {
            if (!text.SkipChar(c))
                return false;
        }
        return text.ScanInteger(value);
    }

    // Scans one corner with the form's format; the result is the number of values assigned.
    int ScanCorner(OBJScanner& text, FaceForm form, ScannedCorner& corner)
    {
        corner.assigned = 0;
        if (!text.ScanInteger(corner.index[0]))
            return 0;
        corner.assigned = 1;
        switch (form)
        {
        case FaceForm::Position:
            break;
        case FaceForm::PositionTexCoord:
            corner.assigned += ScanAfter(text, "/", corner.index[1]);
            break;
        case FaceForm::PositionNormal:
            corner.assigned += ScanAfter(text, "//", corner.index[1]);
            break;
        case FaceForm::PositionTexCoordNormal:
            if (ScanAfter(text, "/", corner.index[1]))
                corner.assigned += 1 + ScanAfter(text, "/", corner.index[2]);
            break;
        }
        return corner.assigned;
    }

    // The first corner's token decides the form of the whole face.
    FaceForm ScanFirstCorner(std::string_view token, ScannedCorner& corner)
    {
        OBJScanner text(token);
        if (token.find("//") != std::string_view::npos)
        {
            ScanCorner(text, FaceForm::PositionNormal, corner);
            return FaceForm::PositionNormal;
        }
        // "%d/%d" and "%d" read the same leading values as "%d/%d/%d" does.
        switch (ScanCorner(text, FaceForm::PositionTexCoordNormal, corner))
        {
        case 3:
            return FaceForm::PositionTexCoordNormal;
        case 2:
            return FaceForm::PositionTexCoord;
        default:
            return FaceForm::Position;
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

    CornerSlots Resolve(const ScannedCorner& corner, FaceForm form, const int stored[ElementKinds])
    {
        CornerSlots slots = { { -1, -1, -1 } };
        auto resolve = [&](int field, ElementKind kind) {
            if (corner.assigned > field)
                slots.slot[kind] = ToSlot(corner.index[field], stored[kind]);
        };
        resolve(0, Positions);
        switch (form)
        {
        case FaceForm::Position:
            break;
        case FaceForm::PositionTexCoord:
            resolve(1, TexCoords);
            break;
        case FaceForm::PositionNormal:
            resolve(1, Normals);
            break;
        case FaceForm::PositionTexCoordNormal:
            resolve(1, TexCoords);
            resolve(2, Normals);
            break;
        }
        return slots;
    }

    bool UsesTexCoords(FaceForm form)
    {
        return form == FaceForm::PositionTexCoord || form == FaceForm::PositionTexCoordNormal;
    }

    bool UsesNormals(FaceForm form)
    {
        return form == FaceForm::PositionNormal || form == FaceForm::PositionTexCoordNormal;
    }

    bool IsComplete(const CornerSlots& corner, FaceForm form)
    {
        return corner.slot[Positions] >= 0 && (!UsesTexCoords(form) || corner.slot[TexCoords] >= 0) &&
               (!UsesNormals(form) || corner.slot[Normals] >= 0);
    }

    // Pass 1: one triangle for the first three corners, one more for every further corner.
    int CountFaceTriangles(OBJScanner& text)
    {
        std::string_view token;
        if (!text.ReadToken(token))
            token = {};
        ScannedCorner corner;
        const FaceForm form = ScanFirstCorner(token, corner);
        ScanCorner(text, form, corner);
        ScanCorner(text, form, corner);
        int triangles = 1;
        while (ScanCorner(text, form, corner) > 0)
            ++triangles;
        return triangles;
    }

    void CopyFloats(const std::vector<float>& data, int slot, int count, float* destination)
    {
        std::memcpy(destination, &data[static_cast<size_t>(slot) * static_cast<size_t>(count)],
                    static_cast<size_t>(count) * sizeof(float));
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
}

bool ModelOBJ::LoadFromFile(const char* path, bool rebuildNormals)
{
    std::vector<char> bytes;
    if (!ReadTextFile(path, bytes))
        return false;

    const std::string_view pathText(path);
    size_t separator = pathText.find_last_of('\\');
    if (separator == std::string_view::npos)
        separator = pathText.find_last_of('/');
    mFolderPath.clear();
    if (separator != std::string_view::npos)
        mFolderPath = pathText.substr(0, separator + 1);

    OBJScanner text(bytes.data(), bytes.data() + bytes.size());
    CountElements(text);
    text.Rewind();
    ReadElements(text);
    std::vector<char>().swap(bytes);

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
        case 'f':
            mTriangleCount += CountFaceTriangles(text);
            break;
        case 'v':
            switch (CharAt(token, 1))
            {
            case '\0': ++mPositionCount; text.DiscardLine(); break;
            case 'n': ++mNormalCount; text.DiscardLine(); break;
            case 't': ++mTexCoordCount; text.DiscardLine(); break;
            default: break;  // dropped by itself; its line reads on as tokens
            }
            break;
        case 'm':
        {
            const std::string libraryPath = mFolderPath + std::string(text.ReadLineFirstWord());
            ReadMaterialLibrary(libraryPath.c_str());
            break;
        }
        default:
            text.DiscardLine();
            break;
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
    int stored[ElementKinds] = { 0, 0, 0 };
    int trianglesStored = 0;
    int material = 0;
    float scratch[3];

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
            case 'n':
                ScanFloats(text, NextSlot(mNormalData, stored[Normals], mNormalCount, 3, scratch), 3);
                break;
            case 't':
            {
                float* values = NextSlot(mTexCoordData, stored[TexCoords], mTexCoordCount, 2, scratch);
                ScanFloats(text, values, 2);
                values[1] = static_cast<float>(1.0 - static_cast<double>(values[1]));
                break;
            }
            default:
                break;
            }
            break;
        case 'u':
        {
            const auto found = mMaterialIndexByName.find(text.ReadLineFirstWord());
            material = (found != mMaterialIndexByName.end()) ? found->second : 0;
            break;
        }
        case 'f':
            ReadFace(text, trianglesStored, material, stored);
            break;
        default:
            text.DiscardLine();
            break;
        }
    }

    // Faces whose corners name nothing were skipped, so the model keeps only what it stored.
    mTriangleCount = trianglesStored;
    mIndices.resize(3 * static_cast<size_t>(trianglesStored));
    mTriangleMaterials.resize(static_cast<size_t>(trianglesStored));
}

void ModelOBJ::ReadFace(OBJScanner& text, int& trianglesStored, int material, const int stored[3])
{
    std::string_view token;
    if (!text.ReadToken(token))
        token = {};
    ScannedCorner scanned;
    const FaceForm form = ScanFirstCorner(token, scanned);
    CornerSlots corners[3];
    corners[0] = Resolve(scanned, form, stored);
    ScanCorner(text, form, scanned);
    corners[1] = Resolve(scanned, form, stored);
    ScanCorner(text, form, scanned);
    corners[2] = Resolve(scanned, form, stored);

    // A triangle with a corner that names no stored element is skipped: reading it would
    // reach outside the data.
    auto addTriangle = [&]() {
        if (trianglesStored >= mTriangleCount)
            return;
        if (!IsComplete(corners[0], form) || !IsComplete(corners[1], form) || !IsComplete(corners[2], form))
            return;
        int v[3], vt[3], vn[3];
        for (int k = 0; k < 3; ++k)
        {
            v[k] = corners[k].slot[Positions];
            vt[k] = corners[k].slot[TexCoords];
            vn[k] = corners[k].slot[Normals];
        }
        const int triangle = trianglesStored++;
        switch (form)
        {
        case FaceForm::Position: AddTriangleP(triangle, material, v); break;
        case FaceForm::PositionTexCoord: AddTrianglePT(triangle, material, v, vt); break;
        case FaceForm::PositionNormal: AddTrianglePN(triangle, material, v, vn); break;
        case FaceForm::PositionTexCoordNormal: AddTrianglePTN(triangle, material, v, vt, vn); break;
        }
    };

    addTriangle();
    while (ScanCorner(text, form, scanned) > 0)
    {
        corners[1] = corners[2];
        corners[2] = Resolve(scanned, form, stored);
        addTriangle();
    }
}

void ModelOBJ::AddTriangleP(int triangle, int material, const int v[3])
{
    Vertex vertex = {};
    mTriangleMaterials[static_cast<size_t>(triangle)] = material;
    for (int k = 0; k < 3; ++k)
    {
        CopyFloats(mPositionData, v[k], 3, vertex.position);
        mIndices[static_cast<size_t>(3 * triangle + k)] = FindOrAddVertex(v[k], vertex);
    }
}

void ModelOBJ::AddTrianglePN(int triangle, int material, const int v[3], const int vn[3])
{
    Vertex vertex = {};
    mTriangleMaterials[static_cast<size_t>(triangle)] = material;
    for (int k = 0; k < 3; ++k)
    {
        CopyFloats(mPositionData, v[k], 3, vertex.position);
        CopyFloats(mNormalData, vn[k], 3, vertex.normal);
        mIndices[static_cast<size_t>(3 * triangle + k)] = FindOrAddVertex(v[k], vertex);
    }
}

void ModelOBJ::AddTrianglePT(int triangle, int material, const int v[3], const int vt[3])
{
    Vertex vertex = {};
    mTriangleMaterials[static_cast<size_t>(triangle)] = material;
    for (int k = 0; k < 3; ++k)
    {
        CopyFloats(mPositionData, v[k], 3, vertex.position);
        CopyFloats(mTexCoordData, vt[k], 2, vertex.texCoord);
        mIndices[static_cast<size_t>(3 * triangle + k)] = FindOrAddVertex(v[k], vertex);
    }
}

void ModelOBJ::AddTrianglePTN(int triangle, int material, const int v[3], const int vt[3], const int vn[3])
{
    Vertex vertex = {};
    mTriangleMaterials[static_cast<size_t>(triangle)] = material;
    for (int k = 0; k < 3; ++k)
    {
        CopyFloats(mPositionData, v[k], 3, vertex.position);
        CopyFloats(mTexCoordData, vt[k], 2, vertex.texCoord);
        CopyFloats(mNormalData, vn[k], 3, vertex.normal);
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
        if (std::memcmp(&mVertices[static_cast<size_t>(i)], &vertex, sizeof(Vertex)) == 0)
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

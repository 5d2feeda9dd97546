#ifndef MODELOBJ_H
#define MODELOBJ_H

// A Wavefront OBJ model with the materials of its MTL library, held as indexed triangles in
// main memory. Plain C++: no graphics interface is involved until Mesh::CreateFromOBJ.

#include <map>
#include <string>
#include <string_view>
#include <vector>

class OBJScanner;

class ModelOBJ
{
public:
    // Compared byte by byte as a whole record when corners are de-duplicated, so it holds
    // nothing but these fifteen floats.
    struct Vertex
    {
        float position[3];
        float texCoord[2];
        float normal[3];
        float tangent[4];
        float bitangent[3];
    };

    struct Material
    {
        float ambientColor[4] = {0.2f, 0.2f, 0.2f, 1.0f};
        float diffuseColor[4] = {0.8f, 0.8f, 0.8f, 1.0f};
        float specularColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        float shininess = 0.0f;
        float opacity = 1.0f;
        std::string materialName;
        std::string diffuseMapFilename;
        std::string bumpMapFilename;
    };

    // A run of consecutive triangles that share one material.
    struct Mesh
    {
        int firstIndex;
        int numTriangles;
        Material* material;
    };

    // Position slot -> the vertices built on it, in the order they were added. Kept as singly
    // linked lists threaded through two flat arrays rather than a map of arrays, so that a
    // model of a million positions costs two allocations instead of a million.
    struct VertexLookup
    {
        std::vector<int> firstVertex; // per position slot; -1 while no vertex uses it
        std::vector<int> nextVertex; // per vertex of mVertices; -1 at the end of its list
    };

    ModelOBJ();
    ~ModelOBJ();

    bool LoadFromFile(const char* path, bool rebuildNormals);
    bool ReadMaterialLibrary(const char* path);

    void GroupMeshes();
    void ComputeNormals();
    void ComputeTangents();
    void ComputeBounds(float center[3], float& width, float& height, float& length, float& radius) const;
    void FitToSize(float size, bool recenter);
    void OffsetAndScale(float factor, const float offset[3]);
    void FlipWinding();
    void Unload();

    int GetVertexCount() const { return static_cast<int>(mVertices.size()); }
    const Vertex& GetVertex(int i) const { return mVertices[i]; }
    int GetIndexCount() const { return mTriangleCount * 3; }
    const int* GetIndices() const { return mIndices.data(); }
    int GetMeshCount() const { return mMeshCount; }
    const Mesh& GetMesh(int i) const { return mMeshes[i]; }
    bool HasNormals() const { return mHasNormals; }

    // Reading steps; public like the rest of the model so that each can be driven on its own.
    void CountElements(OBJScanner& text);
    void ReadElements(OBJScanner& text);
    void AddTriangleP(int triangle, int material, const int v[3]);
    void AddTrianglePN(int triangle, int material, const int v[3], const int vn[3]);
    void AddTrianglePT(int triangle, int material, const int v[3], const int vt[3]);
    void AddTrianglePTN(int triangle, int material, const int v[3], const int vt[3], const int vn[3]);
    int FindOrAddVertex(int positionSlot, const Vertex& vertex);

    bool mHasPositions;
    bool mHasTexCoords;
    bool mHasNormals;
    bool mHasTangents;

    int mPositionCount;
    int mTexCoordCount;
    int mNormalCount;
    int mTriangleCount;
    int mMaterialCount;
    int mMeshCount;

    float mCenter[3];
    float mWidth;
    float mHeight;
    float mLength;
    float mRadius;

    std::string mFolderPath;

    std::vector<Mesh> mMeshes;
    std::vector<Material> mMaterials;
    std::vector<Vertex> mVertices;
    std::vector<int> mIndices;
    std::vector<int> mTriangleMaterials;
    std::vector<float> mPositionData;
    std::vector<float> mTexCoordData;
    std::vector<float> mNormalData;

    std::map<std::string, int, std::less<>> mMaterialIndexByName;
    VertexLookup mVertexLookup;

    // What the last LoadFromFile left out or refused, one line each naming the file: a file
    // that cannot be read, a line too long, faces skipped (once per reason, with its count
    // and first line), running out of memory.
    std::vector<std::string> mProblems;
    // The library statements of the last LoadFromFile whose file could not be read, each as
    // the statement names it (looked for behind mFolderPath).
    std::vector<std::string> mUnreadLibraries;

private:
    bool ReadModel(OBJScanner& text, const char* path, bool rebuildNormals);
    void ReadMaterialStatements(OBJScanner& text);
    int ReadFace(OBJScanner& text, int& trianglesStored, int material, const int stored[3]);
};

#endif

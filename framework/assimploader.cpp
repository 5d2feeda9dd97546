#include "assimploader.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <new>
#include <vector>

#include <regular_file.h>

#include "assimp_io.h"

static_assert(AssimpLoader::PostProcessFlags == (aiProcessPreset_TargetRealtime_Quality |
                                                 aiProcess_ConvertToLeftHanded | aiProcess_PreTransformVertices),
              "the loader's post-processing is the quality preset, left-handed, pre-transformed");

namespace
{

// Paths and the importer's messages are narrow text, debugger output is wide; bytes beyond
// ASCII are shown one character each.
std::wstring Widen(const std::string& text)
{
    std::wstring wide;
    wide.reserve(text.size());
    for (unsigned char c : text)
        wide += static_cast<wchar_t>(c);
    return wide;
}

void Report(const std::string& filename, const std::wstring& what)
{
    const std::wstring line = L"AssimpLoader: \"" + Widen(filename) + L"\" " + what + L"\n";
    OutputDebugStringW(line.c_str());
}

// Why a mesh cannot be drawn as a triangle list with normals, or null when it can.
const wchar_t* WhyNotDrawable(const aiMesh& mesh)
{
    for (unsigned int f = 0; f < mesh.mNumFaces; ++f)
    {
        if (mesh.mFaces[f].mNumIndices < 3)
            return L"has faces of fewer than three indices (points or lines)";
    }
    if (!mesh.mNormals)
        return L"has no normals";
    return NULL;
}

bool NodesAreSound(const aiScene& scene, const aiNode* pNode)
{
    if (!pNode || (pNode->mNumMeshes > 0 && !pNode->mMeshes) || (pNode->mNumChildren > 0 && !pNode->mChildren))
        return false;
    for (unsigned int i = 0; i < pNode->mNumMeshes; ++i)
    {
        if (pNode->mMeshes[i] >= scene.mNumMeshes)
            return false;
    }
    for (unsigned int c = 0; c < pNode->mNumChildren; ++c)
    {
        if (!NodesAreSound(scene, pNode->mChildren[c]))
            return false;
    }
    return true;
}

bool FacesAreSound(const aiMesh& mesh)
{
    for (unsigned int f = 0; f < mesh.mNumFaces; ++f)
    {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices == 0 || !face.mIndices)
            return false;
        for (unsigned int i = 0; i < face.mNumIndices; ++i)
        {
            if (face.mIndices[i] >= mesh.mNumVertices)
                return false;
        }
    }
    return true;
}

// Why the importer's scene cannot be post-processed safely, or null when it can.
const wchar_t* WhyNotSound(const aiScene& scene)
{
    if (!NodesAreSound(scene, scene.mRootNode))
        return L"the scene has a null node or a node naming a mesh that does not exist";
    for (unsigned int i = 0; i < scene.mNumMeshes; ++i)
    {
        const aiMesh* pMesh = scene.mMeshes[i];
        if (!pMesh || (pMesh->mNumFaces > 0 && !pMesh->mFaces) || (pMesh->mNumVertices > 0 && !pMesh->mVertices))
            return L"the scene has a mesh without its faces or vertices";
        if (pMesh->mMaterialIndex >= scene.mNumMaterials)
            return L"the scene has a mesh naming a material that does not exist";
        if (!FacesAreSound(*pMesh))
            return L"the scene has a face without indices or with an index past its mesh's vertices";
    }
    // Pre-transforming the vertices looks up the node of every camera and light by its name.
    for (unsigned int i = 0; i < scene.mNumCameras; ++i)
    {
        if (!scene.mCameras[i] || !scene.mRootNode->FindNode(scene.mCameras[i]->mName))
            return L"the scene has a camera without a node of its name";
    }
    for (unsigned int i = 0; i < scene.mNumLights; ++i)
    {
        if (!scene.mLights[i] || !scene.mRootNode->FindNode(scene.mLights[i]->mName))
            return L"the scene has a light without a node of its name";
    }
    return NULL;
}

XMFLOAT4 ReadColour(const aiMaterial& material, const char* pKey)
{
    aiColor4D colour(0.0f, 0.0f, 0.0f, 0.0f);
    if (aiGetMaterialColor(&material, pKey, 0, 0, &colour) != aiReturn_SUCCESS)
        return XMFLOAT4(0.0f, 0.0f, 0.0f, 0.0f);
    return XMFLOAT4(colour.r, colour.g, colour.b, colour.a);
}

bool ReadFloat(const aiMaterial& material, const char* pKey, ai_real& value)
{
    // Without a maximum the importer writes every value the property holds, however many.
    unsigned int maxCount = 1;
    return aiGetMaterialFloatArray(&material, pKey, 0, 0, &value, &maxCount) == aiReturn_SUCCESS;
}

std::string ReadTexturePath(const aiMaterial& material, aiTextureType type, const std::string& folder)
{
    if (aiGetMaterialTextureCount(&material, type) == 0)
        return std::string();
    aiString name;
    aiGetMaterialTexture(&material, type, 0, &name, NULL, NULL, NULL, NULL, NULL, NULL);
    return folder + std::string(name.data, name.length);
}

template <class T>
T* CopyOf(const std::vector<T>& items)
{
    if (items.empty())
        return NULL;
    T* pCopy = new T[items.size()];
    std::copy(items.begin(), items.end(), pCopy);
    return pCopy;
}

// The working data of one Load: the importer's meshes flattened into one vertex and one index
// array, and one subset per reference from a node to a mesh.
class SceneFlattener
{
public:
    SceneFlattener(const aiScene& scene, const std::string& folder, const std::vector<bool>& drawable)
        : mScene(scene), mFolder(folder), mDrawable(drawable)
    {
    }

    void ReadVertices()
    {
        int total = 0;
        for (unsigned int i = 0; i < mScene.mNumMeshes; ++i)
        {
            verticesStartOffsets.push_back(total);
            if (!mDrawable[i])
                continue;
            const aiMesh& mesh = *mScene.mMeshes[i];
            const bool hasTexCoords = mesh.HasTextureCoords(0);
            for (unsigned int v = 0; v < mesh.mNumVertices; ++v)
            {
                Vertex vertex;
                vertex.position = XMFLOAT3(mesh.mVertices[v].x, mesh.mVertices[v].y, mesh.mVertices[v].z);
                vertex.normal = XMFLOAT3(mesh.mNormals[v].x, mesh.mNormals[v].y, mesh.mNormals[v].z);
                vertex.texCoord = hasTexCoords ? XMFLOAT2(mesh.mTextureCoords[0][v].x, mesh.mTextureCoords[0][v].y)
                                               : XMFLOAT2(0.0f, 0.0f);
                vertices.push_back(vertex);
            }
            total += static_cast<int>(mesh.mNumVertices);
        }
    }

    void ReadIndices()
    {
        int total = 0;
        for (unsigned int i = 0; i < mScene.mNumMeshes; ++i)
        {
            indicesStartOffsets.push_back(total);
            if (!mDrawable[i])
                continue;
            const aiMesh& mesh = *mScene.mMeshes[i];
            for (unsigned int f = 0; f < mesh.mNumFaces; ++f)
            {
                for (int k = 0; k < 3; ++k)
                    indices.push_back(static_cast<WORD>(mesh.mFaces[f].mIndices[k] + verticesStartOffsets[i]));
            }
            total += 3 * static_cast<int>(mesh.mNumFaces);
        }
    }

    void WalkNode(const aiNode& node, const XMMATRIX& parentWorld)
    {
        const aiMatrix4x4& t = node.mTransformation;
        // The importer keeps the translation in the fourth column; ours is in the fourth row.
        const XMMATRIX local = XMMatrixTranspose(
            XMMATRIX(t.a1, t.a2, t.a3, t.a4, t.b1, t.b2, t.b3, t.b4, t.c1, t.c2, t.c3, t.c4, t.d1, t.d2, t.d3, t.d4));
        const XMMATRIX world = XMMatrixMultiply(local, parentWorld);

        SubsetData subset;
        XMStoreFloat4x4(&subset.world, world);
        for (unsigned int i = 0; i < node.mNumMeshes; ++i)
        {
            const unsigned int m = node.mMeshes[i];
            if (!mDrawable[m])
                continue;
            const aiMesh& mesh = *mScene.mMeshes[m];
            subset.startIndex = indicesStartOffsets[m];
            subset.indexCount = 3 * static_cast<int>(mesh.mNumFaces);
            ReadMaterial(*mScene.mMaterials[mesh.mMaterialIndex], mFolder, subset);
            subsets.push_back(subset);
        }
        for (unsigned int c = 0; c < node.mNumChildren; ++c)
            WalkNode(*node.mChildren[c], world);
    }

    std::vector<Vertex> vertices;
    std::vector<WORD> indices;
    std::vector<int> verticesStartOffsets;
    std::vector<int> indicesStartOffsets;
    std::vector<SubsetData> subsets;

private:
    const aiScene& mScene;
    const std::string& mFolder;
    const std::vector<bool>& mDrawable;
};

} // namespace

void GetFolder(const std::string& path, std::string& folder)
{
    const std::string::size_type separator = path.find_last_of("/\\");
    if (separator == std::string::npos)
        folder.clear();
    else
        folder = path.substr(0, separator) + "\\";
}

void ReadMaterial(const aiMaterial& material, const std::string& folder, SubsetData& subset)
{
    subset.diffuse = ReadColour(material, "$clr.diffuse");
    subset.specular = ReadColour(material, "$clr.specular");
    subset.ambient = ReadColour(material, "$clr.ambient");
    subset.emissive = ReadColour(material, "$clr.emissive");

    ai_real shininess = 0.0f;
    ai_real strength = 0.0f;
    const bool hasShininess = ReadFloat(material, "$mat.shininess", shininess);
    const bool hasStrength = ReadFloat(material, "$mat.shinpercent", strength);
    subset.shininess = hasShininess && hasStrength ? shininess * strength : 0.0f;

    subset.diffuseMapPath = ReadTexturePath(material, aiTextureType_DIFFUSE, folder);
    subset.normalMapPath = ReadTexturePath(material, aiTextureType_NORMALS, folder);
}

bool AssimpLoader::Load(const char* pFilename, MeshData** ppMeshData)
{
    try
    {
        return LoadScene(pFilename, ppMeshData);
    }
    catch (const std::bad_alloc&)
    {
        Report(pFilename, L"cannot be read: there is not enough memory for it");
        return false;
    }
}

bool AssimpLoader::LoadScene(const std::string& filename, MeshData** ppMeshData)
{
    std::string folder;
    GetFolder(filename, folder);

    // The model file is looked at first, so that a refusal says why instead of the importer's
    // "failed to open".
    const files::OpenedFile file = files::OpenRegularFile(filename, MaxModelFileBytes);
    if (!file.file)
    {
        Report(filename, L"cannot be read: " + Widen(file.message.c_str()));
        return false;
    }

    const std::string path = files::SystemPath(filename);
    Assimp::Importer importer;
    // The importer owns its file system and frees it with itself.
    BoundedIOSystem* pFiles = new BoundedIOSystem(MaxModelFileBytes);
    importer.SetIOHandler(pFiles);
    // The scene's references are checked before the post-processing runs: some importers hand
    // over scenes with null nodes or references out of range, on which its steps crash.
    const aiScene* pScene = importer.ReadFile(path, 0);
    // A file the model names and the importer could not open is no error to the importer,
    // which reads on without it (an OBJ file without its material library). For a library it
    // cannot open, the OBJ importer tries the model's name with "mtl" in place of "obj".
    const std::string guessedLibrary = path.size() >= 3 ? path.substr(0, path.size() - 3) + "mtl" : std::string();
    const std::vector<std::string> unopened = pFiles->UnopenedFiles(guessedLibrary);
    for (size_t i = 0; i < unopened.size(); ++i)
        Report(filename, L"is read without a file it names: " + Widen(unopened[i]));
    if (pScene)
    {
        const wchar_t* pWhyNot = WhyNotSound(*pScene);
        if (pWhyNot)
        {
            Report(filename, L"cannot be read: " + std::wstring(pWhyNot));
            return false;
        }
        pScene = importer.ApplyPostProcessing(PostProcessFlags);
    }
    if (!pScene)
    {
        Report(filename, L"cannot be read: " + Widen(importer.GetErrorString()));
        return false;
    }

    // Points, lines and meshes without normals cannot be drawn as lit triangles; they stay out
    // of the arrays so that nothing reads past a face's indices or a missing normal.
    std::vector<bool> drawable(pScene->mNumMeshes, false);
    size_t vertexTotal = 0;
    for (unsigned int i = 0; i < pScene->mNumMeshes; ++i)
    {
        const wchar_t* pWhyNot = WhyNotDrawable(*pScene->mMeshes[i]);
        if (pWhyNot)
        {
            Report(filename, L"mesh " + std::to_wstring(i) + L" left out: it " + pWhyNot);
            continue;
        }
        drawable[i] = true;
        vertexTotal += pScene->mMeshes[i]->mNumVertices;
    }
    // The empty data still goes back, and the mesh built from it fails; this names the file.
    if (vertexTotal == 0)
        Report(filename, L"holds no triangles to draw");
    if (vertexTotal > static_cast<size_t>(MaxMeshVertices))
    {
        Report(filename, L"not loaded: it has " + std::to_wstring(vertexTotal) + L" vertices in all, more than the " +
                             std::to_wstring(MaxMeshVertices) + L" that 16-bit indices address");
        return false;
    }

    SceneFlattener flattener(*pScene, folder, drawable);
    flattener.ReadVertices();
    flattener.ReadIndices();
    flattener.WalkNode(*pScene->mRootNode, XMMatrixIdentity());

    MeshData* pMeshData = new MeshData;
    pMeshData->vertexCount = static_cast<int>(flattener.vertices.size());
    pMeshData->vertices = CopyOf(flattener.vertices);
    pMeshData->indexCount = static_cast<int>(flattener.indices.size());
    pMeshData->indices = CopyOf(flattener.indices);
    pMeshData->subsetCount = static_cast<int>(flattener.subsets.size());
    pMeshData->subsets = CopyOf(flattener.subsets);
    *ppMeshData = pMeshData;
    return true;
}

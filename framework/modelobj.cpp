/*
 * Sets up an empty OBJ model and returns it to that state through Unload, which the destructor
 * also calls.
 */
#include "modelobj.h"

namespace
{
// Empties the container and gives its memory back, so an unloaded model holds nothing.
template <typename Container>
void Free(Container& container)
{
    // The temporary takes over the old storage and frees it at the end of the statement; clear()
    // on a vector would keep its capacity.
    Container().swap(container);
}
} // namespace

ModelOBJ::ModelOBJ()
    : mHasPositions(false), mHasTexCoords(false), mHasNormals(false), mHasTangents(false), mPositionCount(0),
      mTexCoordCount(0), mNormalCount(0), mTriangleCount(0), mMaterialCount(0),
      mMeshCount(0), mCenter {0.0f, 0.0f, 0.0f}, mWidth(0.0f), mHeight(0.0f), mLength(0.0f), mRadius(0.0f)
{
}

ModelOBJ::~ModelOBJ()
{
    Unload();
}

// May be called repeatedly. mProblems and mUnreadLibraries are left alone, so the messages of a
// load can still be read after unloading.
void ModelOBJ::Unload()
{
    mHasPositions = false;
    mHasTexCoords = false;
    mHasNormals = false;
    mHasTangents = false;

    mPositionCount = 0;
    mTexCoordCount = 0;
    mNormalCount = 0;
    mTriangleCount = 0;
    mMaterialCount = 0;
    mMeshCount = 0;

    mCenter[0] = mCenter[1] = mCenter[2] = 0.0f;
    mWidth = mHeight = mLength = mRadius = 0.0f;

    Free(mFolderPath);
    Free(mMeshes);
    Free(mMaterials);
    Free(mVertices);
    Free(mIndices);
    Free(mTriangleMaterials);
    Free(mPositionData);
    Free(mTexCoordData);
    Free(mNormalData);
    Free(mMaterialIndexByName);
    Free(mVertexLookup.firstVertex);
    Free(mVertexLookup.nextVertex);
}

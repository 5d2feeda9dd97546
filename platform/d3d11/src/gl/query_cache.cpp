/*
 * Keeps a growing list of GL query names per query id. The GL calls here, the destructor's
 * included, need the context that owns the names to be current.
 */
#include "query_cache.h"

namespace d3d11::gl {

GLuint QueryCache::Get(uint64_t queryId, size_t index)
{
    std::vector<GLuint>& names = mNames[queryId];
    // Names are made up to index, so asking for index 2 first makes three.
    while (names.size() <= index) {
        GLuint name = 0;
        glGenQueries(1, &name);
        names.push_back(name);
    }
    return names[index];
}

void QueryCache::Forget(uint64_t queryId)
{
    const auto found = mNames.find(queryId);
    if (found == mNames.end())
        return;
    glDeleteQueries(static_cast<GLsizei>(found->second.size()), found->second.data());
    mNames.erase(found);
}

void QueryCache::Clear()
{
    for (auto& [id, names] : mNames)
        glDeleteQueries(static_cast<GLsizei>(names.size()), names.data());
    mNames.clear();
}

} // namespace d3d11::gl

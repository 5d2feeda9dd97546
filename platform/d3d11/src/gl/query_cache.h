// GL query objects by the Direct3D query they serve. Query objects are not shared between GL
// contexts, so they are made on the immediate context at a query's first use and deleted with
// the device's other per-object caches, whichever thread releases the query.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <vector>

namespace d3d11::gl {

class QueryCache {
public:
    QueryCache() = default;
    QueryCache(const QueryCache&) = delete;
    QueryCache& operator=(const QueryCache&) = delete;
    ~QueryCache() { Clear(); }

    // The query's index-th GL query object, made when first asked for.
    GLuint Get(uint64_t queryId, size_t index);
    void Forget(uint64_t queryId);
    void Clear();

private:
    std::map<uint64_t, std::vector<GLuint>> mNames;
};

} // namespace d3d11::gl

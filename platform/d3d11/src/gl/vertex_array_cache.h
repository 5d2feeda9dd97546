// Vertex-array objects by input layout and bound buffers, built once per combination.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <vector>

namespace d3d11::gl {

struct VertexAttribute {
    GLuint location;
    GLuint slot;
    GLint components;
    GLenum type;
    GLboolean normalized;
    bool integer;
    GLuint offset;
    GLuint divisor; // 0 per vertex, else instances per element
};

struct VertexBufferBinding {
    uint64_t id = 0; // the buffer's object id; 0 = none
    GLuint buffer = 0;
    GLsizei stride = 0;
    GLintptr offset = 0;
};

struct VertexInput {
    uint64_t layoutId = 0;
    const std::vector<VertexAttribute>* attributes = nullptr;
    const VertexBufferBinding* slots = nullptr; // indexed by input slot
    uint64_t indexBufferId = 0;
    GLuint indexBuffer = 0;
};

class VertexArrayCache {
public:
    VertexArrayCache() = default;
    VertexArrayCache(const VertexArrayCache&) = delete;
    VertexArrayCache& operator=(const VertexArrayCache&) = delete;
    ~VertexArrayCache() { Clear(); }

    GLuint Get(const VertexInput& input);
    void Forget(uint64_t id);
    void Clear();

private:
    struct Entry {
        GLuint vertexArray;
        std::vector<uint64_t> objects; // the layout and buffers it was built from
    };
    std::map<std::vector<uint64_t>, Entry> mVertexArrays;
};

} // namespace d3d11::gl

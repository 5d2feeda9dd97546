/*
 * Returns a vertex-array object for a layout and its buffers, building it on the first request and
 * reusing it afterwards. The key is made of object ids, strides and offsets, while each entry also
 * lists the ids it depends on, so that Forget can drop every array that refers to a deleted
 * object. GL names are not in the key: an id must keep its GL buffer until Forget is called for
 * it.
 */
#include "vertex_array_cache.h"

#include <algorithm>

namespace d3d11::gl {

GLuint VertexArrayCache::Get(const VertexInput& input)
{
    std::vector<uint64_t> key {input.layoutId, input.indexBufferId};
    std::vector<uint64_t> objects {input.layoutId, input.indexBufferId};
    uint32_t usedSlots = 0;
    if (input.attributes) {
        // Only slots the layout reads enter the key, so rebinding an unused slot still finds the
        // same array. Slot numbers must stay below 32, the width of the mask.
        for (const VertexAttribute& attribute : *input.attributes)
            usedSlots |= 1u << attribute.slot;
    }
    for (GLuint slot = 0; slot < 32; ++slot) {
        if (!(usedSlots & (1u << slot)))
            continue;
        const VertexBufferBinding& binding = input.slots[slot];
        key.insert(key.end(),
                   {slot, binding.id, static_cast<uint64_t>(binding.stride), static_cast<uint64_t>(binding.offset)});
        objects.push_back(binding.id);
    }
    const auto found = mVertexArrays.find(key);
    if (found != mVertexArrays.end())
        return found->second.vertexArray;

    GLuint vertexArray = 0;
    glCreateVertexArrays(1, &vertexArray);
    if (input.attributes) {
        for (const VertexAttribute& attribute : *input.attributes) {
            glEnableVertexArrayAttrib(vertexArray, attribute.location);
            if (attribute.integer)
                glVertexArrayAttribIFormat(vertexArray, attribute.location, attribute.components, attribute.type,
                                           attribute.offset);
            else
                glVertexArrayAttribFormat(vertexArray, attribute.location, attribute.components, attribute.type,
                                          attribute.normalized, attribute.offset);
            glVertexArrayAttribBinding(vertexArray, attribute.location, attribute.slot);
            // GL keeps the divisor per binding, not per attribute, so attributes sharing a slot
            // need the same one.
            glVertexArrayBindingDivisor(vertexArray, attribute.slot, attribute.divisor);
        }
    }
    for (GLuint slot = 0; slot < 32; ++slot) {
        if (usedSlots & (1u << slot)) {
            const VertexBufferBinding& binding = input.slots[slot];
            glVertexArrayVertexBuffer(vertexArray, slot, binding.buffer, binding.offset, binding.stride);
        }
    }
    glVertexArrayElementBuffer(vertexArray, input.indexBuffer);
    mVertexArrays.emplace(std::move(key), Entry {vertexArray, std::move(objects)});
    return vertexArray;
}

void VertexArrayCache::Forget(uint64_t id)
{
    for (auto it = mVertexArrays.begin(); it != mVertexArrays.end();) {
        const auto& objects = it->second.objects;
        if (std::find(objects.begin(), objects.end(), id) != objects.end()) {
            glDeleteVertexArrays(1, &it->second.vertexArray);
            // erase returns the next entry, so the loop advances itself only when nothing was
            // removed.
            it = mVertexArrays.erase(it);
        } else {
            ++it;
        }
    }
}

void VertexArrayCache::Clear()
{
    for (auto& entry : mVertexArrays)
        glDeleteVertexArrays(1, &entry.second.vertexArray);
    mVertexArrays.clear();
}

} // namespace d3d11::gl

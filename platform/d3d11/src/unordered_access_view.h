// ID3D11UnorderedAccessView: read-write access for compute and pixel shaders. A texture view is
// one mip level of a 1D, 2D or 3D texture (all its slices, or a GL texture view of some) bound as
// a GL image; GL has no view of part of a volume level's depth, so a view of some W slices binds
// the whole level and the shader keeps to WSlices(); a buffer view is a range of a structured
// or raw buffer bound as a GL shader-storage range, or of a typed buffer bound as an image of a
// GL buffer texture (through a copy of the range when it starts off GL's binding alignment, or
// of its elements decoded when GL images lack their format). An append or counter view of a
// structured buffer owns its hidden counter.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <optional>

#include "gl/element_codec.h"

#include "view.h"

namespace d3d11 {

class Buffer;
class Texture;

class UnorderedAccessView final : public View<ID3D11UnorderedAccessView, D3D11_UNORDERED_ACCESS_VIEW_DESC> {
public:
    static HRESULT Validate(ID3D11Resource* resource, const D3D11_UNORDERED_ACCESS_VIEW_DESC* desc,
                            D3D11_UNORDERED_ACCESS_VIEW_DESC& resolved);
    static HRESULT Create(Device& device, ID3D11Resource* resource, const D3D11_UNORDERED_ACCESS_VIEW_DESC* desc,
                          UnorderedAccessView** view);

    // Binds the view at GL image unit or shader-storage binding slot, and its hidden counter
    // (append, consume and counter views) at the slot's counter binding.
    void Bind(GLuint slot) const;
    // After the command that used the binding, with its writes made visible: a view of a buffer
    // range GL could not bind in place copies what the shader wrote back into the buffer.
    void WriteBack() const;
    bool HasCounter() const { return mCounter != 0; }
    // The context's side, on the immediate thread: the counter's value, and its GL buffer.
    void SetCounter(UINT value) const;
    GLuint CounterBuffer() const { return mCounter; }
    Texture* TextureResource() const { return mTexture; } // null for views of buffers
    // A volume view's (first W slice, W size), which the translated shader offsets and bounds its
    // accesses by; (0, 2048), changing nothing, for other views.
    std::array<GLint, 2> WSlices() const { return mWSlices; }
    void ClearUint(const UINT values[4]) const;
    void ClearFloat(const FLOAT values[4]) const;

private:
    UnorderedAccessView(Device& device, ID3D11Resource& resource, const D3D11_UNORDERED_ACCESS_VIEW_DESC& desc);
    ~UnorderedAccessView() override;
    bool IsImage() const { return mImageTexture != 0; }
    void Clear(const void* values, bool asFloat) const;
    void ClearDecoded(const void* values, bool asFloat) const;
    uint32_t ElementCount() const; // of a buffer view

    Buffer* mBuffer = nullptr;
    Texture* mTexture = nullptr;
    GLuint mImageTexture = 0; // the texture (or buffer texture) bound as an image; 0 for storage ranges
    bool mOwnsImageTexture = false;
    GLenum mImageFormat = 0;
    GLint mLevel = 0;
    GLboolean mLayered = GL_FALSE; // every slice of an array or 3D level, as RW arrays and volumes read them
    GLint mLayer = 0; // the one slice otherwise
    std::array<GLint, 2> mWSlices {0, 2048};
    GLintptr mOffset = 0; // storage ranges: where in the buffer, in bytes
    GLsizeiptr mSize = 0;
    GLuint mCounter = 0; // a 4-byte GL buffer holding the hidden counter; 0 for views without one
    // The range, for a buffer view off GL's binding alignment, or its elements decoded for a
    // format GL images lack (mDecode); 0 otherwise.
    GLuint mShadow = 0;
    std::optional<gl::ElementDecode> mDecode;
};

} // namespace d3d11

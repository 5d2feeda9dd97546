// Direct3D 11: the device that creates resources, views, states and shaders, and the immediate
// context that binds them and draws.
#pragma once

#include <windows.h>

#include "d3dcommon.h"
#include "dxgi.h"

// Declares the Direct3D 11 interface that an application and its implementation must share:
// limits, enumerations, description structs, abstract COM interfaces and two device entry points.
// An application fills a description, passes it to a Create method of the device, and gets back a
// reference-counted object. It binds that object through a context and then draws or dispatches.
// Resources hold the memory, and views select which part of a resource a pipeline stage sees.
// Apart from the subresource index helper nothing here has a body, so struct layouts, numeric
// values and the order of virtual methods are the contract, and both sides must be built from the
// same declarations.
#define D3D11_SDK_VERSION 7

// Enumerations are int-sized with every int value representable, as the Windows compiler makes
// them: applications may pass values outside an enumeration, and validation must read them.

#define D3D11_FLOAT32_MAX 3.402823466e+38f
// Used as AlignedByteOffset, it places an element right after the previous one in the same input
// slot. After a three-float position at offset 0 the next element lands at byte 12. Inserting an
// element therefore moves the appended ones behind it, and the vertex struct has to change with
// it.
#define D3D11_APPEND_ALIGNED_ELEMENT 0xffffffff
#define D3D11_DEFAULT_STENCIL_READ_MASK 0xff
#define D3D11_DEFAULT_STENCIL_WRITE_MASK 0xff
// One bit per sample, so the 32 bits cover the 32-sample maximum below. OMSetBlendState takes this
// value; passing 0 instead masks out the samples and nothing reaches the targets.
#define D3D11_DEFAULT_SAMPLE_MASK 0xffffffff
// Slot counts are exclusive bounds: StartSlot plus the number of buffers may reach 14 but not pass
// it. StartSlot 12 with two buffers fills slots 12 and 13, the last ones.
#define D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT 14
#define D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT 128
#define D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT 16
#define D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT 32
#define D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT 8
#define D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE 16
// An element is one four-component register of 16 bytes, so a shader sees at most 4096 * 16 =
// 65,536 bytes of one constant buffer.
#define D3D11_REQ_CONSTANT_BUFFER_ELEMENT_COUNT 4096
#define D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION 16384
#define D3D11_MAX_MULTISAMPLE_SAMPLE_COUNT 32
#define D3D11_REQ_TEXTURE2D_ARRAY_AXIS_DIMENSION 2048
#define D3D11_REQ_TEXTURE1D_U_DIMENSION 16384
#define D3D11_REQ_TEXTURE1D_ARRAY_AXIS_DIMENSION 2048
#define D3D11_REQ_TEXTURE3D_U_V_OR_W_DIMENSION 2048
#define D3D11_REQ_TEXTURECUBE_DIMENSION 16384
// This follows from the largest side: 16384 is 2 to the power 14, so 14 halvings reach 1, and the
// top level makes 15. Raising the dimension limits without this one would cut the longest chains
// short.
#define D3D11_REQ_MIP_LEVELS 15
#define D3D11_REQ_MAXANISOTROPY 16

// Bits combined into the Flags argument of the two creation functions and read back by
// GetCreationFlags. SINGLETHREADED is a promise by the application: it gives up the device's
// locking, so a device created with it must not be used from several threads at once.
enum D3D11_CREATE_DEVICE_FLAG : int {
    D3D11_CREATE_DEVICE_SINGLETHREADED = 0x1,
    D3D11_CREATE_DEVICE_DEBUG = 0x2,
    D3D11_CREATE_DEVICE_SWITCH_TO_REF = 0x4,
    D3D11_CREATE_DEVICE_PREVENT_INTERNAL_THREADING_OPTIMIZATIONS = 0x8,
    D3D11_CREATE_DEVICE_BGRA_SUPPORT = 0x20,
};

// Exclusive choices, not bits. They decide how data gets in: DEFAULT through UpdateSubresource,
// copies or GPU writes; IMMUTABLE through the initial data alone, which is then required; DYNAMIC
// through Map for writing. STAGING serves copies and CPU access and cannot be bound to the
// pipeline, so its BindFlags must be 0.
enum D3D11_USAGE : int {
    D3D11_USAGE_DEFAULT = 0,
    D3D11_USAGE_IMMUTABLE = 1,
    D3D11_USAGE_DYNAMIC = 2,
    D3D11_USAGE_STAGING = 3,
};

// Bits for BindFlags, fixed when the resource is created. A texture that is drawn to and later
// sampled needs 0x20 | 0x8 = 0x28. CONSTANT_BUFFER is the exception to combining: Direct3D
// requires it to stand alone.
enum D3D11_BIND_FLAG : int {
    D3D11_BIND_VERTEX_BUFFER = 0x1,
    D3D11_BIND_INDEX_BUFFER = 0x2,
    D3D11_BIND_CONSTANT_BUFFER = 0x4,
    D3D11_BIND_SHADER_RESOURCE = 0x8,
    D3D11_BIND_STREAM_OUTPUT = 0x10,
    D3D11_BIND_RENDER_TARGET = 0x20,
    D3D11_BIND_DEPTH_STENCIL = 0x40,
    D3D11_BIND_UNORDERED_ACCESS = 0x80,
};

// These must agree with the usage: DYNAMIC takes WRITE and not READ, STAGING takes either or both,
// IMMUTABLE takes none. Reading back a GPU result thus means copying it into a staging resource
// first.
enum D3D11_CPU_ACCESS_FLAG : int {
    D3D11_CPU_ACCESS_WRITE = 0x10000,
    D3D11_CPU_ACCESS_READ = 0x20000,
};

// Several of these bits have partners elsewhere in the description. GENERATE_MIPS needs both the
// render-target and shader-resource binds, TEXTURECUBE needs an ArraySize in multiples of six, and
// BUFFER_STRUCTURED needs StructureByteStride. A buffer may be raw or structured, not both.
enum D3D11_RESOURCE_MISC_FLAG : int {
    D3D11_RESOURCE_MISC_GENERATE_MIPS = 0x1,
    D3D11_RESOURCE_MISC_SHARED = 0x2,
    D3D11_RESOURCE_MISC_TEXTURECUBE = 0x4,
    D3D11_RESOURCE_MISC_DRAWINDIRECT_ARGS = 0x10,
    D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS = 0x20,
    D3D11_RESOURCE_MISC_BUFFER_STRUCTURED = 0x40,
    D3D11_RESOURCE_MISC_RESOURCE_CLAMP = 0x80,
};

enum D3D11_RESOURCE_DIMENSION : int {
    D3D11_RESOURCE_DIMENSION_UNKNOWN = 0,
    D3D11_RESOURCE_DIMENSION_BUFFER = 1,
    D3D11_RESOURCE_DIMENSION_TEXTURE1D = 2,
    D3D11_RESOURCE_DIMENSION_TEXTURE2D = 3,
    D3D11_RESOURCE_DIMENSION_TEXTURE3D = 4,
};

// WRITE_DISCARD hands out fresh memory with undefined contents, so the caller must rewrite
// whatever the draws will read. WRITE_NO_OVERWRITE keeps the contents, and the caller promises not
// to touch parts that issued draws may still use. The usual pattern fills a dynamic buffer
// piecewise with NO_OVERWRITE and starts again with DISCARD when it is full.
enum D3D11_MAP : int {
    D3D11_MAP_READ = 1,
    D3D11_MAP_WRITE = 2,
    D3D11_MAP_READ_WRITE = 3,
    D3D11_MAP_WRITE_DISCARD = 4,
    D3D11_MAP_WRITE_NO_OVERWRITE = 5,
};

// Makes Map return DXGI_ERROR_WAS_STILL_DRAWING instead of blocking while the GPU still uses the
// resource. That is a result to retry later, and the mapped pointer is not usable after it.
enum D3D11_MAP_FLAG : int {
    D3D11_MAP_FLAG_DO_NOT_WAIT = 0x100000,
};

enum D3D11_CLEAR_FLAG : int {
    D3D11_CLEAR_DEPTH = 0x1,
    D3D11_CLEAR_STENCIL = 0x2,
};

enum D3D11_INPUT_CLASSIFICATION : int {
    D3D11_INPUT_PER_VERTEX_DATA = 0,
    D3D11_INPUT_PER_INSTANCE_DATA = 1,
};

// Numbering starts at 2, so a zero-filled rasterizer description names no fill mode. Cull modes,
// comparisons, stencil operations, blend factors and address modes likewise have no zero entry:
// clearing a description is not a substitute for filling it in.
enum D3D11_FILL_MODE : int {
    D3D11_FILL_WIREFRAME = 2,
    D3D11_FILL_SOLID = 3,
};

enum D3D11_CULL_MODE : int {
    D3D11_CULL_NONE = 1,
    D3D11_CULL_FRONT = 2,
    D3D11_CULL_BACK = 3,
};

// The value minus 1 is a three-bit set of accepted outcomes: less 1, equal 2, greater 4.
// LESS_EQUAL is 4, minus 1 gives 3 = 1 + 2; NOT_EQUAL is 6, minus 1 gives 5 = 1 + 4. The new value
// is on the left, so LESS passes when the incoming depth is smaller than the stored one.
enum D3D11_COMPARISON_FUNC : int {
    D3D11_COMPARISON_NEVER = 1,
    D3D11_COMPARISON_LESS = 2,
    D3D11_COMPARISON_EQUAL = 3,
    D3D11_COMPARISON_LESS_EQUAL = 4,
    D3D11_COMPARISON_GREATER = 5,
    D3D11_COMPARISON_NOT_EQUAL = 6,
    D3D11_COMPARISON_GREATER_EQUAL = 7,
    D3D11_COMPARISON_ALWAYS = 8,
};

enum D3D11_DEPTH_WRITE_MASK : int {
    D3D11_DEPTH_WRITE_MASK_ZERO = 0,
    D3D11_DEPTH_WRITE_MASK_ALL = 1,
};

// The SAT pair stops at the ends of the 8-bit range and the plain pair wraps. From 255, INCR_SAT
// stays at 255 while INCR gives 0; from 0, DECR_SAT stays at 0 while DECR gives 255. Counting
// overlapping volumes, where decrements may come before increments, needs the wrapping pair.
enum D3D11_STENCIL_OP : int {
    D3D11_STENCIL_OP_KEEP = 1,
    D3D11_STENCIL_OP_ZERO = 2,
    D3D11_STENCIL_OP_REPLACE = 3,
    D3D11_STENCIL_OP_INCR_SAT = 4,
    D3D11_STENCIL_OP_DECR_SAT = 5,
    D3D11_STENCIL_OP_INVERT = 6,
    D3D11_STENCIL_OP_INCR = 7,
    D3D11_STENCIL_OP_DECR = 8,
};

// Values 12 and 13 are unassigned, so the enumeration cannot be indexed as a dense table without
// leaving gaps. The COLOR factors are not valid in the alpha fields of a blend description. The
// SRC1 factors read a second pixel-shader output, which limits such blending to render target 0.
enum D3D11_BLEND : int {
    D3D11_BLEND_ZERO = 1,
    D3D11_BLEND_ONE = 2,
    D3D11_BLEND_SRC_COLOR = 3,
    D3D11_BLEND_INV_SRC_COLOR = 4,
    D3D11_BLEND_SRC_ALPHA = 5,
    D3D11_BLEND_INV_SRC_ALPHA = 6,
    D3D11_BLEND_DEST_ALPHA = 7,
    D3D11_BLEND_INV_DEST_ALPHA = 8,
    D3D11_BLEND_DEST_COLOR = 9,
    D3D11_BLEND_INV_DEST_COLOR = 10,
    D3D11_BLEND_SRC_ALPHA_SAT = 11,
    D3D11_BLEND_BLEND_FACTOR = 14,
    D3D11_BLEND_INV_BLEND_FACTOR = 15,
    D3D11_BLEND_SRC1_COLOR = 16,
    D3D11_BLEND_INV_SRC1_COLOR = 17,
    D3D11_BLEND_SRC1_ALPHA = 18,
    D3D11_BLEND_INV_SRC1_ALPHA = 19,
};

// The operands are the source and destination after their factors are applied. With terms 0.7 and
// 0.2, SUBTRACT gives 0.5, while REV_SUBTRACT gives -0.5, which an unsigned normalised target
// stores as 0.
enum D3D11_BLEND_OP : int {
    D3D11_BLEND_OP_ADD = 1,
    D3D11_BLEND_OP_SUBTRACT = 2,
    D3D11_BLEND_OP_REV_SUBTRACT = 3,
    D3D11_BLEND_OP_MIN = 4,
    D3D11_BLEND_OP_MAX = 5,
};

// One bit per channel, and ALL is their sum, 1 + 2 + 4 + 8 = 15. A zero-filled target description
// therefore writes no channel at all, even with blending switched off.
enum D3D11_COLOR_WRITE_ENABLE : int {
    D3D11_COLOR_WRITE_ENABLE_RED = 1,
    D3D11_COLOR_WRITE_ENABLE_GREEN = 2,
    D3D11_COLOR_WRITE_ENABLE_BLUE = 4,
    D3D11_COLOR_WRITE_ENABLE_ALPHA = 8,
    D3D11_COLOR_WRITE_ENABLE_ALL = 15,
};

// The values are built from bits: 0x1 linear between mips, 0x4 linear magnification, 0x10 linear
// minification, 0x40 anisotropic, 0x80 comparison. All three linear bits make 0x15, anisotropic is
// 0x40 | 0x15 = 0x55, and its comparison form is 0x80 | 0x55 = 0xd5. A comparison variant can thus
// be derived by adding 0x80.
enum D3D11_FILTER : int {
    D3D11_FILTER_MIN_MAG_MIP_POINT = 0,
    D3D11_FILTER_MIN_MAG_POINT_MIP_LINEAR = 0x1,
    D3D11_FILTER_MIN_POINT_MAG_LINEAR_MIP_POINT = 0x4,
    D3D11_FILTER_MIN_POINT_MAG_MIP_LINEAR = 0x5,
    D3D11_FILTER_MIN_LINEAR_MAG_MIP_POINT = 0x10,
    D3D11_FILTER_MIN_LINEAR_MAG_POINT_MIP_LINEAR = 0x11,
    D3D11_FILTER_MIN_MAG_LINEAR_MIP_POINT = 0x14,
    D3D11_FILTER_MIN_MAG_MIP_LINEAR = 0x15,
    D3D11_FILTER_ANISOTROPIC = 0x55,
    D3D11_FILTER_COMPARISON_MIN_MAG_MIP_POINT = 0x80,
    D3D11_FILTER_COMPARISON_MIN_MAG_POINT_MIP_LINEAR = 0x81,
    D3D11_FILTER_COMPARISON_MIN_POINT_MAG_LINEAR_MIP_POINT = 0x84,
    D3D11_FILTER_COMPARISON_MIN_POINT_MAG_MIP_LINEAR = 0x85,
    D3D11_FILTER_COMPARISON_MIN_LINEAR_MAG_MIP_POINT = 0x90,
    D3D11_FILTER_COMPARISON_MIN_LINEAR_MAG_POINT_MIP_LINEAR = 0x91,
    D3D11_FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT = 0x94,
    D3D11_FILTER_COMPARISON_MIN_MAG_MIP_LINEAR = 0x95,
    D3D11_FILTER_COMPARISON_ANISOTROPIC = 0xd5,
};

// For a coordinate of 1.25, WRAP samples at 0.25, MIRROR at 0.75, CLAMP at the edge texel, and
// BORDER returns the sampler's BorderColor. MIRROR_ONCE reflects around 0 and then clamps, so
// -0.25 samples at 0.25.
enum D3D11_TEXTURE_ADDRESS_MODE : int {
    D3D11_TEXTURE_ADDRESS_WRAP = 1,
    D3D11_TEXTURE_ADDRESS_MIRROR = 2,
    D3D11_TEXTURE_ADDRESS_CLAMP = 3,
    D3D11_TEXTURE_ADDRESS_BORDER = 4,
    D3D11_TEXTURE_ADDRESS_MIRROR_ONCE = 5,
};

// Selects which member of the union in the render-target view description is read. Slices of an
// array are reached through the ARRAY kinds; the plain kinds address the first slice.
enum D3D11_RTV_DIMENSION : int {
    D3D11_RTV_DIMENSION_UNKNOWN = 0,
    D3D11_RTV_DIMENSION_BUFFER = 1,
    D3D11_RTV_DIMENSION_TEXTURE1D = 2,
    D3D11_RTV_DIMENSION_TEXTURE1DARRAY = 3,
    D3D11_RTV_DIMENSION_TEXTURE2D = 4,
    D3D11_RTV_DIMENSION_TEXTURE2DARRAY = 5,
    D3D11_RTV_DIMENSION_TEXTURE2DMS = 6,
    D3D11_RTV_DIMENSION_TEXTURE2DMSARRAY = 7,
    D3D11_RTV_DIMENSION_TEXTURE3D = 8,
};

// Numbered independently of the render-target kinds: there is no buffer entry, so TEXTURE2D is 3
// here and 4 there. Converting one enumeration to the other by a cast would select the wrong union
// member.
enum D3D11_DSV_DIMENSION : int {
    D3D11_DSV_DIMENSION_UNKNOWN = 0,
    D3D11_DSV_DIMENSION_TEXTURE1D = 1,
    D3D11_DSV_DIMENSION_TEXTURE1DARRAY = 2,
    D3D11_DSV_DIMENSION_TEXTURE2D = 3,
    D3D11_DSV_DIMENSION_TEXTURE2DARRAY = 4,
    D3D11_DSV_DIMENSION_TEXTURE2DMS = 5,
    D3D11_DSV_DIMENSION_TEXTURE2DMSARRAY = 6,
};

// A view with these bits lets the depth test run while the same texture is also bound for reading
// in a shader. Without them Direct3D treats the bound depth buffer as written, which rules out
// reading it at the same time.
enum D3D11_DSV_FLAG : int {
    D3D11_DSV_READ_ONLY_DEPTH = 0x1,
    D3D11_DSV_READ_ONLY_STENCIL = 0x2,
};

typedef D3D_PRIMITIVE_TOPOLOGY D3D11_PRIMITIVE_TOPOLOGY;
typedef D3D_SRV_DIMENSION D3D11_SRV_DIMENSION;
// The rectangle is half-open: right and bottom lie one past the last pixel, so a full 800 by 600
// scissor is 0, 0, 800, 600.
typedef RECT D3D11_RECT;

// ByteWidth is in bytes and, for a constant buffer, must be a multiple of 16: a struct of 20 bytes
// needs 32. StructureByteStride counts for structured buffers, where it sets the size of one
// element that views then count in.
struct D3D11_BUFFER_DESC {
    UINT ByteWidth;
    D3D11_USAGE Usage;
    UINT BindFlags;
    UINT CPUAccessFlags;
    UINT MiscFlags;
    UINT StructureByteStride;
};

// MipLevels 0 asks for the full chain down to one texel: a width of 256 yields 9 levels. ArraySize
// does not shrink with the levels.
struct D3D11_TEXTURE1D_DESC {
    UINT Width;
    UINT MipLevels;
    UINT ArraySize;
    DXGI_FORMAT Format;
    D3D11_USAGE Usage;
    UINT BindFlags;
    UINT CPUAccessFlags;
    UINT MiscFlags;
};

// MipLevels 0 requests the full chain, as long as the larger side needs: 800 by 600 gives 10
// levels, ending 3 by 2 and then 1 by 1. A multisampled texture (SampleDesc.Count above 1) has one
// level, so MipLevels must be 1 there. A cube map is six slices of this type with the cube flag
// set.
struct D3D11_TEXTURE2D_DESC {
    UINT Width;
    UINT Height;
    UINT MipLevels;
    UINT ArraySize;
    DXGI_FORMAT Format;
    DXGI_SAMPLE_DESC SampleDesc;
    D3D11_USAGE Usage;
    UINT BindFlags;
    UINT CPUAccessFlags;
    UINT MiscFlags;
};

// The fixed sample patterns a SampleDesc.Quality may name.
enum D3D11_STANDARD_MULTISAMPLE_QUALITY_LEVELS : UINT {
    // The enumeration is UINT rather than int, unlike its neighbours, because these values do not
    // fit a signed 32-bit integer. They sit at the top of the range, far from ordinary quality
    // indices, which count up from 0.
    D3D11_STANDARD_MULTISAMPLE_PATTERN = 0xffffffff,
    D3D11_CENTER_MULTISAMPLE_PATTERN = 0xfffffffe,
};

// No ArraySize and no SampleDesc: volumes can be neither arrays nor multisampled. Depth halves
// along with the other sides, so a volume 32 slices deep has 16 slices at mip 1.
struct D3D11_TEXTURE3D_DESC {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    DXGI_FORMAT Format;
    D3D11_USAGE Usage;
    UINT BindFlags;
    UINT CPUAccessFlags;
    UINT MiscFlags;
};

// The index of a mip level of an array slice, as Map, UpdateSubresource and the copies take it.
inline UINT D3D11CalcSubresource(UINT MipSlice, UINT ArraySlice, UINT MipLevels)
{
    // Levels of one slice are numbered together, then the next slice follows: mip 2 of slice 3
    // with 10 levels is 2 + 3 * 10 = 32. MipLevels must be the count the texture really has.
    // Passing the 0 that requested a full chain would fold each slice onto slice 0; GetDesc
    // supplies the real count.
    return MipSlice + ArraySlice * MipLevels;
}

// SysMemPitch is the distance in bytes from one row to the next, 1024 for a tightly packed row of
// 256 four-byte texels. For block-compressed formats a row means a row of blocks, so a 256-wide
// image of 16-byte blocks also has 64 * 16 = 1024. The slice pitch matters for volumes, and
// buffers use neither pitch.
struct D3D11_SUBRESOURCE_DATA {
    const void* pSysMem;
    UINT SysMemPitch;
    UINT SysMemSlicePitch;
};

// RowPitch may be larger than the packed row because drivers pad rows. Copying a texture as one
// block would then shear the image, so step by RowPitch for each row and copy just the packed
// bytes. The pointer is valid until the matching Unmap.
struct D3D11_MAPPED_SUBRESOURCE {
    void* pData;
    UINT RowPitch;
    UINT DepthPitch;
};

// Half-open on each axis: left 16 and right 48 cover 32 texels. For a buffer left and right are
// byte offsets, with top and front 0 and bottom and back 1; leaving bottom or back at 0 makes the
// box empty. The field order puts the three near corners first, which matters to brace
// initialisers.
struct D3D11_BOX {
    UINT left;
    UINT top;
    UINT front;
    UINT right;
    UINT bottom;
    UINT back;
};

// Elements are matched to vertex-shader inputs by semantic name and index, not by their position
// in the array. For instance data a step rate of 2 makes instances 0 and 1 read element 0 and
// instances 2 and 3 element 1. Per-vertex elements must have a rate of 0.
struct D3D11_INPUT_ELEMENT_DESC {
    LPCSTR SemanticName;
    UINT SemanticIndex;
    DXGI_FORMAT Format;
    UINT InputSlot;
    UINT AlignedByteOffset;
    D3D11_INPUT_CLASSIFICATION InputSlotClass;
    UINT InstanceDataStepRate;
};

// Maps clip space to pixels with Y running downwards. With TopLeftX 0 and Width 800, x = -1 lands
// at 0, x = 0 at 400 and x = 1 at 800. MinDepth and MaxDepth stay within 0 to 1; leaving both at 0
// flattens the scene onto a single depth.
struct D3D11_VIEWPORT {
    FLOAT TopLeftX;
    FLOAT TopLeftY;
    FLOAT Width;
    FLOAT Height;
    FLOAT MinDepth;
    FLOAT MaxDepth;
};

// With FrontCounterClockwise false, triangles that appear clockwise on screen face front, and
// CullMode is judged from that. Zeroed fields differ from Direct3D's default state in
// DepthClipEnable, which defaults to true: false stops clipping at the near and far planes.
// ScissorEnable must be set before scissor rectangles have an effect.
struct D3D11_RASTERIZER_DESC {
    D3D11_FILL_MODE FillMode;
    D3D11_CULL_MODE CullMode;
    BOOL FrontCounterClockwise;
    INT DepthBias;
    FLOAT DepthBiasClamp;
    FLOAT SlopeScaledDepthBias;
    BOOL DepthClipEnable;
    BOOL ScissorEnable;
    BOOL MultisampleEnable;
    BOOL AntialiasedLineEnable;
};

// The three operations cover the outcomes in order: the stencil test fails; it passes but the
// depth test fails; both pass. StencilFunc has the reference value on the left and the stored
// value on the right, both masked with StencilReadMask first.
struct D3D11_DEPTH_STENCILOP_DESC {
    D3D11_STENCIL_OP StencilFailOp;
    D3D11_STENCIL_OP StencilDepthFailOp;
    D3D11_STENCIL_OP StencilPassOp;
    D3D11_COMPARISON_FUNC StencilFunc;
};

// Front and back faces have separate operations, so one pass over a closed volume can count both
// sides, provided culling is off. DepthEnable false also stops depth writes, whatever
// DepthWriteMask says; to write without testing, keep it true with the ALWAYS comparison.
struct D3D11_DEPTH_STENCIL_DESC {
    BOOL DepthEnable;
    D3D11_DEPTH_WRITE_MASK DepthWriteMask;
    D3D11_COMPARISON_FUNC DepthFunc;
    BOOL StencilEnable;
    UINT8 StencilReadMask;
    UINT8 StencilWriteMask;
    D3D11_DEPTH_STENCILOP_DESC FrontFace;
    D3D11_DEPTH_STENCILOP_DESC BackFace;
};

struct D3D11_RENDER_TARGET_BLEND_DESC {
    BOOL BlendEnable;
    D3D11_BLEND SrcBlend;
    D3D11_BLEND DestBlend;
    D3D11_BLEND_OP BlendOp;
    D3D11_BLEND SrcBlendAlpha;
    D3D11_BLEND DestBlendAlpha;
    D3D11_BLEND_OP BlendOpAlpha;
    UINT8 RenderTargetWriteMask;
};

// With IndependentBlendEnable false, RenderTarget[0] applies to the bound targets together and the
// other entries are ignored. The array length equals D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT, so an
// index here is an output slot.
struct D3D11_BLEND_DESC {
    BOOL AlphaToCoverageEnable;
    BOOL IndependentBlendEnable;
    D3D11_RENDER_TARGET_BLEND_DESC RenderTarget[8];
};

// MaxLOD 0 pins sampling to the most detailed level, which is what a zero-filled description does;
// D3D11_FLOAT32_MAX leaves the chain open. MaxAnisotropy counts for the anisotropic filters,
// ComparisonFunc for the comparison filters, and BorderColor for the BORDER address mode.
struct D3D11_SAMPLER_DESC {
    D3D11_FILTER Filter;
    D3D11_TEXTURE_ADDRESS_MODE AddressU;
    D3D11_TEXTURE_ADDRESS_MODE AddressV;
    D3D11_TEXTURE_ADDRESS_MODE AddressW;
    FLOAT MipLODBias;
    UINT MaxAnisotropy;
    D3D11_COMPARISON_FUNC ComparisonFunc;
    FLOAT BorderColor[4];
    FLOAT MinLOD;
    FLOAT MaxLOD;
};

struct D3D11_TEX1D_RTV {
    UINT MipSlice;
};

// ArraySize is a number of slices, not an end index: FirstArraySlice 2 with ArraySize 4 covers
// slices 2 to 5. A geometry shader selects among them with an index that starts at 0 for the
// view's first slice.
struct D3D11_TEX1D_ARRAY_RTV {
    UINT MipSlice;
    UINT FirstArraySlice;
    UINT ArraySize;
};

struct D3D11_TEX2D_RTV {
    UINT MipSlice;
};

struct D3D11_TEX2D_ARRAY_RTV {
    UINT MipSlice;
    UINT FirstArraySlice;
    UINT ArraySize;
};

// A multisampled texture has a single mip level, so there is nothing to choose. The placeholder
// gives the dimension its own union member like the others, and its value carries no meaning.
struct D3D11_TEX2DMS_RTV {
    UINT UnusedField_NothingToDefine;
};

struct D3D11_TEX2DMS_ARRAY_RTV {
    UINT FirstArraySlice;
    UINT ArraySize;
};

// The slices are counted at the chosen mip, where depth has shrunk: 32 slices at mip 0 are 8 at
// mip 2. A WSize of -1 takes the slices from FirstWSlice to the end of that level.
struct D3D11_TEX3D_RTV {
    UINT MipSlice;
    UINT FirstWSlice;
    UINT WSize;
};

// ViewDimension says which union member is meaningful, and filling a different one leaves the
// selected one with whatever bytes the union held. Format may be DXGI_FORMAT_UNKNOWN to take the
// resource's own, but a typeless resource needs a concrete format here.
struct D3D11_RENDER_TARGET_VIEW_DESC {
    DXGI_FORMAT Format;
    D3D11_RTV_DIMENSION ViewDimension;
    union {
        D3D11_TEX1D_RTV Texture1D;
        D3D11_TEX1D_ARRAY_RTV Texture1DArray;
        D3D11_TEX2D_RTV Texture2D;
        D3D11_TEX2D_ARRAY_RTV Texture2DArray;
        D3D11_TEX2DMS_RTV Texture2DMS;
        D3D11_TEX2DMS_ARRAY_RTV Texture2DMSArray;
        D3D11_TEX3D_RTV Texture3D;
    };
};

struct D3D11_TEX1D_DSV {
    UINT MipSlice;
};

struct D3D11_TEX1D_ARRAY_DSV {
    UINT MipSlice;
    UINT FirstArraySlice;
    UINT ArraySize;
};

struct D3D11_TEX2D_DSV {
    UINT MipSlice;
};

struct D3D11_TEX2D_ARRAY_DSV {
    UINT MipSlice;
    UINT FirstArraySlice;
    UINT ArraySize;
};

struct D3D11_TEX2DMS_DSV {
    UINT UnusedField_NothingToDefine;
};

struct D3D11_TEX2DMS_ARRAY_DSV {
    UINT FirstArraySlice;
    UINT ArraySize;
};

// Flags sits between ViewDimension and the union, a field the render-target description lacks.
// Leaving it uninitialised may ask for a read-only view by accident, so set it to 0 for normal
// depth writing. A depth texture that is also sampled is created typeless, with the depth format
// named here and a colour format in its shader view.
struct D3D11_DEPTH_STENCIL_VIEW_DESC {
    DXGI_FORMAT Format;
    D3D11_DSV_DIMENSION ViewDimension;
    UINT Flags;
    union {
        D3D11_TEX1D_DSV Texture1D;
        D3D11_TEX1D_ARRAY_DSV Texture1DArray;
        D3D11_TEX2D_DSV Texture2D;
        D3D11_TEX2D_ARRAY_DSV Texture2DArray;
        D3D11_TEX2DMS_DSV Texture2DMS;
        D3D11_TEX2DMS_ARRAY_DSV Texture2DMSArray;
    };
};

// The elements of a buffer a view reads (Offset and Width are the older names of the same fields).
struct D3D11_BUFFER_SRV {
    // Both union pairs count elements of the view's format or of the structure, not bytes. In a
    // 1024-byte buffer with 16-byte elements, a start of 16 and a count of 48 cover bytes 256 to
    // 1023. The two names share storage, so assign one name per pair.
    union {
        UINT FirstElement;
        UINT ElementOffset;
    };
    union {
        UINT NumElements;
        UINT ElementWidth;
    };
};

enum D3D11_BUFFEREX_SRV_FLAG {
    D3D11_BUFFEREX_SRV_FLAG_RAW = 0x1,
};

// Differs from the plain buffer view by Flags. With the RAW flag the shader addresses bytes, but
// the view still counts 32-bit units, and the buffer must have been created with ALLOW_RAW_VIEWS.
struct D3D11_BUFFEREX_SRV {
    UINT FirstElement;
    UINT NumElements;
    UINT Flags;
};

struct D3D11_TEX1D_SRV {
    UINT MostDetailedMip;
    UINT MipLevels;
};

struct D3D11_TEX1D_ARRAY_SRV {
    UINT MostDetailedMip;
    UINT MipLevels;
    UINT FirstArraySlice;
    UINT ArraySize;
};

// MipLevels -1 takes the levels from MostDetailedMip to the end of the chain. On a texture with 10
// levels, MostDetailedMip 2 and -1 give 8 levels, and the shader's level 0 is the texture's level
// 2. A zeroed MipLevels is not a request for the whole chain, unlike the 0 in a texture
// description.
struct D3D11_TEX2D_SRV {
    UINT MostDetailedMip;
    UINT MipLevels;
};

struct D3D11_TEX2D_ARRAY_SRV {
    UINT MostDetailedMip;
    UINT MipLevels;
    UINT FirstArraySlice;
    UINT ArraySize;
};

struct D3D11_TEX2DMS_SRV {
    UINT UnusedField_NothingToDefine;
};

struct D3D11_TEX2DMS_ARRAY_SRV {
    UINT FirstArraySlice;
    UINT ArraySize;
};

struct D3D11_TEX3D_SRV {
    UINT MostDetailedMip;
    UINT MipLevels;
};

// No slice fields: this kind covers the six faces that start at slice 0. Other cubes of an array
// need the cube-array kind.
struct D3D11_TEXCUBE_SRV {
    UINT MostDetailedMip;
    UINT MipLevels;
};

// The two fields use different units: the start counts faces, the length counts cubes.
// First2DArrayFace 12 with NumCubes 3 begins at the third cube and covers slices 12 to 29.
struct D3D11_TEXCUBE_ARRAY_SRV {
    UINT MostDetailedMip;
    UINT MipLevels;
    UINT First2DArrayFace;
    UINT NumCubes;
};

// The same texture can have several such descriptions at once, for instance one view per mip
// level. As with the other view descriptions, ViewDimension selects the union member, and it has
// to match how the resource was created: a multisampled texture needs a 2DMS kind.
struct D3D11_SHADER_RESOURCE_VIEW_DESC {
    DXGI_FORMAT Format;
    D3D11_SRV_DIMENSION ViewDimension;
    union {
        D3D11_BUFFER_SRV Buffer;
        D3D11_TEX1D_SRV Texture1D;
        D3D11_TEX1D_ARRAY_SRV Texture1DArray;
        D3D11_TEX2D_SRV Texture2D;
        D3D11_TEX2D_ARRAY_SRV Texture2DArray;
        D3D11_TEX2DMS_SRV Texture2DMS;
        D3D11_TEX2DMS_ARRAY_SRV Texture2DMSArray;
        D3D11_TEX3D_SRV Texture3D;
        D3D11_TEXCUBE_SRV TextureCube;
        D3D11_TEXCUBE_ARRAY_SRV TextureCubeArray;
        D3D11_BUFFEREX_SRV BufferEx;
    };
};

// --- What a format supports ---

enum D3D11_FORMAT_SUPPORT : int {
    // Independent bits returned together by CheckFormatSupport. When two abilities are needed,
    // compare against the whole mask: SHADER_SAMPLE with MIP_AUTOGEN is 0x200 | 0x2000 = 0x2200,
    // and a plain nonzero test would accept a format that has one of them.
    D3D11_FORMAT_SUPPORT_BUFFER = 0x1,
    D3D11_FORMAT_SUPPORT_IA_VERTEX_BUFFER = 0x2,
    D3D11_FORMAT_SUPPORT_IA_INDEX_BUFFER = 0x4,
    D3D11_FORMAT_SUPPORT_SO_BUFFER = 0x8,
    D3D11_FORMAT_SUPPORT_TEXTURE1D = 0x10,
    D3D11_FORMAT_SUPPORT_TEXTURE2D = 0x20,
    D3D11_FORMAT_SUPPORT_TEXTURE3D = 0x40,
    D3D11_FORMAT_SUPPORT_TEXTURECUBE = 0x80,
    D3D11_FORMAT_SUPPORT_SHADER_LOAD = 0x100,
    D3D11_FORMAT_SUPPORT_SHADER_SAMPLE = 0x200,
    D3D11_FORMAT_SUPPORT_SHADER_SAMPLE_COMPARISON = 0x400,
    D3D11_FORMAT_SUPPORT_SHADER_SAMPLE_MONO_TEXT = 0x800,
    D3D11_FORMAT_SUPPORT_MIP = 0x1000,
    D3D11_FORMAT_SUPPORT_MIP_AUTOGEN = 0x2000,
    D3D11_FORMAT_SUPPORT_RENDER_TARGET = 0x4000,
    D3D11_FORMAT_SUPPORT_BLENDABLE = 0x8000,
    D3D11_FORMAT_SUPPORT_DEPTH_STENCIL = 0x10000,
    D3D11_FORMAT_SUPPORT_CPU_LOCKABLE = 0x20000,
    D3D11_FORMAT_SUPPORT_MULTISAMPLE_RESOLVE = 0x40000,
    D3D11_FORMAT_SUPPORT_DISPLAY = 0x80000,
    D3D11_FORMAT_SUPPORT_CAST_WITHIN_BIT_LAYOUT = 0x100000,
    D3D11_FORMAT_SUPPORT_MULTISAMPLE_RENDERTARGET = 0x200000,
    D3D11_FORMAT_SUPPORT_MULTISAMPLE_LOAD = 0x400000,
    D3D11_FORMAT_SUPPORT_SHADER_GATHER = 0x800000,
    D3D11_FORMAT_SUPPORT_BACK_BUFFER_CAST = 0x1000000,
    D3D11_FORMAT_SUPPORT_TYPED_UNORDERED_ACCESS_VIEW = 0x2000000,
    D3D11_FORMAT_SUPPORT_SHADER_GATHER_COMPARISON = 0x4000000,
};

// --- Queries and predicates ---

enum D3D11_QUERY : int {
    // EVENT and TIMESTAMP mark a point and take End alone; the other kinds measure the span from
    // Begin to End. The kind also fixes the result type GetData writes: a BOOL, a UINT64 or one of
    // the structs below. For stream n the entries are 8 + 2n for statistics and 9 + 2n for
    // overflow, so stream 3 has 14 and 15.
    D3D11_QUERY_EVENT = 0,
    D3D11_QUERY_OCCLUSION = 1,
    D3D11_QUERY_TIMESTAMP = 2,
    D3D11_QUERY_TIMESTAMP_DISJOINT = 3,
    D3D11_QUERY_PIPELINE_STATISTICS = 4,
    D3D11_QUERY_OCCLUSION_PREDICATE = 5,
    D3D11_QUERY_SO_STATISTICS = 6,
    D3D11_QUERY_SO_OVERFLOW_PREDICATE = 7,
    D3D11_QUERY_SO_STATISTICS_STREAM0 = 8,
    D3D11_QUERY_SO_OVERFLOW_PREDICATE_STREAM0 = 9,
    D3D11_QUERY_SO_STATISTICS_STREAM1 = 10,
    D3D11_QUERY_SO_OVERFLOW_PREDICATE_STREAM1 = 11,
    D3D11_QUERY_SO_STATISTICS_STREAM2 = 12,
    D3D11_QUERY_SO_OVERFLOW_PREDICATE_STREAM2 = 13,
    D3D11_QUERY_SO_STATISTICS_STREAM3 = 14,
    D3D11_QUERY_SO_OVERFLOW_PREDICATE_STREAM3 = 15,
};

// Lets the GPU go ahead and draw if the predicate's result is not ready, rather than wait for it.
// The application must therefore get a correct picture whether or not the draws are skipped.
enum D3D11_QUERY_MISC_FLAG : int {
    D3D11_QUERY_MISC_PREDICATEHINT = 0x1,
};

// Stops GetData from submitting queued commands. A loop that polls with this flag needs a Flush or
// a Present elsewhere, or the query it waits for may stay in the queue.
enum D3D11_ASYNC_GETDATA_FLAG : int {
    D3D11_ASYNC_GETDATA_DONOTFLUSH = 0x1,
};

struct D3D11_QUERY_DESC {
    D3D11_QUERY Query;
    UINT MiscFlags;
};

// Brackets a set of timestamps and gives their scale: 25,000 ticks at a Frequency of 25,000,000
// per second are 1 ms. When Disjoint is true the clock changed during the span, and the timestamps
// taken in it must be thrown away.
struct D3D11_QUERY_DATA_TIMESTAMP_DISJOINT {
    UINT64 Frequency;
    BOOL Disjoint;
};

// The two counts differ when the output buffers were too small. If 100 primitives were written and
// 160 needed, the last 60 were dropped, and the second number says how large the buffers should
// have been.
struct D3D11_QUERY_DATA_SO_STATISTICS {
    UINT64 NumPrimitivesWritten;
    UINT64 PrimitivesStorageNeeded;
};

// Eleven 64-bit counters, 88 bytes, filled by a single GetData call, so the order is part of the
// contract. CInvocations and CPrimitives count primitives entering and leaving the clipper;
// comparing them shows how many clipping removed or split.
struct D3D11_QUERY_DATA_PIPELINE_STATISTICS {
    UINT64 IAVertices;
    UINT64 IAPrimitives;
    UINT64 VSInvocations;
    UINT64 GSInvocations;
    UINT64 GSPrimitives;
    UINT64 CInvocations;
    UINT64 CPrimitives;
    UINT64 PSInvocations;
    UINT64 HSInvocations;
    UINT64 DSInvocations;
    UINT64 CSInvocations;
};

// --- Stream output ---

#define D3D11_SO_BUFFER_SLOT_COUNT 4
#define D3D11_SO_STREAM_COUNT 4
#define D3D11_SO_OUTPUT_COMPONENT_COUNT 128
#define D3D11_SO_BUFFER_MAX_STRIDE_IN_BYTES 2048
// Passed as RasterizedStream when creating a stream-output shader, to send no stream on to the
// rasterizer. It lies outside the real streams 0 to 3, so a default of 0 is not the same thing:
// that rasterizes stream 0.
#define D3D11_SO_NO_RASTERIZED_STREAM 0xffffffff

// A null SemanticName is a gap of ComponentCount components that nothing writes.
struct D3D11_SO_DECLARATION_ENTRY {
    // An entry copies ComponentCount components starting at StartComponent, where 0 is x: start 1
    // with count 3 writes y, z and w. Entries for one output slot are packed in array order, so
    // their order is the vertex layout in the buffer. A gap entry advances the position by 4 bytes
    // per component.
    UINT Stream;
    LPCSTR SemanticName;
    UINT SemanticIndex;
    BYTE StartComponent;
    BYTE ComponentCount;
    BYTE OutputSlot;
};

// --- Compute: unordered-access views and the compute stage ---

#define D3D11_PS_CS_UAV_REGISTER_COUNT 8
#define D3D11_CS_DISPATCH_MAX_THREAD_GROUPS_PER_DIMENSION 65535
// These two replace a count, not a slot. Given as NumUAVs or NumRTVs to
// OMSetRenderTargetsAndUnorderedAccessViews, they leave that half of the bindings as it is,
// whereas a count of 0 would unbind it.
#define D3D11_KEEP_UNORDERED_ACCESS_VIEWS 0xffffffff
#define D3D11_KEEP_RENDER_TARGETS_AND_DEPTH_STENCIL 0xffffffff

// TEXTURE3D keeps the 8 it has among the render-target kinds. The missing 6 and 7 are the
// multisampled kinds there, which unordered access does not offer.
enum D3D11_UAV_DIMENSION : int {
    D3D11_UAV_DIMENSION_UNKNOWN = 0,
    D3D11_UAV_DIMENSION_BUFFER = 1,
    D3D11_UAV_DIMENSION_TEXTURE1D = 2,
    D3D11_UAV_DIMENSION_TEXTURE1DARRAY = 3,
    D3D11_UAV_DIMENSION_TEXTURE2D = 4,
    D3D11_UAV_DIMENSION_TEXTURE2DARRAY = 5,
    D3D11_UAV_DIMENSION_TEXTURE3D = 8,
};

// One flag at most describes a view. RAW addresses the buffer as bytes; APPEND and COUNTER attach
// a hidden counter to a view of a structured buffer, which CopyStructureCount can read. APPEND
// matches the shader's append and consume buffers, COUNTER its increment and decrement calls.
enum D3D11_BUFFER_UAV_FLAG : int {
    D3D11_BUFFER_UAV_FLAG_RAW = 0x1,
    D3D11_BUFFER_UAV_FLAG_APPEND = 0x2,
    D3D11_BUFFER_UAV_FLAG_COUNTER = 0x4,
};

struct D3D11_BUFFER_UAV {
    UINT FirstElement;
    UINT NumElements;
    UINT Flags;
};

struct D3D11_TEX1D_UAV {
    UINT MipSlice;
};

struct D3D11_TEX1D_ARRAY_UAV {
    UINT MipSlice;
    UINT FirstArraySlice;
    UINT ArraySize;
};

struct D3D11_TEX2D_UAV {
    UINT MipSlice;
};

struct D3D11_TEX2D_ARRAY_UAV {
    UINT MipSlice;
    UINT FirstArraySlice;
    UINT ArraySize;
};

struct D3D11_TEX3D_UAV {
    UINT MipSlice;
    UINT FirstWSlice;
    UINT WSize;
};

// A view selects one mip level, unlike a shader-resource view, which can span a chain. Code that
// builds mips in a compute shader therefore creates one of these per level.
struct D3D11_UNORDERED_ACCESS_VIEW_DESC {
    DXGI_FORMAT Format;
    D3D11_UAV_DIMENSION ViewDimension;
    union {
        D3D11_BUFFER_UAV Buffer;
        D3D11_TEX1D_UAV Texture1D;
        D3D11_TEX1D_ARRAY_UAV Texture1DArray;
        D3D11_TEX2D_UAV Texture2D;
        D3D11_TEX2D_ARRAY_UAV Texture2DArray;
        D3D11_TEX3D_UAV Texture3D;
    };
};

// Each line ties an interface name to its 128-bit identifier, the value QueryInterface compares
// with the one the caller asks for. The numbers must stay distinct: with two the same, a query for
// one interface would also be answered by the other, and the caller would use the pointer as the
// wrong type.
VELMORA_DECLARE_IID(ID3D11DeviceChild, 0x1841e5c8, 0x16b0, 0x489b, 0xbc, 0xc8, 0x44, 0xcf, 0xb0, 0xd5, 0xde, 0xae)
VELMORA_DECLARE_IID(ID3D11Resource, 0xdc8e63f3, 0xd12b, 0x4952, 0xb4, 0x7b, 0x5e, 0x45, 0x02, 0x6a, 0x86, 0x2d)
VELMORA_DECLARE_IID(ID3D11Buffer, 0x48570b85, 0xd1ee, 0x4fcd, 0xa2, 0x50, 0xeb, 0x35, 0x07, 0x22, 0xb0, 0x37)
VELMORA_DECLARE_IID(ID3D11Texture1D, 0xf8fb5c27, 0xc6b3, 0x4f75, 0xa4, 0xc8, 0x43, 0x9a, 0xf2, 0xef, 0x56, 0x4c)
VELMORA_DECLARE_IID(ID3D11Texture3D, 0x037e866e, 0xf56d, 0x4357, 0xa8, 0xaf, 0x9d, 0xab, 0xbe, 0x6e, 0x25, 0x0e)
VELMORA_DECLARE_IID(ID3D11Texture2D, 0x6f15aaf2, 0xd208, 0x4e89, 0x9a, 0xb4, 0x48, 0x95, 0x35, 0xd3, 0x4f, 0x9c)
VELMORA_DECLARE_IID(ID3D11View, 0x839d1216, 0xbb2e, 0x412b, 0xb7, 0xf4, 0xa9, 0xdb, 0xeb, 0xe0, 0x8e, 0xd1)
VELMORA_DECLARE_IID(ID3D11ShaderResourceView, 0xb0e06fe0, 0x8192, 0x4e1a, 0xb1, 0xca, 0x36, 0xd7, 0x41, 0x47, 0x10,
                    0xb2)
VELMORA_DECLARE_IID(ID3D11RenderTargetView, 0xdfdba067, 0x0b8d, 0x4865, 0x87, 0x5b, 0xd7, 0xb4, 0x51, 0x6c, 0xc1, 0x64)
VELMORA_DECLARE_IID(ID3D11DepthStencilView, 0x9fdac92a, 0x1876, 0x48c3, 0xaf, 0xad, 0x25, 0xb9, 0x4f, 0x84, 0xa9, 0xb6)
VELMORA_DECLARE_IID(ID3D11VertexShader, 0x3b301d64, 0xd678, 0x4289, 0x88, 0x97, 0x22, 0xf8, 0x92, 0x8b, 0x72, 0xf3)
VELMORA_DECLARE_IID(ID3D11HullShader, 0x8e5c6061, 0x628a, 0x4c8e, 0x82, 0x64, 0xbb, 0xe4, 0x5c, 0xb3, 0xd5, 0xdd)
VELMORA_DECLARE_IID(ID3D11DomainShader, 0xf582c508, 0x0f36, 0x490c, 0x99, 0x77, 0x31, 0xee, 0xce, 0x26, 0x8c, 0xfa)
VELMORA_DECLARE_IID(ID3D11GeometryShader, 0x38325b96, 0xeffb, 0x4022, 0xba, 0x02, 0x2e, 0x79, 0x5b, 0x70, 0x27, 0x5c)
VELMORA_DECLARE_IID(ID3D11PixelShader, 0xea82e40d, 0x51dc, 0x4f33, 0x93, 0xd4, 0xdb, 0x7c, 0x91, 0x25, 0xae, 0x8c)
VELMORA_DECLARE_IID(ID3D11InputLayout, 0xe4819ddc, 0x4cf0, 0x4025, 0xbd, 0x26, 0x5d, 0xe8, 0x2a, 0x3e, 0x07, 0xb7)
VELMORA_DECLARE_IID(ID3D11SamplerState, 0xda6fea51, 0x564c, 0x4487, 0x98, 0x10, 0xf0, 0xd0, 0xf9, 0xb4, 0xe3, 0xa5)
VELMORA_DECLARE_IID(ID3D11RasterizerState, 0x9bb4ab81, 0xab1a, 0x4d8f, 0xb5, 0x06, 0xfc, 0x04, 0x20, 0x0b, 0x6e, 0xe7)
VELMORA_DECLARE_IID(ID3D11DepthStencilState, 0x03823efb, 0x8d8f, 0x4e1c, 0x9a, 0xa2, 0xf6, 0x4b, 0xb2, 0xcb, 0xfd, 0xf1)
VELMORA_DECLARE_IID(ID3D11BlendState, 0x75b68faa, 0x347d, 0x4159, 0x8f, 0x45, 0xa0, 0x64, 0x0f, 0x01, 0xcd, 0x9a)
VELMORA_DECLARE_IID(ID3D11DeviceContext, 0xc0bfa96c, 0xe089, 0x44fb, 0x8e, 0xaf, 0x26, 0xf8, 0x79, 0x61, 0x90, 0xda)
VELMORA_DECLARE_IID(ID3D11Device, 0xdb6f6ddb, 0xac77, 0x4e88, 0x82, 0x53, 0x81, 0x9d, 0xf9, 0xbb, 0xf1, 0x40)
VELMORA_DECLARE_IID(ID3D11ClassInstance, 0xa6cd7faa, 0xb0b7, 0x4a2f, 0x94, 0x36, 0x86, 0x62, 0xa6, 0x57, 0x97, 0xcb)
VELMORA_DECLARE_IID(ID3D11ClassLinkage, 0xddf57cba, 0x9543, 0x46e4, 0xa1, 0x2b, 0xf2, 0x07, 0xa0, 0xfe, 0x7f, 0xed)
// The 11.1 interfaces are not implemented: asking for them answers E_NOINTERFACE.
VELMORA_DECLARE_IID(ID3D11Device1, 0xa04bfb29, 0x08ef, 0x43d6, 0xa4, 0x9c, 0xa9, 0xbd, 0xbd, 0xcb, 0xe6, 0x86)
VELMORA_DECLARE_IID(ID3D11DeviceContext1, 0xbb2c6faa, 0xb5fb, 0x4082, 0x8e, 0x6b, 0x38, 0x8b, 0x8c, 0xfa, 0x90, 0xe1)
VELMORA_DECLARE_IID(ID3D11UnorderedAccessView, 0x28acf509, 0x7f5c, 0x48f6, 0x86, 0x11, 0xf3, 0x16, 0x01, 0x0a, 0x63,
                    0x80)
VELMORA_DECLARE_IID(ID3D11ComputeShader, 0x4f5b196e, 0xc2bd, 0x495e, 0xbd, 0x01, 0x1f, 0xde, 0xd3, 0x8e, 0x49, 0x69)
VELMORA_DECLARE_IID(ID3D11Asynchronous, 0x4b35d0cd, 0x1e15, 0x4258, 0x9c, 0x98, 0x1b, 0x13, 0x33, 0xf6, 0xdd, 0x3b)
VELMORA_DECLARE_IID(ID3D11Query, 0xd6c00747, 0x87b7, 0x425e, 0xb8, 0x4d, 0x44, 0xd1, 0x08, 0x56, 0x0a, 0xfd)
VELMORA_DECLARE_IID(ID3D11Predicate, 0x9eb576dd, 0x9f77, 0x4d86, 0x81, 0xaa, 0x8b, 0xab, 0x5f, 0xe4, 0x90, 0xe2)
VELMORA_DECLARE_IID(ID3D11CommandList, 0xa24bc4d1, 0x769e, 0x43f7, 0x80, 0x13, 0x98, 0xff, 0x56, 0x6c, 0x18, 0xe2)

struct ID3D11DeviceChild : IUnknown {
    // Returns the creating device with a reference added, so the caller must release it.
    // Forgetting to do so keeps the device alive after the application has dropped its own
    // pointer.
    virtual void STDMETHODCALLTYPE GetDevice(ID3D11Device** ppDevice) = 0;
    // pDataSize works both ways: the buffer's size going in, the stored size coming out. With a
    // null pData it reports the size needed, so callers ask twice, once for the size and once for
    // the bytes.
    virtual HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, UINT* pDataSize, void* pData) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, UINT DataSize, const void* pData) = 0;
    // Unlike SetPrivateData, which stores bytes, this stores an interface pointer and holds a
    // reference to it for as long as it is attached. Attaching something that itself refers back
    // to this object makes a cycle that keeps both alive.
    virtual HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID guid, const IUnknown* pData) = 0;

protected:
    // Protected and not virtual, so deleting through an interface pointer does not compile;
    // Release is the way out. The implementing class provides the virtual destructor, as
    // com::ComObject does, and the other interfaces here repeat the pattern.
    ~ID3D11DeviceChild() = default;
};

struct ID3D11Resource : ID3D11DeviceChild {
    // Tells a caller that holds just the base pointer, such as one from a view's GetResource,
    // which derived interface to query for.
    virtual void STDMETHODCALLTYPE GetType(D3D11_RESOURCE_DIMENSION* pResourceDimension) = 0;

protected:
    ~ID3D11Resource() = default;
};

struct ID3D11Buffer : ID3D11Resource {
    virtual void STDMETHODCALLTYPE GetDesc(D3D11_BUFFER_DESC* pDesc) = 0;

protected:
    ~ID3D11Buffer() = default;
};

struct ID3D11Texture1D : ID3D11Resource {
    virtual void STDMETHODCALLTYPE GetDesc(D3D11_TEXTURE1D_DESC* pDesc) = 0;

protected:
    ~ID3D11Texture1D() = default;
};

struct ID3D11Texture2D : ID3D11Resource {
    // Describes the texture as created, so a MipLevels requested as 0 comes back as the actual
    // count. That is the number to give D3D11CalcSubresource.
    virtual void STDMETHODCALLTYPE GetDesc(D3D11_TEXTURE2D_DESC* pDesc) = 0;

protected:
    ~ID3D11Texture2D() = default;
};

struct ID3D11Texture3D : ID3D11Resource {
    virtual void STDMETHODCALLTYPE GetDesc(D3D11_TEXTURE3D_DESC* pDesc) = 0;

protected:
    ~ID3D11Texture3D() = default;
};

struct ID3D11View : ID3D11DeviceChild {
    // Adds a reference to the viewed resource.
    virtual void STDMETHODCALLTYPE GetResource(ID3D11Resource** ppResource) = 0;

protected:
    ~ID3D11View() = default;
};

struct ID3D11ShaderResourceView : ID3D11View {
    virtual void STDMETHODCALLTYPE GetDesc(D3D11_SHADER_RESOURCE_VIEW_DESC* pDesc) = 0;

protected:
    ~ID3D11ShaderResourceView() = default;
};

struct ID3D11RenderTargetView : ID3D11View {
    virtual void STDMETHODCALLTYPE GetDesc(D3D11_RENDER_TARGET_VIEW_DESC* pDesc) = 0;

protected:
    ~ID3D11RenderTargetView() = default;
};

struct ID3D11DepthStencilView : ID3D11View {
    virtual void STDMETHODCALLTYPE GetDesc(D3D11_DEPTH_STENCIL_VIEW_DESC* pDesc) = 0;

protected:
    ~ID3D11DepthStencilView() = default;
};

// Adds no methods. The type exists to keep the stages apart: passing a pixel shader to VSSetShader
// fails to compile rather than at draw time. The other shader interfaces and the input layout
// follow the same idea.
struct ID3D11VertexShader : ID3D11DeviceChild {
protected:
    ~ID3D11VertexShader() = default;
};

struct ID3D11HullShader : ID3D11DeviceChild {
protected:
    ~ID3D11HullShader() = default;
};

struct ID3D11DomainShader : ID3D11DeviceChild {
protected:
    ~ID3D11DomainShader() = default;
};

struct ID3D11GeometryShader : ID3D11DeviceChild {
protected:
    ~ID3D11GeometryShader() = default;
};

struct ID3D11PixelShader : ID3D11DeviceChild {
protected:
    ~ID3D11PixelShader() = default;
};

struct ID3D11InputLayout : ID3D11DeviceChild {
protected:
    ~ID3D11InputLayout() = default;
};

// State objects have a getter and no setter: changing one field means filling a new description
// and creating another object. That makes them cheap to share, since nobody can alter a state that
// another user has bound.
struct ID3D11SamplerState : ID3D11DeviceChild {
    virtual void STDMETHODCALLTYPE GetDesc(D3D11_SAMPLER_DESC* pDesc) = 0;

protected:
    ~ID3D11SamplerState() = default;
};

struct ID3D11RasterizerState : ID3D11DeviceChild {
    virtual void STDMETHODCALLTYPE GetDesc(D3D11_RASTERIZER_DESC* pDesc) = 0;

protected:
    ~ID3D11RasterizerState() = default;
};

struct ID3D11DepthStencilState : ID3D11DeviceChild {
    virtual void STDMETHODCALLTYPE GetDesc(D3D11_DEPTH_STENCIL_DESC* pDesc) = 0;

protected:
    ~ID3D11DepthStencilState() = default;
};

struct ID3D11BlendState : ID3D11DeviceChild {
    virtual void STDMETHODCALLTYPE GetDesc(D3D11_BLEND_DESC* pDesc) = 0;

protected:
    ~ID3D11BlendState() = default;
};

struct D3D11_CLASS_INSTANCE_DESC {
    UINT InstanceId;
    UINT InstanceIndex;
    UINT TypeId;
    UINT ConstantBuffer;
    UINT BaseConstantBufferOffset;
    UINT BaseTexture;
    UINT BaseSampler;
    BOOL Created;
};

// Declared ahead because instance and linkage refer to each other: GetClassLinkage below names
// this type before its definition.
struct ID3D11ClassLinkage;

struct ID3D11ClassInstance : ID3D11DeviceChild {
    virtual void STDMETHODCALLTYPE GetClassLinkage(ID3D11ClassLinkage** ppLinkage) = 0;
    virtual void STDMETHODCALLTYPE GetDesc(D3D11_CLASS_INSTANCE_DESC* pDesc) = 0;
    // Copies the name into the caller's buffer; pBufferLength carries the capacity in and the
    // length out.
    virtual void STDMETHODCALLTYPE GetInstanceName(LPSTR pInstanceName, SIZE_T* pBufferLength) = 0;
    virtual void STDMETHODCALLTYPE GetTypeName(LPSTR pTypeName, SIZE_T* pBufferLength) = 0;

protected:
    ~ID3D11ClassInstance() = default;
};

// The device's CreateClassLinkage answers E_NOTIMPL, so applications have no linkage to pass. The
// type is declared so that the shader-creation and Set calls keep their usual signatures, where
// null is given for it.
struct ID3D11ClassLinkage : ID3D11DeviceChild {
    virtual HRESULT STDMETHODCALLTYPE GetClassInstance(LPCSTR pClassInstanceName, UINT InstanceIndex,
                                                       ID3D11ClassInstance** ppInstance) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateClassInstance(LPCSTR pClassTypeName, UINT ConstantBufferOffset,
                                                          UINT ConstantVectorOffset, UINT TextureOffset,
                                                          UINT SamplerOffset, ID3D11ClassInstance** ppInstance) = 0;

protected:
    ~ID3D11ClassLinkage() = default;
};

// The value decides which struct pFeatureSupportData must point to, and FeatureSupportDataSize has
// to be that struct's size. The pointer is untyped, so the compiler cannot catch a mismatch.
enum D3D11_FEATURE : int {
    D3D11_FEATURE_THREADING = 0,
    D3D11_FEATURE_DOUBLES = 1,
    D3D11_FEATURE_FORMAT_SUPPORT = 2,
    D3D11_FEATURE_FORMAT_SUPPORT2 = 3,
    D3D11_FEATURE_D3D10_X_HARDWARE_OPTIONS = 4,
};

struct D3D11_FEATURE_DATA_THREADING {
    BOOL DriverConcurrentCreates;
    BOOL DriverCommandLists;
};

struct D3D11_FEATURE_DATA_DOUBLES {
    BOOL DoublePrecisionFloatShaderOps;
};

struct D3D11_FEATURE_DATA_D3D10_X_HARDWARE_OPTIONS {
    BOOL ComputeShaders_Plus_RawAndStructuredBuffers_Via_Shader_4_x;
};

#define D3D11_RAISE_FLAG_DRIVER_INTERNAL_ERROR 0x1

// Returned by GetType. Code handed an unknown context uses it to decide whether results can be
// read back now, since a deferred context merely records.
enum D3D11_DEVICE_CONTEXT_TYPE : int {
    D3D11_DEVICE_CONTEXT_IMMEDIATE = 0,
    D3D11_DEVICE_CONTEXT_DEFERRED = 1,
};

struct ID3D11UnorderedAccessView : ID3D11View {
    virtual void STDMETHODCALLTYPE GetDesc(D3D11_UNORDERED_ACCESS_VIEW_DESC* pDesc) = 0;

protected:
    ~ID3D11UnorderedAccessView() = default;
};

struct ID3D11ComputeShader : ID3D11DeviceChild {
protected:
    ~ID3D11ComputeShader() = default;
};

// GetDataSize gives the number of bytes the result takes, which is what to pass as DataSize to
// GetData.
struct ID3D11Asynchronous : ID3D11DeviceChild {
    virtual UINT STDMETHODCALLTYPE GetDataSize() = 0;

protected:
    ~ID3D11Asynchronous() = default;
};

struct ID3D11Query : ID3D11Asynchronous {
    virtual void STDMETHODCALLTYPE GetDesc(D3D11_QUERY_DESC* pDesc) = 0;

protected:
    ~ID3D11Query() = default;
};

// A query whose result the GPU itself can consume. As it derives from ID3D11Query, the same
// pointer goes to Begin and End for recording and to SetPredication for use.
struct ID3D11Predicate : ID3D11Query {
protected:
    ~ID3D11Predicate() = default;
};

// What a deferred context recorded, for ExecuteCommandList on the immediate context.
struct ID3D11CommandList : ID3D11DeviceChild {
    virtual UINT STDMETHODCALLTYPE GetContextFlags() = 0;

protected:
    ~ID3D11CommandList() = default;
};

// Getters add a reference to every object they return, as Direct3D's do.
struct ID3D11DeviceContext : ID3D11DeviceChild {
    // Fills consecutive slots from an array and leaves slots outside the range as they were.
    // StartSlot 2 with two buffers sets slots 2 and 3; a null array entry empties its slot. The
    // Set calls of the other stages for buffers, views and samplers work the same way, each stage
    // having its own slots.
    virtual void STDMETHODCALLTYPE VSSetConstantBuffers(UINT StartSlot, UINT NumBuffers,
                                                        ID3D11Buffer* const* ppConstantBuffers) = 0;
    virtual void STDMETHODCALLTYPE PSSetShaderResources(UINT StartSlot, UINT NumViews,
                                                        ID3D11ShaderResourceView* const* ppShaderResourceViews) = 0;
    virtual void STDMETHODCALLTYPE PSSetShader(ID3D11PixelShader* pPixelShader,
                                               ID3D11ClassInstance* const* ppClassInstances,
                                               UINT NumClassInstances) = 0;
    virtual void STDMETHODCALLTYPE PSSetSamplers(UINT StartSlot, UINT NumSamplers,
                                                 ID3D11SamplerState* const* ppSamplers) = 0;
    // A null shader switches the stage off, which is how the optional hull, domain and geometry
    // stages are skipped. The binding stays until replaced, so a pass that uses such a stage has
    // to clear it before ordinary draws follow.
    virtual void STDMETHODCALLTYPE VSSetShader(ID3D11VertexShader* pVertexShader,
                                               ID3D11ClassInstance* const* ppClassInstances,
                                               UINT NumClassInstances) = 0;
    // BaseVertexLocation is added to each index after it is read and may be negative. With a start
    // of 72 and a base of 100, the 73rd index in the buffer is read first, and an index of 5
    // fetches vertex 105. Several meshes can thus share buffers without rewriting their indices.
    virtual void STDMETHODCALLTYPE DrawIndexed(UINT IndexCount, UINT StartIndexLocation, INT BaseVertexLocation) = 0;
    virtual void STDMETHODCALLTYPE Draw(UINT VertexCount, UINT StartVertexLocation) = 0;
    // Each success needs an Unmap with the same subresource before the GPU uses it. On failure the
    // mapped struct must not be read. On a deferred context, reading is not possible, and the
    // first mapping of a dynamic resource in a recording must be WRITE_DISCARD, because earlier
    // contents are unknown there.
    virtual HRESULT STDMETHODCALLTYPE Map(ID3D11Resource* pResource, UINT Subresource, D3D11_MAP MapType, UINT MapFlags,
                                          D3D11_MAPPED_SUBRESOURCE* pMappedResource) = 0;
    virtual void STDMETHODCALLTYPE Unmap(ID3D11Resource* pResource, UINT Subresource) = 0;
    virtual void STDMETHODCALLTYPE PSSetConstantBuffers(UINT StartSlot, UINT NumBuffers,
                                                        ID3D11Buffer* const* ppConstantBuffers) = 0;
    virtual void STDMETHODCALLTYPE IASetInputLayout(ID3D11InputLayout* pInputLayout) = 0;
    // The three arrays run in parallel, one buffer, stride and byte offset per slot. The stride
    // comes from here and not from the input layout, so a layout changed without its stride reads
    // vertices at the wrong spacing.
    virtual void STDMETHODCALLTYPE IASetVertexBuffers(UINT StartSlot, UINT NumBuffers,
                                                      ID3D11Buffer* const* ppVertexBuffers, const UINT* pStrides,
                                                      const UINT* pOffsets) = 0;
    // Format has to be a 16-bit or 32-bit unsigned index format, matching how the buffer was
    // written. Offset is in bytes, while StartIndexLocation of the draws counts indices.
    virtual void STDMETHODCALLTYPE IASetIndexBuffer(ID3D11Buffer* pIndexBuffer, DXGI_FORMAT Format, UINT Offset) = 0;
    // StartInstanceLocation shifts which per-instance data is fetched, but the instance number
    // seen by the shader still starts at 0. A shader that indexes its own table by that number
    // must add the start itself.
    virtual void STDMETHODCALLTYPE DrawIndexedInstanced(UINT IndexCountPerInstance, UINT InstanceCount,
                                                        UINT StartIndexLocation, INT BaseVertexLocation,
                                                        UINT StartInstanceLocation) = 0;
    virtual void STDMETHODCALLTYPE DrawInstanced(UINT VertexCountPerInstance, UINT InstanceCount,
                                                 UINT StartVertexLocation, UINT StartInstanceLocation) = 0;
    virtual void STDMETHODCALLTYPE GSSetConstantBuffers(UINT StartSlot, UINT NumBuffers,
                                                        ID3D11Buffer* const* ppConstantBuffers) = 0;
    virtual void STDMETHODCALLTYPE GSSetShader(ID3D11GeometryShader* pShader,
                                               ID3D11ClassInstance* const* ppClassInstances,
                                               UINT NumClassInstances) = 0;
    // There is no usable default: until this is called the topology is undefined and draws produce
    // nothing. With a hull shader bound it must be a patch list.
    virtual void STDMETHODCALLTYPE IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY Topology) = 0;
    virtual void STDMETHODCALLTYPE VSSetShaderResources(UINT StartSlot, UINT NumViews,
                                                        ID3D11ShaderResourceView* const* ppShaderResourceViews) = 0;
    virtual void STDMETHODCALLTYPE VSSetSamplers(UINT StartSlot, UINT NumSamplers,
                                                 ID3D11SamplerState* const* ppSamplers) = 0;
    virtual void STDMETHODCALLTYPE GSSetShaderResources(UINT StartSlot, UINT NumViews,
                                                        ID3D11ShaderResourceView* const* ppShaderResourceViews) = 0;
    virtual void STDMETHODCALLTYPE GSSetSamplers(UINT StartSlot, UINT NumSamplers,
                                                 ID3D11SamplerState* const* ppSamplers) = 0;
    // Replaces the whole set: slots from NumViews upwards are emptied, and a call with 0, null,
    // null unbinds everything. Direct3D does not allow one subresource to be output and shader
    // input at the same time, so a pass that samples what the previous one drew unbinds the target
    // first.
    virtual void STDMETHODCALLTYPE OMSetRenderTargets(UINT NumViews, ID3D11RenderTargetView* const* ppRenderTargetViews,
                                                      ID3D11DepthStencilView* pDepthStencilView) = 0;
    // BlendFactor feeds the BLEND_FACTOR modes, and null stands for 1, 1, 1, 1. SampleMask applies
    // even with the default state, so callers that want ordinary drawing pass
    // D3D11_DEFAULT_SAMPLE_MASK.
    virtual void STDMETHODCALLTYPE OMSetBlendState(ID3D11BlendState* pBlendState, const FLOAT BlendFactor[4],
                                                   UINT SampleMask) = 0;
    // The reference value belongs to the context rather than the state object, so one state can
    // serve several stencil values.
    virtual void STDMETHODCALLTYPE OMSetDepthStencilState(ID3D11DepthStencilState* pDepthStencilState,
                                                          UINT StencilRef) = 0;
    virtual void STDMETHODCALLTYPE RSSetState(ID3D11RasterizerState* pRasterizerState) = 0;
    // Sets the whole array at once: viewports beyond NumViewports are disabled. After a resize the
    // viewport does not follow the render target and must be set again.
    virtual void STDMETHODCALLTYPE RSSetViewports(UINT NumViewports, const D3D11_VIEWPORT* pViewports) = 0;
    virtual void STDMETHODCALLTYPE RSSetScissorRects(UINT NumRects, const D3D11_RECT* pRects) = 0;
    // Needs two different resources of the same type and size with compatible formats; nothing is
    // scaled or converted. The call returns nothing, so a mismatch is not reported to the caller.
    virtual void STDMETHODCALLTYPE CopyResource(ID3D11Resource* pDstResource, ID3D11Resource* pSrcResource) = 0;
    // The source memory can be reused once the call returns, as the data has been taken by then.
    // It suits DEFAULT resources; DYNAMIC ones are written through Map and IMMUTABLE ones not at
    // all. SrcRowPitch describes the caller's memory, with rows of blocks for compressed formats.
    virtual void STDMETHODCALLTYPE UpdateSubresource(ID3D11Resource* pDstResource, UINT DstSubresource,
                                                     const D3D11_BOX* pDstBox, const void* pSrcData, UINT SrcRowPitch,
                                                     UINT SrcDepthPitch) = 0;
    // Clears the entire view, ignoring viewport and scissor rectangle, and the view need not be
    // bound.
    virtual void STDMETHODCALLTYPE ClearRenderTargetView(ID3D11RenderTargetView* pRenderTargetView,
                                                         const FLOAT ColorRGBA[4]) = 0;
    virtual void STDMETHODCALLTYPE ClearDepthStencilView(ID3D11DepthStencilView* pDepthStencilView, UINT ClearFlags,
                                                         FLOAT Depth, UINT8 Stencil) = 0;
    // Fills the view's lower levels from its most detailed one, so it is called after the top
    // level has been uploaded or drawn. The texture must have been created with the GENERATE_MIPS
    // flag.
    virtual void STDMETHODCALLTYPE GenerateMips(ID3D11ShaderResourceView* pShaderResourceView) = 0;
    virtual void STDMETHODCALLTYPE HSSetShaderResources(UINT StartSlot, UINT NumViews,
                                                        ID3D11ShaderResourceView* const* ppShaderResourceViews) = 0;
    virtual void STDMETHODCALLTYPE HSSetShader(ID3D11HullShader* pHullShader,
                                               ID3D11ClassInstance* const* ppClassInstances,
                                               UINT NumClassInstances) = 0;
    virtual void STDMETHODCALLTYPE HSSetSamplers(UINT StartSlot, UINT NumSamplers,
                                                 ID3D11SamplerState* const* ppSamplers) = 0;
    virtual void STDMETHODCALLTYPE HSSetConstantBuffers(UINT StartSlot, UINT NumBuffers,
                                                        ID3D11Buffer* const* ppConstantBuffers) = 0;
    virtual void STDMETHODCALLTYPE DSSetShaderResources(UINT StartSlot, UINT NumViews,
                                                        ID3D11ShaderResourceView* const* ppShaderResourceViews) = 0;
    virtual void STDMETHODCALLTYPE DSSetShader(ID3D11DomainShader* pDomainShader,
                                               ID3D11ClassInstance* const* ppClassInstances,
                                               UINT NumClassInstances) = 0;
    virtual void STDMETHODCALLTYPE DSSetSamplers(UINT StartSlot, UINT NumSamplers,
                                                 ID3D11SamplerState* const* ppSamplers) = 0;
    virtual void STDMETHODCALLTYPE DSSetConstantBuffers(UINT StartSlot, UINT NumBuffers,
                                                        ID3D11Buffer* const* ppConstantBuffers) = 0;

    // Writes one pointer per requested slot, null for an empty one. Each non-null pointer must be
    // released after use, so code that saves and restores state releases the saved set once it has
    // been bound again.
    virtual void STDMETHODCALLTYPE VSGetConstantBuffers(UINT StartSlot, UINT NumBuffers,
                                                        ID3D11Buffer** ppConstantBuffers) = 0;
    virtual void STDMETHODCALLTYPE PSGetShaderResources(UINT StartSlot, UINT NumViews,
                                                        ID3D11ShaderResourceView** ppShaderResourceViews) = 0;
    // pNumClassInstances holds the array's capacity on entry and the count on return; both it and
    // the array may be null when just the shader is wanted.
    virtual void STDMETHODCALLTYPE PSGetShader(ID3D11PixelShader** ppPixelShader,
                                               ID3D11ClassInstance** ppClassInstances, UINT* pNumClassInstances) = 0;
    virtual void STDMETHODCALLTYPE PSGetSamplers(UINT StartSlot, UINT NumSamplers, ID3D11SamplerState** ppSamplers) = 0;
    virtual void STDMETHODCALLTYPE VSGetShader(ID3D11VertexShader** ppVertexShader,
                                               ID3D11ClassInstance** ppClassInstances, UINT* pNumClassInstances) = 0;
    virtual void STDMETHODCALLTYPE PSGetConstantBuffers(UINT StartSlot, UINT NumBuffers,
                                                        ID3D11Buffer** ppConstantBuffers) = 0;
    virtual void STDMETHODCALLTYPE IAGetInputLayout(ID3D11InputLayout** ppInputLayout) = 0;
    virtual void STDMETHODCALLTYPE IAGetVertexBuffers(UINT StartSlot, UINT NumBuffers, ID3D11Buffer** ppVertexBuffers,
                                                      UINT* pStrides, UINT* pOffsets) = 0;
    virtual void STDMETHODCALLTYPE IAGetIndexBuffer(ID3D11Buffer** pIndexBuffer, DXGI_FORMAT* Format, UINT* Offset) = 0;
    virtual void STDMETHODCALLTYPE GSGetShader(ID3D11GeometryShader** ppGeometryShader,
                                               ID3D11ClassInstance** ppClassInstances, UINT* pNumClassInstances) = 0;
    virtual void STDMETHODCALLTYPE IAGetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY* pTopology) = 0;
    virtual void STDMETHODCALLTYPE OMGetRenderTargets(UINT NumViews, ID3D11RenderTargetView** ppRenderTargetViews,
                                                      ID3D11DepthStencilView** ppDepthStencilView) = 0;
    virtual void STDMETHODCALLTYPE OMGetBlendState(ID3D11BlendState** ppBlendState, FLOAT BlendFactor[4],
                                                   UINT* pSampleMask) = 0;
    virtual void STDMETHODCALLTYPE OMGetDepthStencilState(ID3D11DepthStencilState** ppDepthStencilState,
                                                          UINT* pStencilRef) = 0;
    virtual void STDMETHODCALLTYPE RSGetState(ID3D11RasterizerState** ppRasterizerState) = 0;
    // With null pViewports, *pNumViewports receives the number bound.
    virtual void STDMETHODCALLTYPE RSGetViewports(UINT* pNumViewports, D3D11_VIEWPORT* pViewports) = 0;
    virtual void STDMETHODCALLTYPE HSGetShader(ID3D11HullShader** ppHullShader, ID3D11ClassInstance** ppClassInstances,
                                               UINT* pNumClassInstances) = 0;
    virtual void STDMETHODCALLTYPE DSGetShader(ID3D11DomainShader** ppDomainShader,
                                               ID3D11ClassInstance** ppClassInstances, UINT* pNumClassInstances) = 0;
    virtual void STDMETHODCALLTYPE DSGetSamplers(UINT StartSlot, UINT NumSamplers, ID3D11SamplerState** ppSamplers) = 0;
    // Unbinds everything and returns to the default states, which also drops the references the
    // context held. That is why it comes before resizing a swap chain, whose buffers must have no
    // references left.
    virtual void STDMETHODCALLTYPE ClearState() = 0;
    // Submits the queued commands without waiting for them to finish. Waiting needs an EVENT query
    // polled through GetData.
    virtual void STDMETHODCALLTYPE Flush() = 0;

    // The getters of the other stages and of the scissor rectangles, and what the context is.
    virtual void STDMETHODCALLTYPE VSGetShaderResources(UINT StartSlot, UINT NumViews,
                                                        ID3D11ShaderResourceView** ppShaderResourceViews) = 0;
    virtual void STDMETHODCALLTYPE VSGetSamplers(UINT StartSlot, UINT NumSamplers, ID3D11SamplerState** ppSamplers) = 0;
    virtual void STDMETHODCALLTYPE GSGetConstantBuffers(UINT StartSlot, UINT NumBuffers,
                                                        ID3D11Buffer** ppConstantBuffers) = 0;
    virtual void STDMETHODCALLTYPE GSGetShaderResources(UINT StartSlot, UINT NumViews,
                                                        ID3D11ShaderResourceView** ppShaderResourceViews) = 0;
    virtual void STDMETHODCALLTYPE GSGetSamplers(UINT StartSlot, UINT NumSamplers, ID3D11SamplerState** ppSamplers) = 0;
    // With null pRects, *pNumRects receives the number bound.
    virtual void STDMETHODCALLTYPE RSGetScissorRects(UINT* pNumRects, D3D11_RECT* pRects) = 0;
    virtual void STDMETHODCALLTYPE HSGetShaderResources(UINT StartSlot, UINT NumViews,
                                                        ID3D11ShaderResourceView** ppShaderResourceViews) = 0;
    virtual void STDMETHODCALLTYPE HSGetSamplers(UINT StartSlot, UINT NumSamplers, ID3D11SamplerState** ppSamplers) = 0;
    virtual void STDMETHODCALLTYPE HSGetConstantBuffers(UINT StartSlot, UINT NumBuffers,
                                                        ID3D11Buffer** ppConstantBuffers) = 0;
    virtual void STDMETHODCALLTYPE DSGetShaderResources(UINT StartSlot, UINT NumViews,
                                                        ID3D11ShaderResourceView** ppShaderResourceViews) = 0;
    virtual void STDMETHODCALLTYPE DSGetConstantBuffers(UINT StartSlot, UINT NumBuffers,
                                                        ID3D11Buffer** ppConstantBuffers) = 0;
    virtual D3D11_DEVICE_CONTEXT_TYPE STDMETHODCALLTYPE GetType() = 0;
    virtual UINT STDMETHODCALLTYPE GetContextFlags() = 0;

    // The compute stage and unordered access.
    virtual void STDMETHODCALLTYPE CSSetShader(ID3D11ComputeShader* pComputeShader,
                                               ID3D11ClassInstance* const* ppClassInstances,
                                               UINT NumClassInstances) = 0;
    virtual void STDMETHODCALLTYPE CSSetConstantBuffers(UINT StartSlot, UINT NumBuffers,
                                                        ID3D11Buffer* const* ppConstantBuffers) = 0;
    virtual void STDMETHODCALLTYPE CSSetShaderResources(UINT StartSlot, UINT NumViews,
                                                        ID3D11ShaderResourceView* const* ppShaderResourceViews) = 0;
    virtual void STDMETHODCALLTYPE CSSetSamplers(UINT StartSlot, UINT NumSamplers,
                                                 ID3D11SamplerState* const* ppSamplers) = 0;
    // pUAVInitialCounts (may be null) sets the hidden counters of append, consume and counter
    // views; -1 keeps a counter's value.
    virtual void STDMETHODCALLTYPE CSSetUnorderedAccessViews(UINT StartSlot, UINT NumUAVs,
                                                             ID3D11UnorderedAccessView* const* ppUnorderedAccessViews,
                                                             const UINT* pUAVInitialCounts) = 0;
    // As with the other shader getters, the returned shader carries a reference the caller has to
    // release.
    virtual void STDMETHODCALLTYPE CSGetShader(ID3D11ComputeShader** ppComputeShader,
                                               ID3D11ClassInstance** ppClassInstances, UINT* pNumClassInstances) = 0;
    virtual void STDMETHODCALLTYPE CSGetConstantBuffers(UINT StartSlot, UINT NumBuffers,
                                                        ID3D11Buffer** ppConstantBuffers) = 0;
    virtual void STDMETHODCALLTYPE CSGetShaderResources(UINT StartSlot, UINT NumViews,
                                                        ID3D11ShaderResourceView** ppShaderResourceViews) = 0;
    virtual void STDMETHODCALLTYPE CSGetSamplers(UINT StartSlot, UINT NumSamplers, ID3D11SamplerState** ppSamplers) = 0;
    virtual void STDMETHODCALLTYPE CSGetUnorderedAccessViews(UINT StartSlot, UINT NumUAVs,
                                                             ID3D11UnorderedAccessView** ppUnorderedAccessViews) = 0;
    // Counts thread groups, not threads. With 8 by 8 threads per group, an 800 by 600 image takes
    // 100 by 75 groups; a width of 805 must round up to 101, or the last 5 columns are missed. A
    // zero in one dimension runs nothing.
    virtual void STDMETHODCALLTYPE Dispatch(UINT ThreadGroupCountX, UINT ThreadGroupCountY, UINT ThreadGroupCountZ) = 0;
    // The buffer holds the three group counts as consecutive UINTs, 12 bytes from the given
    // offset, which must be a multiple of 4. The buffer needs the DRAWINDIRECT_ARGS flag.
    virtual void STDMETHODCALLTYPE DispatchIndirect(ID3D11Buffer* pBufferForArgs, UINT AlignedByteOffsetForArgs) = 0;
    virtual void STDMETHODCALLTYPE DrawInstancedIndirect(ID3D11Buffer* pBufferForArgs,
                                                         UINT AlignedByteOffsetForArgs) = 0;
    // Reads the five arguments of DrawIndexedInstanced in their parameter order, 20 bytes; the
    // non-indexed form above reads four, 16 bytes. The third value means different things in the
    // two, so an argument buffer is not interchangeable between them.
    virtual void STDMETHODCALLTYPE DrawIndexedInstancedIndirect(ID3D11Buffer* pBufferForArgs,
                                                                UINT AlignedByteOffsetForArgs) = 0;
    // The integer form stores the bit patterns unconverted, while the float form below converts to
    // the view's format. Clearing a float view to 1.0 through this call would need the bits
    // 0x3f800000.
    virtual void STDMETHODCALLTYPE ClearUnorderedAccessViewUint(ID3D11UnorderedAccessView* pUnorderedAccessView,
                                                                const UINT Values[4]) = 0;
    virtual void STDMETHODCALLTYPE ClearUnorderedAccessViewFloat(ID3D11UnorderedAccessView* pUnorderedAccessView,
                                                                 const FLOAT Values[4]) = 0;
    // Writes the hidden counter as one UINT into the destination. Written at byte 4 of a
    // DrawInstancedIndirect argument block, it becomes the instance count, so the GPU can draw as
    // many items as it appended without the CPU reading the number.
    virtual void STDMETHODCALLTYPE CopyStructureCount(ID3D11Buffer* pDstBuffer, UINT DstAlignedByteOffset,
                                                      ID3D11UnorderedAccessView* pSrcView) = 0;
    // Pixel-shader views share the output merger's eight slots with the render targets: they
    // start at UAVStartSlot, at or after the last target; the slots outside them are emptied.
    virtual void STDMETHODCALLTYPE OMSetRenderTargetsAndUnorderedAccessViews(
        UINT NumRTVs, ID3D11RenderTargetView* const* ppRenderTargetViews, ID3D11DepthStencilView* pDepthStencilView,
        UINT UAVStartSlot, UINT NumUAVs, ID3D11UnorderedAccessView* const* ppUnorderedAccessViews,
        const UINT* pUAVInitialCounts) = 0;
    virtual void STDMETHODCALLTYPE OMGetRenderTargetsAndUnorderedAccessViews(
        UINT NumRTVs, ID3D11RenderTargetView** ppRenderTargetViews, ID3D11DepthStencilView** ppDepthStencilView,
        UINT UAVStartSlot, UINT NumUAVs, ID3D11UnorderedAccessView** ppUnorderedAccessViews) = 0;

    // A region of one subresource copied into another; pSrcBox null copies the whole subresource.
    virtual void STDMETHODCALLTYPE CopySubresourceRegion(ID3D11Resource* pDstResource, UINT DstSubresource, UINT DstX,
                                                         UINT DstY, UINT DstZ, ID3D11Resource* pSrcResource,
                                                         UINT SrcSubresource, const D3D11_BOX* pSrcBox) = 0;
    // A multisampled subresource averaged into a single-sampled one, read as Format.
    virtual void STDMETHODCALLTYPE ResolveSubresource(ID3D11Resource* pDstResource, UINT DstSubresource,
                                                      ID3D11Resource* pSrcResource, UINT SrcSubresource,
                                                      DXGI_FORMAT Format) = 0;

    // Queries and predication.
    virtual void STDMETHODCALLTYPE Begin(ID3D11Asynchronous* pAsync) = 0;
    // Closes the span opened by Begin, or marks the point for kinds that have no Begin. A result
    // can be asked for after this call.
    virtual void STDMETHODCALLTYPE End(ID3D11Asynchronous* pAsync) = 0;
    // S_OK with the data, S_FALSE while the GPU has not got there yet.
    virtual HRESULT STDMETHODCALLTYPE GetData(ID3D11Asynchronous* pAsync, void* pData, UINT DataSize,
                                              UINT GetDataFlags) = 0;
    // Later draws are skipped when the predicate's result equals PredicateValue. For an occlusion
    // predicate, FALSE therefore skips them when no sample passed. The setting stays in force
    // until a null predicate turns it off.
    virtual void STDMETHODCALLTYPE SetPredication(ID3D11Predicate* pPredicate, BOOL PredicateValue) = 0;
    virtual void STDMETHODCALLTYPE GetPredication(ID3D11Predicate** ppPredicate, BOOL* pPredicateValue) = 0;

    // Stream output: an offset of -1 appends after what the buffer already holds; DrawAuto draws
    // what was written into the buffer bound at input slot 0.
    virtual void STDMETHODCALLTYPE SOSetTargets(UINT NumBuffers, ID3D11Buffer* const* ppSOTargets,
                                                const UINT* pOffsets) = 0;
    // Returns the buffers without their offsets, so a caller that restores the targets must choose
    // offsets itself; -1 continues appending.
    virtual void STDMETHODCALLTYPE SOGetTargets(UINT NumBuffers, ID3D11Buffer** ppSOTargets) = 0;
    virtual void STDMETHODCALLTYPE DrawAuto() = 0;

    // Command lists: FinishCommandList ends a deferred context's recording (DXGI_ERROR_INVALID_CALL
    // on the immediate context); ExecuteCommandList plays one back.
    virtual void STDMETHODCALLTYPE ExecuteCommandList(ID3D11CommandList* pCommandList, BOOL RestoreContextState) = 0;
    // With a false argument the deferred context starts its next recording from default state, so
    // bindings have to be made again; true keeps them at the cost of saving and restoring.
    virtual HRESULT STDMETHODCALLTYPE FinishCommandList(BOOL RestoreDeferredContextState,
                                                        ID3D11CommandList** ppCommandList) = 0;

protected:
    ~ID3D11DeviceContext() = default;
};

struct ID3D11Device : IUnknown {
    // Null initial data leaves the contents undefined, which IMMUTABLE does not permit. On success
    // the new object starts with one reference that belongs to the caller.
    virtual HRESULT STDMETHODCALLTYPE CreateBuffer(const D3D11_BUFFER_DESC* pDesc,
                                                   const D3D11_SUBRESOURCE_DATA* pInitialData,
                                                   ID3D11Buffer** ppBuffer) = 0;
    // pInitialData, when given, holds one entry per subresource (mip levels of slice 0 first).
    virtual HRESULT STDMETHODCALLTYPE CreateTexture1D(const D3D11_TEXTURE1D_DESC* pDesc,
                                                      const D3D11_SUBRESOURCE_DATA* pInitialData,
                                                      ID3D11Texture1D** ppTexture1D) = 0;
    // The initial data array needs ArraySize times the real number of levels. A cube map with 10
    // levels takes 6 * 10 = 60 entries, ordered by D3D11CalcSubresource; a shorter array would be
    // read past its end.
    virtual HRESULT STDMETHODCALLTYPE CreateTexture2D(const D3D11_TEXTURE2D_DESC* pDesc,
                                                      const D3D11_SUBRESOURCE_DATA* pInitialData,
                                                      ID3D11Texture2D** ppTexture2D) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateTexture3D(const D3D11_TEXTURE3D_DESC* pDesc,
                                                      const D3D11_SUBRESOURCE_DATA* pInitialData,
                                                      ID3D11Texture3D** ppTexture3D) = 0;
    // A null description covers the whole resource in its own format, which cannot work for a
    // typeless one. The view keeps its resource alive, so the caller may release its own resource
    // pointer afterwards.
    virtual HRESULT STDMETHODCALLTYPE CreateShaderResourceView(ID3D11Resource* pResource,
                                                               const D3D11_SHADER_RESOURCE_VIEW_DESC* pDesc,
                                                               ID3D11ShaderResourceView** ppSRView) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateRenderTargetView(ID3D11Resource* pResource,
                                                             const D3D11_RENDER_TARGET_VIEW_DESC* pDesc,
                                                             ID3D11RenderTargetView** ppRTView) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateDepthStencilView(ID3D11Resource* pResource,
                                                             const D3D11_DEPTH_STENCIL_VIEW_DESC* pDesc,
                                                             ID3D11DepthStencilView** ppDepthStencilView) = 0;
    // Checks the elements against the input signature in the shader's byte code, so the vertex
    // shader must be compiled first and its byte code kept until this call. The layout then works
    // with other shaders that have the same signature.
    virtual HRESULT STDMETHODCALLTYPE CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* pInputElementDescs,
                                                        UINT NumElements, const void* pShaderBytecodeWithInputSignature,
                                                        SIZE_T BytecodeLength, ID3D11InputLayout** ppInputLayout) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateVertexShader(const void* pShaderBytecode, SIZE_T BytecodeLength,
                                                         ID3D11ClassLinkage* pClassLinkage,
                                                         ID3D11VertexShader** ppVertexShader) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateGeometryShader(const void* pShaderBytecode, SIZE_T BytecodeLength,
                                                           ID3D11ClassLinkage* pClassLinkage,
                                                           ID3D11GeometryShader** ppGeometryShader) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreatePixelShader(const void* pShaderBytecode, SIZE_T BytecodeLength,
                                                        ID3D11ClassLinkage* pClassLinkage,
                                                        ID3D11PixelShader** ppPixelShader) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateHullShader(const void* pShaderBytecode, SIZE_T BytecodeLength,
                                                       ID3D11ClassLinkage* pClassLinkage,
                                                       ID3D11HullShader** ppHullShader) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateDomainShader(const void* pShaderBytecode, SIZE_T BytecodeLength,
                                                         ID3D11ClassLinkage* pClassLinkage,
                                                         ID3D11DomainShader** ppDomainShader) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateBlendState(const D3D11_BLEND_DESC* pBlendStateDesc,
                                                       ID3D11BlendState** ppBlendState) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* pDepthStencilDesc,
                                                              ID3D11DepthStencilState** ppDepthStencilState) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateRasterizerState(const D3D11_RASTERIZER_DESC* pRasterizerDesc,
                                                            ID3D11RasterizerState** ppRasterizerState) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateSamplerState(const D3D11_SAMPLER_DESC* pSamplerDesc,
                                                         ID3D11SamplerState** ppSamplerState) = 0;
    // Reports the level that was obtained, which can be lower than the first one requested, so
    // optional features should be decided from this.
    virtual D3D_FEATURE_LEVEL STDMETHODCALLTYPE GetFeatureLevel() = 0;
    virtual UINT STDMETHODCALLTYPE GetCreationFlags() = 0;
    // Hands out the device's one immediate context, with a reference added, so repeated calls
    // without a Release leak references. The context itself is not thread-safe, unlike the
    // device's Create methods.
    virtual void STDMETHODCALLTYPE GetImmediateContext(ID3D11DeviceContext** ppImmediateContext) = 0;

    // Class linkage is not supported: this answers E_NOTIMPL.
    virtual HRESULT STDMETHODCALLTYPE CreateClassLinkage(ID3D11ClassLinkage** ppLinkage) = 0;
    virtual HRESULT STDMETHODCALLTYPE CheckFeatureSupport(D3D11_FEATURE Feature, void* pFeatureSupportData,
                                                          UINT FeatureSupportDataSize) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, UINT* pDataSize, void* pData) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, UINT DataSize, const void* pData) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID guid, const IUnknown* pData) = 0;
    // S_OK while the device works. After a call fails with a device-removed error this gives the
    // cause; the device and its objects then have to be created anew.
    virtual HRESULT STDMETHODCALLTYPE GetDeviceRemovedReason() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetExceptionMode(UINT RaiseFlags) = 0;
    virtual UINT STDMETHODCALLTYPE GetExceptionMode() = 0;

    // The compute stage and unordered access.
    virtual HRESULT STDMETHODCALLTYPE CreateUnorderedAccessView(ID3D11Resource* pResource,
                                                                const D3D11_UNORDERED_ACCESS_VIEW_DESC* pDesc,
                                                                ID3D11UnorderedAccessView** ppUAView) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateComputeShader(const void* pShaderBytecode, SIZE_T BytecodeLength,
                                                          ID3D11ClassLinkage* pClassLinkage,
                                                          ID3D11ComputeShader** ppComputeShader) = 0;

    // What a format supports on this device, and its multisample quality levels.
    virtual HRESULT STDMETHODCALLTYPE CheckFormatSupport(DXGI_FORMAT Format, UINT* pFormatSupport) = 0;
    // A count of 0 means the format does not support that number of samples. Otherwise
    // SampleDesc.Quality may run from 0 to the count minus 1.
    virtual HRESULT STDMETHODCALLTYPE CheckMultisampleQualityLevels(DXGI_FORMAT Format, UINT SampleCount,
                                                                    UINT* pNumQualityLevels) = 0;

    // Queries and predicates.
    virtual HRESULT STDMETHODCALLTYPE CreateQuery(const D3D11_QUERY_DESC* pQueryDesc, ID3D11Query** ppQuery) = 0;
    // Takes the same description as CreateQuery, but the kind must be one of the predicate kinds,
    // whose result is a yes or no.
    virtual HRESULT STDMETHODCALLTYPE CreatePredicate(const D3D11_QUERY_DESC* pPredicateDesc,
                                                      ID3D11Predicate** ppPredicate) = 0;

    // A geometry shader whose output (or, given a vertex or domain shader's byte code, that
    // stage's output) is also written to the stream-output targets.
    virtual HRESULT STDMETHODCALLTYPE CreateGeometryShaderWithStreamOutput(
        const void* pShaderBytecode, SIZE_T BytecodeLength, const D3D11_SO_DECLARATION_ENTRY* pSODeclaration,
        UINT NumEntries, const UINT* pBufferStrides, UINT NumStrides, UINT RasterizedStream,
        ID3D11ClassLinkage* pClassLinkage, ID3D11GeometryShader** ppGeometryShader) = 0;

    // A context that records command lists; ContextFlags must be 0.
    virtual HRESULT STDMETHODCALLTYPE CreateDeferredContext(UINT ContextFlags,
                                                            ID3D11DeviceContext** ppDeferredContext) = 0;

protected:
    ~ID3D11Device() = default;
};

// Tries the requested feature levels in array order and takes the first that works, so list the
// highest first. With an explicit adapter DriverType must be UNKNOWN; with a null one the type
// picks the device. SDKVersion takes D3D11_SDK_VERSION. Output pointers the caller does not need
// may be null, and the returned objects each carry a reference.
HRESULT WINAPI D3D11CreateDevice(IDXGIAdapter* pAdapter, D3D_DRIVER_TYPE DriverType, HMODULE Software, UINT Flags,
                                 const D3D_FEATURE_LEVEL* pFeatureLevels, UINT FeatureLevels, UINT SDKVersion,
                                 ID3D11Device** ppDevice, D3D_FEATURE_LEVEL* pFeatureLevel,
                                 ID3D11DeviceContext** ppImmediateContext);

// Does the same and also creates a swap chain for the window named in pSwapChainDesc. The device
// and context again come with references of their own, so the caller releases the swap chain,
// context and device separately.
HRESULT WINAPI D3D11CreateDeviceAndSwapChain(IDXGIAdapter* pAdapter, D3D_DRIVER_TYPE DriverType, HMODULE Software,
                                             UINT Flags, const D3D_FEATURE_LEVEL* pFeatureLevels, UINT FeatureLevels,
                                             UINT SDKVersion, const DXGI_SWAP_CHAIN_DESC* pSwapChainDesc,
                                             IDXGISwapChain** ppSwapChain, ID3D11Device** ppDevice,
                                             D3D_FEATURE_LEVEL* pFeatureLevel,
                                             ID3D11DeviceContext** ppImmediateContext);

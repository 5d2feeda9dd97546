// What the framework relies on from D3DX11, checked the same way against both builds: this
// build's D3DX11 over our Direct3D 11, and the Windows build's over the system's compiler and
// device. Prints one line per check and exits with failure when any fails.
//   velmora_d3dx11_checks
// Run from the repository root, where the checks find their shader and image files.
#include <d3d11.h>
#include <d3dx11.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "com_ref.h"

namespace {

// Raised by Expect and read once at the end of main, so a failed check doesn't stop the ones after
// it.
int gFailures = 0;

// The detail is printed only on failure, but callers build it before the call, so its expression
// must also be valid when the check passes. That is why Text accepts a null blob.
void Expect(bool condition, const std::string& check, const std::string& detail)
{
    std::printf("%s %s%s%s\n", condition ? "ok" : "FAILED", check.c_str(), condition ? "" : ": ",
                condition ? "" : detail.c_str());
    if (!condition)
        ++gFailures;
}

// The cast gives %08X the unsigned value it needs; E_UNEXPECTED comes out as 0x8000FFFF. That
// takes ten characters and a NUL, within the 16 of the buffer.
std::string Hex(HRESULT hr)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(hr));
    return text;
}

// A message blob's text, up to its end or its first NUL (not every compiler writes one).
std::string Text(ID3D10Blob* blob)
{
    if (!blob)
        return std::string();
    // The blob's size bounds the copy, because a search for a NUL could run past a blob that has
    // none. With no NUL, find gives npos and substr keeps the whole text.
    const std::string text(static_cast<const char*>(blob->GetBufferPointer()), blob->GetBufferSize());
    return text.substr(0, text.find('\0'));
}

// The outcome of one compilation: hr is what the call returned, reported is what it wrote through
// its result pointer. The file checks require the two to agree.
struct Compiled {
    HRESULT hr = S_OK;
    HRESULT reported = S_OK;
    ComRef<ID3D10Blob> code;
    ComRef<ID3D10Blob> errors;
};

Compiled CompileFile(const char* path, const char* entry, const char* profile)
{
    Compiled result;
    // Preset to a failure so that a call that never writes its result can't pass for one that
    // reported S_OK.
    result.reported = E_UNEXPECTED;
    // The null before the code blob is the thread pump: without one the call compiles before it
    // returns, so reported can be read straight away.
    result.hr = D3DX11CompileFromFileA(path, nullptr, nullptr, entry, profile, 0, 0, nullptr, result.code.Out(),
                                       result.errors.Out(), &result.reported);
    return result;
}

void CheckCompilation()
{
    const Compiled lit = CompileFile("framework\\Shaders\\DirectionalLight.hlsl", "VSMain", "vs_4_0");
    Expect(lit.hr == S_OK && lit.reported == S_OK && lit.code && lit.code->GetBufferSize() > 0,
           "compile_from_file_gives_byte_code", Hex(lit.hr) + " " + Text(lit.errors.get()));

    const Compiled missing = CompileFile("framework\\Shaders\\NoSuchFile.hlsl", "VSMain", "vs_4_0");
    Expect(missing.hr == D3D11_ERROR_FILE_NOT_FOUND && missing.reported == missing.hr && !missing.code,
           "missing_source_is_file_not_found", Hex(missing.hr));
    Expect(Text(missing.errors.get()).find("NoSuchFile.hlsl") != std::string::npos, "missing_source_message_names_it",
           Text(missing.errors.get()));

    const Compiled broken = CompileFile("tests\\hlsl\\data\\syntax_error.hlsl", "PSMain", "ps_4_0");
    const std::string message = Text(broken.errors.get());
    Expect(FAILED(broken.hr) && broken.reported == broken.hr && !broken.code, "syntax_error_fails", Hex(broken.hr));
    // The size is tested before the last byte is read, since an empty blob would make the index
    // wrap around. This looks at the raw bytes because Text would hide whether the NUL is there.
    Expect(broken.errors && broken.errors->GetBufferSize() > 0 &&
               static_cast<const char*>(broken.errors->GetBufferPointer())[broken.errors->GetBufferSize() - 1] == '\0',
           "messages_end_with_a_nul", message);
    // Compilers write "file:5:col" or "file(5,col)"; either names the file and the line.
    Expect(message.find("syntax_error.hlsl:5") != std::string::npos ||
               message.find("syntax_error.hlsl(5") != std::string::npos,
           "syntax_error_names_file_and_line", message);

    const Compiled included = CompileFile("cross\\scenes\\data\\include\\main.hlsl", "PSMain", "ps_4_0");
    Expect(included.hr == S_OK && included.code, "includes_resolve_next_to_the_including_file",
           Hex(included.hr) + " " + Text(included.errors.get()));

    // LEVEL is declared nowhere in the source, so it compiles only if the macro arrives, turning
    // the colour into float4(0.5, 0, 0, 1).
    const char source[] = "float4 PSMain() : SV_Target { return float4(LEVEL, 0, 0, 1); }";
    // The pair of nulls ends the list; the call is given no count.
    const D3D10_SHADER_MACRO defines[] = {{"LEVEL", "0.5"}, {nullptr, nullptr}};
    Compiled memory;
    // The length leaves out the literal's closing NUL. No result pointer is passed, so
    // memory.reported keeps its initial S_OK and only hr is checked.
    memory.hr = D3DX11CompileFromMemory(source, sizeof(source) - 1, "memory.hlsl", defines, nullptr, "PSMain", "ps_4_0",
                                        0, 0, nullptr, memory.code.Out(), memory.errors.Out(), nullptr);
    Expect(memory.hr == S_OK && memory.code, "compile_from_memory_with_defines",
           Hex(memory.hr) + " " + Text(memory.errors.get()));
}

// One image and what its texture must look like. A zero width, height or mipLevels means that
// value is not checked.
struct TextureCase {
    const char* name;
    const char* path;
    UINT width;
    UINT height;
    UINT mipLevels;
    DXGI_FORMAT format;
};

void CheckTextures(ID3D11Device* device)
{
    const TextureCase cases[] = {
        {"png_gets_a_full_mip_chain", "Assets\\SpaceCar\\body.png", 0, 0, 0, DXGI_FORMAT_R8G8B8A8_UNORM},
        {"jpeg_gets_a_full_mip_chain", "/usr/share/assimp/models/OBJ/SpiderTex.jpg", 0, 0, 0,
         DXGI_FORMAT_R8G8B8A8_UNORM},
        {"bc1_dds_keeps_its_format", "tests\\d3dx11\\data\\bc1_64x32.dds", 64, 32, 0, DXGI_FORMAT_BC1_UNORM},
        {"bgra_dds_keeps_its_format", "tests\\d3dx11\\data\\bgra_16x8.dds", 16, 8, 0, DXGI_FORMAT_B8G8R8A8_UNORM},
    };
    for (const TextureCase& test : cases) {
        ComRef<ID3D11ShaderResourceView> view;
        HRESULT reported = E_UNEXPECTED;
        const HRESULT hr = D3DX11CreateShaderResourceViewFromFileA(device, test.path, nullptr, nullptr, view.Out(),
                                                                   &reported);
        // Moves on to the next image, because everything below dereferences the view.
        if (FAILED(hr) || !view) {
            Expect(false, test.name, Hex(hr));
            continue;
        }
        ComRef<ID3D11Resource> resource;
        view->GetResource(resource.Out());
        ComRef<ID3D11Texture2D> texture;
        resource->QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(texture.Out()));
        D3D11_TEXTURE2D_DESC desc = {};
        texture->GetDesc(&desc);
        // Counts the levels down to 1 x 1 by halving the longer side, rounding down: 64 x 32 goes
        // 64, 32, 16, 8, 4, 2, 1, which is 7 levels.
        UINT fullChain = 1;
        for (UINT side = desc.Width > desc.Height ? desc.Width : desc.Height; side > 1; side /= 2)
            ++fullChain;
        const bool sizeMatches = (test.width == 0 || desc.Width == test.width) &&
                                 (test.height == 0 || desc.Height == test.height);
        const bool mipsMatch = test.mipLevels ? desc.MipLevels == test.mipLevels : true;
        // The format picks the rule: R8G8B8A8 rows, here the PNG and the JPEG, must have the full
        // chain whatever their mipLevels says, while the DDS rows go by mipLevels.
        const bool chainMatches = test.format == DXGI_FORMAT_R8G8B8A8_UNORM ? desc.MipLevels == fullChain : mipsMatch;
        Expect(reported == S_OK && desc.Format == test.format && sizeMatches && chainMatches &&
                   desc.BindFlags == D3D11_BIND_SHADER_RESOURCE,
               test.name,
               std::to_string(desc.Width) + " x " + std::to_string(desc.Height) + ", " +
                   std::to_string(desc.MipLevels) + " levels, format " + std::to_string(desc.Format));
    }

    ComRef<ID3D11ShaderResourceView> view;
    HRESULT hr = D3DX11CreateShaderResourceViewFromFileA(device, "Assets\\SpaceCar\\no_such.png", nullptr, nullptr,
                                                         view.Out(), nullptr);
    Expect(hr == D3D11_ERROR_FILE_NOT_FOUND && !view, "missing_image_is_file_not_found", Hex(hr));
    // Any failure code is accepted here, unlike for the absent file above, but no view may come
    // back.
    hr = D3DX11CreateShaderResourceViewFromFileA(device, "tests\\d3dx11\\data\\not_an_image.png", nullptr, nullptr,
                                                 view.Out(), nullptr);
    Expect(FAILED(hr) && !view, "damaged_image_fails_without_a_view", Hex(hr));
}

} // namespace

int main()
{
    // Compiling needs no device, so these checks run and print even where none can be created.
    CheckCompilation();
    ComRef<ID3D11Device> device;
    ComRef<ID3D11DeviceContext> context;
    // The only level offered, so hardware below 11_0 fails creation rather than giving a lesser
    // device.
    const D3D_FEATURE_LEVEL wanted = D3D_FEATURE_LEVEL_11_0;
    const HRESULT hr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, &wanted, 1, D3D11_SDK_VERSION,
                                         device.Out(), nullptr, context.Out());
    Expect(SUCCEEDED(hr), "device_created", Hex(hr));
    // Without a device the texture checks are skipped, but the failed device_created check already
    // makes the exit code a failure.
    if (device)
        CheckTextures(device.get());
    return gFailures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}

// texinfo: reads an image file through the file helper and the texture loader's decoders, as
// D3DX11CreateShaderResourceViewFromFile does before it creates the texture, and prints the
// size, format and mip levels, or the refusal.
//   texinfo image-file
// Exit codes: 0 decoded, 1 refused, 2 bad arguments.

#include "image.h"
#include "image_decoder.h"

#include <regular_file.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '-')
    {
        std::fputs("usage: texinfo image-file\n", stderr);
        return 2;
    }
    const files::FileContents file = files::ReadWholeFile(argv[1], d3dx11::kMaxImageFileBytes);
    if (file.failure != files::Failure::None)
    {
        std::fprintf(stderr, "texinfo: %s\n", file.message.c_str());
        return 1;
    }
    d3dx11::Image image;
    std::string error;
    if (!d3dx11::DecodeImage(file.bytes.data(), file.bytes.size(), image, error))
    {
        std::fprintf(stderr, "texinfo: cannot load '%s': %s\n", argv[1], error.c_str());
        return 1;
    }
    std::printf("%s: %u x %u, DXGI format %d, %u mip levels", argv[1], image.levels[0].width, image.levels[0].height,
                static_cast<int>(image.format), image.MipCount());
    // Each slice of an array or cube map has its own chain of that many levels.
    if (image.arraySize > 1)
    {
        std::printf(", %u slices", image.arraySize);
    }
    std::printf("\n");
    return 0;
}

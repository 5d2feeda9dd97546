// stb's PNG and JPEG decoders, compiled in for the Windows build (see png_jpeg_stb.cpp).
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb_image.h>

// The image decoder's reading of PNG, JPEG, BMP and TGA files, compiled in: the cross compiler
// has no build of the library that Linux links.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

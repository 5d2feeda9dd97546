// stb's PNG writing compiled in, for the Windows build: the cross compiler has no
// build of the library that Linux links.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

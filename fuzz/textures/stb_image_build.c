/* stb's decoders built into the fuzzer, instrumented like our own code, so that libFuzzer
   learns the formats' structure and reaches the size checks and the DDS reader's edges. */
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

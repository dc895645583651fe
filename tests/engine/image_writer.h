// The image writer's implementation for the tests that save screenshots, compiled once in a translation unit
// however many of its headers include it (a unity batch can hold several such sources). Test code only.
#pragma once

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

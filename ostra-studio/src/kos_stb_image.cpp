// The image decoder's one implementation, shared by the graphics back ends that load textures from files. File
// names are UTF-8 everywhere (on Windows the decoder widens them itself).
#ifdef _WIN32
#define STBI_WINDOWS_UTF8
#endif
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

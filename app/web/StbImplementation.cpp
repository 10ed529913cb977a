// Debian ships stb's code as a shared library for the desktop; the web build compiles the two
// parts the player uses (font rasterising, PNG writing) from the same headers.
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#include <stb/stb_truetype.h>

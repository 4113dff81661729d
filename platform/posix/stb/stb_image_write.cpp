// stb_image_write's functions, defined once for every program that links it.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

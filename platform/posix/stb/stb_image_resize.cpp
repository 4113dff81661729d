// stb_image_resize's functions, defined once for the backdrop's scaling.
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>

// The native build links Debian's compiled stb; in the browser the same headers give their code
// here, for the parts the game uses.
#define STB_PERLIN_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_perlin.h>
#include <stb_rect_pack.h>
#include <stb_truetype.h>

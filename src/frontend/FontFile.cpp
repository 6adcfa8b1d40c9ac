// Debian's Dear ImGui leaves font rasterising and glyph packing to the
// system's stb library; they are built here from its headers, which spares
// the link line a library of its own.

#include "frontend/FontFile.h"

#include <fstream>
#include <iterator>
#include <vector>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace orv::frontend {

bool isUsableFont(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  // Too small for a table directory: stb would read past the end.
  if (data.size() < 64) return false;
  const int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
  if (offset < 0 || static_cast<size_t>(offset) >= data.size()) return false;
  stbtt_fontinfo info;
  return stbtt_InitFont(&info, data.data(), offset) != 0;
}

}  // namespace orv::frontend

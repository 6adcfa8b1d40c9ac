/*
 * Encodes RGBA pixels as PNG in memory with stb's writer and saves the result. writePng() relies
 * on encodePng() returning an empty buffer for every failure, and leaves the writing itself to
 * writeOutputFile().
 */
#include "engine/render/Png.h"

#include <climits>
#include <system_error>

#include "engine/AtomicFile.h"

// stb's writer, built here from its header: the encoder (filters chosen per
// row, deflate) stays private to this file.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace engine {

std::vector<uint8_t> encodePng(uint32_t width, uint32_t height, std::span<const uint8_t> rgba) {
  // Worked out in 64 bits so that a large width cannot wrap before the checks. 1920 by 1080 gives
  // rows of 7680 bytes and needs 8294400 in all.
  const uint64_t row = uint64_t{width} * 4;
  // The writer counts in ints.
  if (width == 0 || height == 0 || row > INT_MAX || height > INT_MAX || rgba.size() != row * height)
    return {};
  std::vector<uint8_t> out;
  // Captures nothing, so that it converts to the plain function pointer stb takes; the output
  // vector travels as `context`.
  const auto append = [](void* context, void* data, int size) {
    auto& to = *static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    to.insert(to.end(), bytes, bytes + size);
  };
  if (!stbi_write_png_to_func(append, &out, static_cast<int>(width), static_cast<int>(height), 4,
                              rgba.data(), static_cast<int>(row)))
    return {};
  return out;
}

bool writePng(const std::filesystem::path& file, uint32_t width, uint32_t height,
              std::span<const uint8_t> rgba, std::string& error) {
  const std::vector<uint8_t> png = encodePng(width, height, rgba);
  if (png.empty()) {
    error = "bad image size " + std::to_string(width) + "x" + std::to_string(height);
    return false;
  }
  std::error_code ec;
  // A bare file name has no directory to make. An error here is not acted on, so the outcome is
  // whatever writeOutputFile() reports.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  return writeOutputFile(file, std::string(png.begin(), png.end()), error);
}

}  // namespace engine

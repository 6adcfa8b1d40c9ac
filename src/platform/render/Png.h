#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace engine {

// Screenshots as PNG files: 8-bit RGBA, unfiltered rows, stored (not
// compressed) deflate blocks, so no compression library is needed.
uint32_t crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);
uint32_t adler32(std::span<const uint8_t> bytes, uint32_t adler = 1);

// `rgba` holds width * height * 4 bytes, rows from the top. Returns an empty
// buffer when the sizes do not match.
std::vector<uint8_t> encodePng(uint32_t width, uint32_t height, std::span<const uint8_t> rgba);
// Returns false with `error` set when the image is bad or the file cannot be
// written (the old file, if any, is then left as it was).
bool writePng(const std::filesystem::path& file, uint32_t width, uint32_t height,
              std::span<const uint8_t> rgba, std::string& error);

}  // namespace engine

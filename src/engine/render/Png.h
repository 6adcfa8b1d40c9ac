#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace engine {

// Screenshots as compressed PNG files, 8-bit RGBA.

// `rgba` holds width * height * 4 bytes, rows from the top. Returns an empty
// buffer when the sizes do not match.
std::vector<uint8_t> encodePng(uint32_t width, uint32_t height, std::span<const uint8_t> rgba);
// Returns false with `error` set when the image is bad or the file cannot be
// written (the old file, if any, is then left as it was).
bool writePng(const std::filesystem::path& file, uint32_t width, uint32_t height,
              std::span<const uint8_t> rgba, std::string& error);

}  // namespace engine

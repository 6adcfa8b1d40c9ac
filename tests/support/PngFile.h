#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// A decoded PNG as 8-bit RGBA, rows from the top.
struct PngImage {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// Decodes a whole PNG from memory; false with `error` set when it is not one.
bool decodePng(const std::vector<uint8_t>& bytes, PngImage& image, std::string& error);
bool readPngFile(const std::filesystem::path& file, PngImage& image, std::string& error);

}  // namespace testing_support

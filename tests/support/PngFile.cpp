/*
 * Turns PNG data into RGBA pixels with stb_image. readPngFile loads the whole file, hands it to
 * decodePng and puts the path before any decoding error. On failure both return false and leave
 * the image as it was.
 */
#include "support/PngFile.h"

#include <climits>
#include <fstream>
#include <iterator>

// An independent decoder to read the screenshots back, so a test checks
// the files as an image viewer would and not against the writer itself.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace testing_support {

bool decodePng(const std::vector<uint8_t>& bytes, PngImage& image, std::string& error) {
  // The decoder takes the length as an int, so a larger size must be refused before the cast.
  if (bytes.empty() || bytes.size() > INT_MAX) {
    error = "not a PNG (" + std::to_string(bytes.size()) + " bytes)";
    return false;
  }
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!pixels) {
    error = std::string("not a PNG: ") + stbi_failure_reason();
    return false;
  }
  image.width = static_cast<uint32_t>(w);
  image.height = static_cast<uint32_t>(h);
  // The 4 passed to the decoder forces four channels whatever the file holds, so 2 by 3 pixels
  // take 24 bytes. Widening to size_t comes before the multiplication.
  image.rgba.assign(pixels, pixels + size_t{image.width} * image.height * 4);
  stbi_image_free(pixels);
  return true;
}

bool readPngFile(const std::filesystem::path& file, PngImage& image, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot open " + file.string();
    return false;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  if (!decodePng(bytes, image, error)) {
    error = file.string() + ": " + error;
    return false;
  }
  return true;
}

}  // namespace testing_support

// Screenshots are compressed PNG files: what is written must decode, with
// any PNG reader, to exactly the pixels given, and a picture of the kind the
// window shows must come out far smaller than its raw pixels.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/render/Png.h"
#include "support/PngFile.h"
#include "support/TestEngine.h"

namespace {

using testing_support::PngImage;

TEST(FrontendPng, ImagesDecodeToThePixelsGiven) {
  struct Case {
    uint32_t width, height;
  } cases[] = {{1, 1}, {2, 3}, {3, 2}, {300, 200}, {1, 700}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    // Every byte differs from its neighbours, alpha included, so a slip in
    // row order, channel order or filtering shows.
    std::vector<uint8_t> rgba(size_t{c.width} * c.height * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7 + i / 13 + 3);
    const std::vector<uint8_t> png = engine::encodePng(c.width, c.height, rgba);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8),
              (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    PngImage back;
    std::string error;
    ASSERT_TRUE(testing_support::decodePng(png, back, error)) << error;
    EXPECT_EQ(back.width, c.width);
    EXPECT_EQ(back.height, c.height);
    EXPECT_EQ(back.rgba, rgba);
  }
}

TEST(FrontendPng, AWindowSizedPictureIsCompressed) {
  // 1280x720 of what a frame holds: a sky gradient, flat panels and a band
  // of fine detail.
  const uint32_t w = 1280, h = 720;
  std::vector<uint8_t> rgba(size_t{w} * h * 4);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(size_t{y} * w + x) * 4];
      if (y < 300) {
        p[0] = static_cast<uint8_t>(90 + y / 4), p[1] = static_cast<uint8_t>(140 + y / 5),
        p[2] = 230;
      } else if (y < 340) {
        p[0] = p[1] = p[2] = static_cast<uint8_t>((x * 37 + y * 11) % 251);
      } else {
        const bool panel = (x / 160 + y / 120) % 2 == 0;
        p[0] = panel ? 70 : 120, p[1] = panel ? 110 : 100, p[2] = 60;
      }
      p[3] = 255;
    }
  const std::vector<uint8_t> png = engine::encodePng(w, h, rgba);
  EXPECT_LT(png.size(), rgba.size() / 8) << png.size() << " bytes";
  PngImage back;
  std::string error;
  ASSERT_TRUE(testing_support::decodePng(png, back, error)) << error;
  EXPECT_EQ(back.rgba, rgba);
}

TEST(FrontendPng, BadSizesAndUnwritablePlacesAreRefused) {
  std::vector<uint8_t> four(4);
  EXPECT_TRUE(engine::encodePng(0, 1, {}).empty());
  EXPECT_TRUE(engine::encodePng(1, 0, {}).empty());
  EXPECT_TRUE(engine::encodePng(2, 1, four).empty());  // too few bytes
  EXPECT_TRUE(engine::encodePng(0x40000000u, 1, four).empty());
  std::string error;
  EXPECT_FALSE(engine::writePng("/proc/orv-no-such/shot.png", 1, 1, four, error));
  EXPECT_NE(error.find("shot.png"), std::string::npos);

  testing_support::TempDir dir;
  const auto file = dir.path() / "shots" / "a.png";
  ASSERT_TRUE(engine::writePng(file, 1, 1, four, error)) << error;
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(back, engine::encodePng(1, 1, four));
  // Nothing else is left beside it, and a bad image leaves the old file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_FALSE(engine::writePng(file, 2, 2, four, error));
  std::ifstream again(file, std::ios::binary);
  EXPECT_EQ(std::vector<uint8_t>((std::istreambuf_iterator<char>(again)),
                                 std::istreambuf_iterator<char>()),
            back);
}

}  // namespace

// Screenshots are PNG files written without a compression library: the
// checksums must be the standard ones and the stored blocks well formed, or
// image viewers and the window test refuse the file.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/render/Png.h"
#include "support/TestEngine.h"

namespace {

// A view of the literal without its terminating zero, so "" gives an empty span.
std::span<const uint8_t> bytes(const char* s) {
  return {reinterpret_cast<const uint8_t*>(s), std::strlen(s)};
}

// Most significant byte first, as PNG stores its numbers: 00 00 01 2C is 300. The bytes are
// widened before the shift because a byte of 0x80 or more shifted by 24 would not fit a signed
// int. Nothing checks the bounds, so four bytes must exist from `at` on.
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

TEST(FrontendPng, ChecksumsAreTheStandardOnes) {
  struct Case {
    const char* text;
    uint32_t crc, adler;
  } cases[] = {
      {"", 0x00000000u, 0x00000001u},
      {"123456789", 0xCBF43926u, 0x091E01DEu},
      {"Wikipedia", 0xADAAC02Eu, 0x11E60398u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(engine::crc32(bytes(c.text)), c.crc);
    EXPECT_EQ(engine::adler32(bytes(c.text)), c.adler);
  }
  // Running sums over pieces equal one sum over the whole.
  EXPECT_EQ(engine::crc32(bytes("6789"), engine::crc32(bytes("12345"))), 0xCBF43926u);
  // The second argument is the sum so far, which lets a caller feed data in pieces.
  EXPECT_EQ(engine::adler32(bytes("6789"), engine::adler32(bytes("12345"))), 0x091E01DEu);
  // Long runs of 0xFF overflow a naive Adler sum.
  std::vector<uint8_t> ff(100000, 0xFF);
  // The plain reference: both sums are reduced after every byte, so they can't overflow.
  // Unreduced, b would reach about 1.3e12 for these 100000 bytes, far beyond 32 bits.
  uint32_t a = 1, b = 0;
  for (uint8_t x : ff) {
    a = (a + x) % 65521;
    b = (b + a) % 65521;
  }
  EXPECT_EQ(engine::adler32(ff), (b << 16) | a);
}

struct Chunk {
  std::string type;
  std::vector<uint8_t> data;
};

// Splits a PNG into chunks, checking every CRC.
std::vector<Chunk> chunks(const std::vector<uint8_t>& png) {
  static const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(png.size() > 8 && std::equal(kSignature, kSignature + 8, png.begin()));
  std::vector<Chunk> out;
  size_t at = 8;
  // Length, type and CRC take 12 bytes, the size of a chunk without data such as IEND.
  while (at + 12 <= png.size()) {
    const uint32_t length = be32(png, at);
    Chunk c;
    c.type.assign(png.begin() + static_cast<long>(at) + 4, png.begin() + static_cast<long>(at) + 8);
    c.data.assign(png.begin() + static_cast<long>(at) + 8,
                  png.begin() + static_cast<long>(at + 8 + length));
    // The CRC covers the type and the data but not the length field, hence the start at 4 and the
    // 4 extra bytes.
    EXPECT_EQ(be32(png, at + 8 + length), engine::crc32(std::span(png).subspan(at + 4, length + 4)))
        << c.type;
    out.push_back(std::move(c));
    at += 12 + length;
  }
  // Fails if bytes are left over after the last whole chunk.
  EXPECT_EQ(at, png.size());
  return out;
}

// Undoes the zlib stream of stored blocks, checking headers and Adler sum.
std::vector<uint8_t> unstore(const std::vector<uint8_t>& z, int* blocks) {
  EXPECT_EQ((z[0] * 256 + z[1]) % 31, 0);  // a valid zlib header
  std::vector<uint8_t> out;
  size_t at = 2;
  bool last = false;
  *blocks = 0;
  while (!last) {
    // Bit 0 marks the final block. The type bits above it are 0 for a stored block, and so is the
    // padding up to the next byte.
    last = z[at] & 1;
    EXPECT_EQ(z[at] >> 1, 0) << "only stored blocks";
    // Unlike PNG's own numbers, these are stored low byte first. The second is the complement of
    // the first, which guards the length.
    const unsigned len = z[at + 1] | z[at + 2] << 8, nlen = z[at + 3] | z[at + 4] << 8;
    EXPECT_EQ(len ^ 0xFFFFu, nlen);
    out.insert(out.end(), z.begin() + static_cast<long>(at) + 5,
               z.begin() + static_cast<long>(at + 5 + len));
    at += 5 + len;
    ++*blocks;
  }
  // The Adler sum is taken over the unpacked bytes and is stored high byte first.
  EXPECT_EQ(be32(z, at), engine::adler32(out));
  EXPECT_EQ(at + 4, z.size());
  return out;
}

TEST(FrontendPng, AnImageEncodesAsHeaderRowsAndEnd) {
  struct Case {
    uint32_t width, height;
    // A stored block holds at most 65535 bytes, so 240200 bytes need 4, while the 27 bytes of a
    // 2x3 image fit in one.
    int blocks;
  } cases[] = {{2, 3, 1}, {1, 1, 1}, {300, 200, 4}};  // 300x200 is 240 200 bytes of rows
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    std::vector<uint8_t> rgba(size_t{c.width} * c.height * 4);
    // Neighbouring bytes differ and the pattern repeats only every 256 bytes, so swapped channels
    // or shifted rows show up in the comparison.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7 + 3);
    const auto png = engine::encodePng(c.width, c.height, rgba);
    const auto list = chunks(png);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].type, "IHDR");
    EXPECT_EQ(list[1].type, "IDAT");
    EXPECT_EQ(list[2].type, "IEND");
    EXPECT_EQ(be32(list[0].data, 0), c.width);
    EXPECT_EQ(be32(list[0].data, 4), c.height);
    // Eight bits a channel, colour type 6 for RGBA, then the default compression and filter
    // methods and no interlacing.
    EXPECT_EQ(std::vector<uint8_t>(list[0].data.begin() + 8, list[0].data.end()),
              (std::vector<uint8_t>{8, 6, 0, 0, 0}));
    int blocks = 0;
    const auto raw = unstore(list[1].data, &blocks);
    EXPECT_EQ(blocks, c.blocks);
    // Each row: filter 0, then the row as given, top row first.
    ASSERT_EQ(raw.size(), (size_t{c.width} * 4 + 1) * c.height);
    for (uint32_t y = 0; y < c.height; ++y) {
      // A row takes one byte more than its pixels, for the filter: at width 2, rows start at 0, 9
      // and 18.
      const size_t row = y * (size_t{c.width} * 4 + 1);
      EXPECT_EQ(raw[row], 0);
      EXPECT_TRUE(std::equal(raw.begin() + static_cast<long>(row) + 1,
                             raw.begin() + static_cast<long>(row + 1 + c.width * 4),
                             rgba.begin() + static_cast<long>(y * c.width * 4)));
    }
  }
}

TEST(FrontendPng, BadSizesAndUnwritablePlacesAreRefused) {
  std::vector<uint8_t> four(4);
  EXPECT_TRUE(engine::encodePng(0, 1, {}).empty());
  EXPECT_TRUE(engine::encodePng(2, 1, four).empty());  // too few bytes
  std::string error;
  // Folders can't be created under /proc, even by root, so this path can't be written.
  EXPECT_FALSE(engine::writePng("/proc/orv-no-such/shot.png", 1, 1, four, error));
  EXPECT_NE(error.find("shot.png"), std::string::npos);

  testing_support::TempDir dir;
  // The "shots" folder doesn't exist yet, so writePng has to create it.
  const auto file = dir.path() / "shots" / "a.png";
  ASSERT_TRUE(engine::writePng(file, 1, 1, four, error)) << error;
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(back, engine::encodePng(1, 1, four));
  // No temporary file may stay beside the finished one.
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
}

}  // namespace

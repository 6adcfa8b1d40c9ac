/*
 * Packs RGBA pixels into a PNG in memory and can write the result to disk. encodePng() puts a
 * filter byte before each row, wraps the rows in a zlib stream of stored blocks, and frames the
 * parts as chunks. Two checksums are involved: Adler-32 over the raw rows inside the zlib stream,
 * and CRC-32 over each chunk. writePng() takes an empty buffer from the encoder as its sign of bad
 * input.
 */
#include "platform/render/Png.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace engine {

namespace {

const std::array<uint32_t, 256>& crcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      // Reflected CRC-32, lowest bit first. For n = 128, seven shifts bring the bit down to 1 and
      // the eighth step yields 0xEDB88320.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  // Highest byte first, as PNG requires: 0x01020304 becomes 01 02 03 04. The shift must be signed,
  // or the loop would not end.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void chunk(std::vector<uint8_t>& out, const char type[4], std::span<const uint8_t> data) {
  put32(out, static_cast<uint32_t>(data.size()));
  // Taken after the length, because the CRC covers the type and data but not the length field.
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, crc32(std::span(out).subspan(start)));
}

}  // namespace

uint32_t crc32(std::span<const uint8_t> bytes, uint32_t crc) {
  const auto& table = crcTable();
  // Undoes the inversion at the end of an earlier call, so passing that result as crc continues
  // the same checksum over further bytes.
  uint32_t c = crc ^ 0xFFFFFFFFu;
  for (uint8_t b : bytes) c = table[(c ^ b) & 0xFFu] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

uint32_t adler32(std::span<const uint8_t> bytes, uint32_t adler) {
  constexpr uint32_t kMod = 65521;
  // The low half is the running sum, the high half the sum of those sums. From the default 1, the
  // single byte 97 gives 98 in both, so 0x00620062.
  uint32_t a = adler & 0xFFFFu, b = adler >> 16;
  // 5552 bytes is the most that cannot overflow before the modulo.
  while (!bytes.empty()) {
    const size_t n = std::min<size_t>(bytes.size(), 5552);
    for (size_t i = 0; i < n; ++i) {
      a += bytes[i];
      b += a;
    }
    a %= kMod;
    b %= kMod;
    bytes = bytes.subspan(n);
  }
  return (b << 16) | a;
}

std::vector<uint8_t> encodePng(uint32_t width, uint32_t height, std::span<const uint8_t> rgba) {
  // 64 bits are needed: four times the largest accepted width does not fit in 32.
  const uint64_t row = uint64_t{width} * 4;
  if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu ||
      rgba.size() != row * height)
    return {};

  // The raw image: each row led by filter type 0 (none).
  std::vector<uint8_t> raw;
  raw.reserve((row + 1) * height);
  for (uint32_t y = 0; y < height; ++y) {
    raw.push_back(0);
    auto line = rgba.subspan(y * row, row);
    raw.insert(raw.end(), line.begin(), line.end());
  }

  // zlib stream of stored blocks.
  std::vector<uint8_t> z{0x78, 0x01};
  // A stored block holds its length in 16 bits, so 70000 raw bytes split into 65535 and 4465.
  constexpr size_t kBlock = 65535;
  size_t pos = 0;
  do {
    const size_t n = std::min(kBlock, raw.size() - pos);
    const bool last = pos + n == raw.size();
    z.push_back(last ? 1 : 0);
    // The length goes low byte first, followed by its complement: 18 bytes give 12 00 ED FF.
    z.push_back(static_cast<uint8_t>(n & 0xFF));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n & 0xFF));
    z.push_back(static_cast<uint8_t>((~n >> 8) & 0xFF));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
             raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += n;
  } while (pos < raw.size());
  put32(z, adler32(raw));

  std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put32(header, width);
  put32(header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, no filter, no interlace
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", {});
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
  // The result is not checked, since a directory that could not be made shows up as a failed write
  // below.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // Written aside and renamed, so a failed write leaves no torn file.
  const std::filesystem::path tmp = file.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!out) {
      error = "cannot write " + file.string();
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    // The message is built before the cleanup, because remove() overwrites ec.
    error = "cannot write " + file.string() + ": " + ec.message();
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace engine

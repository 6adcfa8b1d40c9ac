#pragma once

#include <filesystem>

namespace orv::frontend {

// A font file that Dear ImGui can rasterise: readable and a TrueType font
// with a face stb can open. ImGui stops the program on a bad font file, so
// every candidate is checked first.
bool isUsableFont(const std::filesystem::path& file);

}  // namespace orv::frontend

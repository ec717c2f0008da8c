// Loading a picture file into a drawable surface with cyan made transparent.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "assets/charclass.hpp"
#include "platform/sdl_layer.hpp"

namespace vantu {

// Reads, decodes and cooks the named file. Fails with Io, Pnm or Overflow; no surface exists
// until every check has passed.
Surface newsurface_fromppm(const std::string& name, const CharClass& separators);

// Packs samples three at a time into opaque 0xAARRGGBB words. Fails with Pnm on a remainder.
std::vector<std::uint32_t> cook(std::span<const std::int32_t> samples);

// The file's whole contents, in the stages "openIn", "inputAll" and "closeIn". Fails with Io.
std::string read_whole_file(const std::string& name);

}  // namespace vantu

// The program's name, as its messages, its run record, its pages and its
// help name it.
#pragma once

#include <string>
#include <string_view>

namespace dune {

inline constexpr std::string_view kProgramName = "dune-erosion";

// The start of every message line: "dune-erosion: ".
inline std::string message_start() { return std::string(kProgramName) + ": "; }

}  // namespace dune

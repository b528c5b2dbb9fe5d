#pragma once

#include <optional>
#include <string>

namespace tobrin {

// `tobrin --help` and `tobrin --version`, typed in a terminal, are answered there, as every
// program in /usr/bin answers them, instead of starting anything or opening a box. Only either
// word alone counts: any other command line, one that holds these words among others included,
// is a product's call and runs as always.
std::optional<std::string> TerminalAnswer(int argc, const char* const* argv);

}  // namespace tobrin

// The X11 binding's command splitter over arbitrary command lines.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/x11/command_start.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> words = tobrin::x11::SplitCommandLine(line);
  std::size_t characters = 0;
  for (const std::string& word : words) {
    if (word.find('"') != std::string::npos) std::abort();
    characters += word.size();
  }
  if (characters > line.size()) std::abort();
  // Without quotes, the words are exactly the pieces between blanks and tabs that are not empty.
  if (line.find('"') == std::string::npos) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char ch : line + " ") {
      if (ch == ' ' || ch == '\t') {
        if (!piece.empty()) pieces.push_back(piece);
        piece.clear();
      } else {
        piece += ch;
      }
    }
    if (pieces != words) std::abort();
  }
  return 0;
}

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What the end-to-end suites and probes of both programs share: the texts the boxes must show,
// and small helpers.
namespace tobrin::e2e {

// The bound of a wait for what must happen (a box, a notice, an exit): far beyond what any busy
// machine takes, as a wait ends as soon as its event comes. How fast things happen is measured
// by the benchmarks, not here.
inline constexpr int kTimeoutMs = 60000;

inline constexpr char kMissingCaption[] = "Unable to Install Free Bonus";
inline constexpr char kMissingText[] = "Your Free Bonus could not be installed!";
inline constexpr char kNotFoundText[] =
    "Unable to locate Free Bonus installation program.\n"
    "Assure that the proper disc in in the drive and try again.";
inline constexpr char kBadFormatText[] = "Error loading file.\nRestart Windows and try again.";

// The same bytes on every run: a fixed linear congruential sequence.
inline std::string PseudoRandomBytes(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 0x12345678;
  for (char& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

// A text with its line breaks written as \n, for one-line reports.
inline std::string EscapedLineBreaks(const std::string& text) {
  std::string escaped;
  for (char ch : text) escaped += ch == '\n' ? std::string("\\n") : std::string(1, ch);
  return escaped;
}

}  // namespace tobrin::e2e

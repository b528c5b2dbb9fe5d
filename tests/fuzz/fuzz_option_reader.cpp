// The option scanner and reader over arbitrary command lines.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/free_bonus_app.h"
#include "notice/completion_notice.h"
#include "recording_platform.h"

namespace {

using tobrin::LPCSTR;

// Whether position `at` of the line starts a word: the line's start, or behind a blank that
// lies outside double quotes.
bool StartsWord(LPCSTR line, std::size_t at) {
  bool inQuotes = false;
  for (std::size_t i = 0; i < at; ++i) {
    if (line[i] == '"') inQuotes = !inQuotes;
  }
  return at == 0 || (line[at - 1] == ' ' && !inQuotes);
}

char Up(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exact-size copy, so that reading past the terminator is caught.
  std::vector<char> line(data, data + size);
  line.push_back('\0');
  const std::size_t length = std::strlen(line.data());

  tobrin::test::RecordingPlatform platform;
  tobrin::SetPlatform(&platform);
  {
    tobrin::CFreeBonusApp app;
    app.m_lpCmdLine = line.data();
    for (LPCSTR option : {"/M", "/D"}) {
      tobrin::CString value;
      const LPCSTR found = app.FindOption(option, &value);
      if (found == nullptr) {
        if (!value.IsEmpty()) std::abort();
        continue;
      }
      const std::size_t at = static_cast<std::size_t>(found - line.data());
      if (at + 2 > length) std::abort();
      if (Up(found[0]) != '/' || Up(found[1]) != option[1]) std::abort();
      if (!StartsWord(line.data(), at)) std::abort();
      if (static_cast<std::size_t>(value.GetLength()) > length - at) std::abort();
      if (std::strchr(value, '"') != nullptr) std::abort();
    }
    tobrin::g_nNoticeMessage = 0;
    tobrin::g_lNoticeData = 0;
    const tobrin::BOOL read = app.ReadCommandLineOptions();
    if (!read && tobrin::g_nNoticeMessage != 0 && tobrin::g_lNoticeData != 0) std::abort();
  }
  tobrin::SetPlatform(nullptr);
  return 0;
}

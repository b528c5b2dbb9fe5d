// The profile reader over arbitrary files, against a slow reference reader written from its
// rules line by line.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/shared/profile_reader.h"

namespace {

bool Blank(char ch) { return std::strchr(" \t\n\v\f\r\x1a", ch) != nullptr && ch != '\0'; }

std::string Trimmed(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && Blank(text[begin])) ++begin;
  while (end > begin && Blank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string Upper(std::string text) {
  for (char& ch : text) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
  }
  return text;
}

std::optional<std::string> Reference(std::string text) {
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      lines.push_back(line);
      line.clear();
      while (i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r')) ++i;
    } else {
      line += text[i];
    }
  }
  lines.push_back(line);
  bool inBonus = false;
  for (const std::string& raw : lines) {
    const std::string l = Trimmed(raw);
    if (l.empty()) continue;
    if (l[0] == '[' && l.rfind(']') != std::string::npos && l.rfind(']') > 0) {
      if (inBonus) return std::nullopt;
      inBonus = Upper(Trimmed(l.substr(1, l.rfind(']') - 1))) == "BONUS";
      continue;
    }
    if (!inBonus) continue;
    const std::size_t equals = l.find('=');
    const std::string name = Trimmed(l.substr(0, equals));
    if (Upper(name) != "COMMAND") continue;
    if (equals == std::string::npos) return std::nullopt;
    return Trimmed(l.substr(equals + 1));
  }
  return std::nullopt;
}

// A file written in UTF-16 (with its byte-order mark) as 8-bit text, as the Windows profile
// reader hands it to an 8-bit caller: characters above 0xFF become '?', a surrogate pair one.
std::string Narrowed(const std::string& text) {
  if (text.size() < 2) return text;
  const auto first = static_cast<unsigned char>(text[0]);
  const auto second = static_cast<unsigned char>(text[1]);
  const bool littleEndian = first == 0xFF && second == 0xFE;
  if (!littleEndian && !(first == 0xFE && second == 0xFF)) return text;
  std::string narrow;
  for (std::size_t i = 2; i + 1 < text.size(); i += 2) {
    const unsigned low = static_cast<unsigned char>(text[littleEndian ? i : i + 1]);
    const unsigned high = static_cast<unsigned char>(text[littleEndian ? i + 1 : i]);
    const unsigned unit = (high << 8) | low;
    if (unit >= 0xDC00 && unit <= 0xDFFF) continue;
    narrow += unit <= 0xFF ? static_cast<char>(unit) : '?';
  }
  return narrow;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The reader answers as the reference does, in whatever pieces the bytes come (the first byte
  // picks the piece size), UTF-16 files read as narrowed text.
  const auto reference = Reference(Narrowed(text));
  tobrin::ProfileLookup lookup("Bonus", "Command");
  const std::size_t piece = size > 0 ? 1 + data[0] % 7 : 1;
  for (std::size_t at = 0; at < size && lookup.Feed(text.data() + at, std::min(piece, size - at));
       at += piece) {
  }
  lookup.Finish();
  const std::optional<std::string>& value = lookup.Value();
  if (value.has_value() != reference.has_value()) std::abort();
  if (!value) return 0;
  if (*value != *reference) std::abort();
  char buffer[260];
  const tobrin::DWORD length = tobrin::CopyProfileString(*value, buffer, sizeof buffer);
  if (length > 259 || std::strlen(buffer) != length || length > value->size()) std::abort();
  return 0;
}

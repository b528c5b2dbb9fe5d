/*
 * Looks a key up in an INI file held whole in memory and copies out its value. For a UTF-16 file
 * NarrowUtf16ProfileText must run first, since FindProfileValue only recognises the UTF-8 mark.
 * FindProfileValue walks the text line by line, tracking whether it stands before any section, in
 * another one or in the wanted one, and returns a view into fileText. That view stays valid only
 * while the text lives unchanged, and CopyProfileString turns it into the caller's buffer.
 */
#include "platform/profile/profile_reader.h"

#include <cstring>

#include "platform/ascii_case.h"

namespace tobrin {

namespace {

// Control-Z counts as a blank: old DOS editors end files with it.
bool IsProfileSpace(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r' ||
         ch == '\x1a';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsProfileSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsProfileSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Splits off the next line; a run of line-end characters ends it, as the Windows reader does.
std::string_view NextLine(std::string_view& rest) {
  std::size_t end = 0;
  while (end < rest.size() && rest[end] != '\n' && rest[end] != '\r') ++end;
  std::string_view line = rest.substr(0, end);
  while (end < rest.size() && (rest[end] == '\n' || rest[end] == '\r')) ++end;
  rest.remove_prefix(end);
  return line;
}

// Returns the section name of a header line, or nothing when the line is no header.
std::optional<std::string_view> SectionHeaderName(std::string_view line) {
  if (line.empty() || line.front() != '[') return std::nullopt;
  // The last ']' closes the name: "[a]b]" names "a]b", and text after it is ignored.
  const std::size_t close = line.rfind(']');
  if (close == 0 || close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

}  // namespace

std::optional<std::string_view> FindProfileValue(std::string_view fileText,
                                                 std::string_view section, std::string_view key) {
  constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
  if (fileText.substr(0, kUtf8Bom.size()) == kUtf8Bom) fileText.remove_prefix(kUtf8Bom.size());
  section = Trim(section);
  key = Trim(key);

  enum class Place { BeforeSection, OtherSection, WantedSection };
  Place place = Place::BeforeSection;
  std::string_view rest = fileText;
  while (!rest.empty()) {
    const std::string_view line = Trim(NextLine(rest));
    if (line.empty()) continue;
    if (const auto name = SectionHeaderName(line)) {
      // Only the first section of the name is searched.
      if (place == Place::WantedSection) return std::nullopt;
      place = EqualIgnoringAsciiCase(*name, section) ? Place::WantedSection : Place::OtherSection;
      continue;
    }
    if (place != Place::WantedSection) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      // A bare key line ends the search with no value, even when a later line gives the key one.
      if (EqualIgnoringAsciiCase(line, key)) return std::nullopt;  // the key, without a value
      continue;
    }
    if (EqualIgnoringAsciiCase(Trim(line.substr(0, equals)), key)) {
      // Only blanks are cut; quotes stay for CopyProfileString to drop.
      return Trim(line.substr(equals + 1));
    }
  }
  return std::nullopt;
}

void NarrowUtf16ProfileText(std::string& fileText) {
  if (fileText.size() < 2) return;
  const auto first = static_cast<unsigned char>(fileText[0]);
  const auto second = static_cast<unsigned char>(fileText[1]);
  const bool littleEndian = first == 0xFF && second == 0xFE;
  const bool bigEndian = first == 0xFE && second == 0xFF;
  if (!littleEndian && !bigEndian) return;
  std::string narrow;
  narrow.reserve(fileText.size() / 2);
  // Starts behind the mark; an odd last byte is dropped.
  for (std::size_t i = 2; i + 1 < fileText.size(); i += 2) {
    const auto low = static_cast<unsigned char>(fileText[littleEndian ? i : i + 1]);
    const auto high = static_cast<unsigned char>(fileText[littleEndian ? i + 1 : i]);
    const unsigned unit = (high << 8) | low;
    // A surrogate pair is one character: its second half adds nothing.
    if (unit >= 0xDC00 && unit <= 0xDFFF) continue;
    narrow += unit <= 0xFF ? static_cast<char>(unit) : '?';
  }
  fileText.swap(narrow);
}

DWORD CopyProfileString(std::string_view value, LPSTR lpReturnedString, DWORD nSize) {
  if (lpReturnedString == nullptr || nSize == 0) return 0;
  const std::size_t nul = value.find('\0');
  if (nul != std::string_view::npos) value = value.substr(0, nul);
  // A lone quote, or quotes that do not match, stay in the value.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  std::size_t nLength = value.size();
  // Example: "hello" into nSize 4 copies "hel" and returns 3.
  if (nLength > nSize - 1) nLength = nSize - 1;
  std::memcpy(lpReturnedString, value.data(), nLength);
  lpReturnedString[nLength] = '\0';
  return static_cast<DWORD>(nLength);
}

}  // namespace tobrin

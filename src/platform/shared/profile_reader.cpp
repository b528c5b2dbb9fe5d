/*
 * Runs the same lookup over a file fed in pieces, holding one line at a time. Feed settles the
 * encoding from the first bytes, TakeDecoded turns bytes or UTF-16 units into single characters,
 * TakeByte gathers them into m_line, and EndLine hands each finished line to LookAtLine, which
 * keeps the section state across lines. Once a verdict other than GoOn comes, m_done is set and
 * Feed returns false. Finish must be called when the file ends, since held start bytes and a last
 * line without a line end are only looked at there.
 */
#include "platform/shared/profile_reader.h"

#include <cstring>

#include "platform/shared/ascii_case.h"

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

// Returns the section name of a header line, or nothing when the line is no header.
std::optional<std::string_view> SectionHeaderName(std::string_view line) {
  if (line.empty() || line.front() != '[') return std::nullopt;
  const std::size_t close = line.rfind(']');
  if (close == 0 || close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

// Kept in m_place as an int; 0 is BeforeSection, the field's starting value.
enum class Place { BeforeSection, OtherSection, WantedSection };
enum class Verdict { GoOn, NoValue, Found };

// Looks at one line of the file, trimmed, by the rules above.
Verdict LookAtLine(std::string_view line, std::string_view section, std::string_view key,
                   Place& place, std::string_view& value) {
  if (line.empty()) return Verdict::GoOn;
  if (const auto name = SectionHeaderName(line)) {
    // Only the first section of the name is searched.
    if (place == Place::WantedSection) return Verdict::NoValue;
    place = EqualIgnoringAsciiCase(*name, section) ? Place::WantedSection : Place::OtherSection;
    return Verdict::GoOn;
  }
  // Lines before any section or in another one are passed over, so a key before any section holds
  // no value.
  if (place != Place::WantedSection) return Verdict::GoOn;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    // The key, without a value.
    return EqualIgnoringAsciiCase(line, key) ? Verdict::NoValue : Verdict::GoOn;
  }
  if (!EqualIgnoringAsciiCase(Trim(line.substr(0, equals)), key)) return Verdict::GoOn;
  value = Trim(line.substr(equals + 1));
  return Verdict::Found;
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace

ProfileLookup::ProfileLookup(std::string_view section, std::string_view key)
    : m_section(Trim(section)), m_key(Trim(key)) {
  // One byte more than kLineBytes leaves room for the last non-blank character of an overflowed
  // line, so m_line never needs more room.
  m_line.reserve(kLineBytes + 1);
}

bool ProfileLookup::Feed(const char* data, std::size_t size) {
  if (m_done) return false;
  if (m_encoding == Encoding::Unknown) {
    // The byte-order mark, if any, decides how the rest is read.
    while (size > 0 && m_start.size() < kUtf8Bom.size()) {
      m_start += *data++;
      --size;
      if (m_start == "\xFF\xFE") m_encoding = Encoding::Utf16LittleEndian;
      if (m_start == "\xFE\xFF") m_encoding = Encoding::Utf16BigEndian;
      if (m_encoding != Encoding::Unknown) break;
    }
    if (m_encoding == Encoding::Unknown) {
      if (m_start.size() < kUtf8Bom.size()) return true;  // more is needed to tell
      m_encoding = Encoding::Bytes;
      // Held bytes that are not the UTF-8 mark are text: a file starting "[a]" gives those three
      // bytes to the line.
      if (m_start != kUtf8Bom && !TakeDecoded(m_start.data(), m_start.size())) return false;
    }
  }
  return TakeDecoded(data, size);
}

bool ProfileLookup::TakeDecoded(const char* data, std::size_t size) {
  for (std::size_t i = 0; i < size && !m_done; ++i) {
    if (m_encoding == Encoding::Bytes) {
      TakeByte(data[i]);
      continue;
    }
    const auto byte = static_cast<unsigned char>(data[i]);
    // m_halfUnit survives between Feed calls, so a unit split across two pieces is still joined.
    if (m_halfUnit < 0) {
      m_halfUnit = byte;
      continue;
    }
    const unsigned unit = m_encoding == Encoding::Utf16LittleEndian
                              ? (byte << 8) | static_cast<unsigned>(m_halfUnit)
                              : (static_cast<unsigned>(m_halfUnit) << 8) | byte;
    m_halfUnit = -1;
    // A surrogate pair is one character: its second half adds nothing.
    if (unit >= 0xDC00 && unit <= 0xDFFF) continue;
    TakeByte(unit <= 0xFF ? static_cast<char>(unit) : '?');
  }
  return !m_done;
}

bool ProfileLookup::TakeByte(char ch) {
  // CRLF ends one line and then an empty one, which LookAtLine passes over.
  if (ch == '\n' || ch == '\r') return EndLine();
  if (m_line.size() < kLineBytes) {
    m_line += ch;
  } else {
    m_lineOverflowed = true;
  }
  if (!IsProfileSpace(ch)) m_lastNonBlank = ch;
  return true;
}

bool ProfileLookup::EndLine() {
  // Example: an overflowed line k="...x" keeps its first kLineBytes bytes plus the closing quote,
  // so the quotes still match for CopyProfileString.
  if (m_lineOverflowed && m_lastNonBlank != '\0') m_line += m_lastNonBlank;
  std::string_view value;
  auto place = static_cast<Place>(m_place);
  const Verdict verdict = LookAtLine(Trim(m_line), m_section, m_key, place, value);
  m_place = static_cast<int>(place);
  if (verdict == Verdict::Found) m_value = std::string(value);
  // NoValue ends the search too, leaving Value empty.
  m_done = verdict != Verdict::GoOn;
  m_line.clear();
  m_lastNonBlank = '\0';
  m_lineOverflowed = false;
  return !m_done;
}

void ProfileLookup::Finish() {
  // A file shorter than three bytes is read here, as plain bytes.
  if (m_encoding == Encoding::Unknown && !m_done) {
    m_encoding = Encoding::Bytes;
    if (m_start != kUtf8Bom) TakeDecoded(m_start.data(), m_start.size());
  }
  if (!m_done) EndLine();
}

DWORD CopyProfileString(std::string_view value, LPSTR lpReturnedString, DWORD nSize) {
  if (lpReturnedString == nullptr || nSize == 0) return 0;
  const std::size_t nul = value.find('\0');
  if (nul != std::string_view::npos) value = value.substr(0, nul);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  std::size_t nLength = value.size();
  if (nLength > nSize - 1) nLength = nSize - 1;
  std::memcpy(lpReturnedString, value.data(), nLength);
  lpReturnedString[nLength] = '\0';
  return static_cast<DWORD>(nLength);
}

}  // namespace tobrin

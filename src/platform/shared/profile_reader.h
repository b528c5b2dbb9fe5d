#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace tobrin {

// Looks a key up in an INI file by the rules of the Windows profile reader: names ignore letter
// case; blanks around names and values (inside the brackets too) are cut; only the first section
// of a name is searched and the first key of a name in it wins; a line without '=' and a key
// before any section hold no value; a leading UTF-8 byte-order mark is skipped; LF, CR and CRLF
// end lines. The value is as it stands in the file.
//
// It is fed the file's bytes a piece at a time and never holds the file: it keeps one line at a
// time, at most kLineBytes of it (a longer line keeps its first kLineBytes and its last non-blank
// character, so that its value is cut and unquoted as a whole one would be). A file written in
// UTF-16 (little- or big-endian, with its byte-order mark) is read as the Windows profile reader
// hands a Unicode file to an 8-bit caller: characters above 0xFF become '?'.
class ProfileLookup {
 public:
  static constexpr std::size_t kLineBytes = 65536;

  ProfileLookup(std::string_view section, std::string_view key);
  // Takes the next bytes of the file. Returns false once the answer is known.
  bool Feed(const char* data, std::size_t size);
  // The file has ended: its last line is looked at.
  void Finish();
  // The value, when the key has one.
  const std::optional<std::string>& Value() const { return m_value; }

 private:
  enum class Encoding { Unknown, Bytes, Utf16LittleEndian, Utf16BigEndian };
  bool TakeByte(char ch);
  bool TakeDecoded(const char* data, std::size_t size);
  bool EndLine();

  std::string m_section;
  std::string m_key;
  Encoding m_encoding = Encoding::Unknown;
  std::string m_start;  // the first bytes, until the encoding is known
  int m_halfUnit = -1;  // the first byte of a UTF-16 unit, until the second comes
  std::string m_line;
  char m_lastNonBlank = '\0';
  bool m_lineOverflowed = false;
  int m_place = 0;  // before any section, in another one, or in the wanted one
  bool m_done = false;
  std::optional<std::string> m_value;
};

// Copies a value into a buffer as GetPrivateProfileStringA does: one pair of matching double or
// single quotes around it is dropped, it ends at a NUL byte, and it is cut to the capacity less
// one. Returns the number of characters copied.
DWORD CopyProfileString(std::string_view value, LPSTR lpReturnedString, DWORD nSize);

}  // namespace tobrin

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace tobrin {

// Looks a key up in the text of an INI file by the rules of the Windows profile reader: names
// ignore letter case; blanks around names and values (inside the brackets too) are cut; only the
// first section of a name is searched and the first key of a name in it wins; a line without '='
// and a key before any section hold no value; a leading UTF-8 byte-order mark is skipped; LF, CR
// and CRLF end lines. Returns the value as it stands in the file, or nothing when the key has none.
std::optional<std::string_view> FindProfileValue(std::string_view fileText,
                                                 std::string_view section, std::string_view key);

// Turns the text of an INI file written in UTF-16 (little- or big-endian, with its byte-order
// mark) into 8-bit text, as the Windows profile reader hands a Unicode file to an 8-bit caller:
// characters above 0xFF become '?'. Other text is left as it is.
void NarrowUtf16ProfileText(std::string& fileText);

// Copies a value into a buffer as GetPrivateProfileStringA does: one pair of matching double or
// single quotes around it is dropped, it ends at a NUL byte, and it is cut to the capacity less
// one. Returns the number of characters copied.
DWORD CopyProfileString(std::string_view value, LPSTR lpReturnedString, DWORD nSize);

}  // namespace tobrin

#include "framework/command_line_tail.h"

namespace tobrin {

namespace {
BYTE ByteAt(LPCSTR p) { return static_cast<BYTE>(*p); }
}  // namespace

LPCSTR AfxCommandLineTail(LPCSTR lpszCommandLine, LeadByteTest isLeadByte) {
  LPCSTR p = lpszCommandLine;
  if (*p == '"') {
    ++p;
    while (*p != '\0' && *p != '"') {
      // Step over a double-byte character whole, unless the string ends inside it.
      if (isLeadByte != nullptr && isLeadByte(ByteAt(p)) && p[1] != '\0') ++p;
      ++p;
    }
    if (*p == '"') ++p;
  } else {
    while (ByteAt(p) > ' ') ++p;
  }
  while (*p != '\0' && ByteAt(p) <= ' ') ++p;
  return p;
}

}  // namespace tobrin

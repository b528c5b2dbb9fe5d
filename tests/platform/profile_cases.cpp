/*
 * Supplies the table of INI texts, each paired with the value that a profile lookup of [Bonus]
 * Command must give, or nullopt where the default must come back. The rows cover blanks, quote
 * stripping, comments, duplicate keys and sections, line ends, byte-order marks, an embedded NUL
 * and a value cut to the buffer. ProfileContractTest runs every row on each binding.
 */
#include "profile_cases.h"

namespace tobrin::test {

namespace {

// Text of Latin-1 characters as UTF-16 with its byte-order mark.
std::string Utf16(const std::string& latin1, bool bigEndian) {
  // The first two bytes are the byte-order mark, in the order that the chosen endianness gives.
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char ch : latin1) {
    // Each Latin-1 char becomes one 16-bit unit whose high byte is zero. For example, 'A' is
    // written "A\0" little-endian and "\0A" big-endian, and \xE9 becomes E9 00 or 00 E9.
    const char units[2] = {ch, '\0'};
    bytes += bigEndian ? units[1] : units[0];
    bytes += bigEndian ? units[0] : units[1];
  }
  return bytes;
}

}  // namespace

std::vector<ProfileCase> ProfileCases() {
  // The value is 300 chars long. Only 259 come back, leaving room for the terminator in the test's
  // 260-char buffer.
  const std::string kLong(300, 'L');
  // In the NulEndsValue row the length 22 is given explicitly: it keeps the NUL and the "cd\n"
  // after it in the text, which a plain C string would drop.
  return {
      {"Plain", "[Bonus]\nCommand=setup.exe /q\n", "setup.exe /q"},
      {"NamesIgnoreCase", "[bOnUs]\ncommand=x\n", "x"},
      {"BlanksAroundNamesAndValues", "  [Bonus]  \n \t Command \t=\t  a b  \t\n", "a b"},
      {"DoubleQuotesStripped", "[Bonus]\nCommand=\"a b\"\n", "a b"},
      {"SingleQuotesStripped", "[Bonus]\nCommand='a b'\n", "a b"},
      {"OnePairOnly", "[Bonus]\nCommand=\"\"a\"\"\n", "\"a\""},
      {"UnmatchedQuotesKept", "[Bonus]\nCommand=\"a b'\n", "\"a b'"},
      {"LoneQuoteKept", "[Bonus]\nCommand=\"\n", "\""},
      {"QuotedPathWithArguments", "[Bonus]\nCommand=\"C:\\a b\\setup.exe\" /q\n",
       "\"C:\\a b\\setup.exe\" /q"},
      {"CommentAfterValueStays", "[Bonus]\nCommand=x ; note\n", "x ; note"},
      {"CommentLines", "[Bonus]\n;Command=a\n#Command=b\nCommand=c\n", "c"},
      {"FirstKeyWins", "[Bonus]\nCommand=a\nCommand=b\n", "a"},
      {"FirstKeyWinsEvenWithoutValue", "[Bonus]\nCommand\nCommand=b\n", std::nullopt},
      {"OnlyFirstSectionSearched", "[Bonus]\nOther=1\n[Bonus]\nCommand=b\n", std::nullopt},
      {"LaterSectionAfterOther", "[Other]\nCommand=a\n[Bonus]\nCommand=b\n", "b"},
      {"KeyBeforeAnySection", "Command=a\n[Bonus]\n", std::nullopt},
      {"LineWithoutEquals", "[Bonus]\nCommand setup.exe\n", std::nullopt},
      {"Utf8Bom", "\xEF\xBB\xBF[Bonus]\nCommand=x\n", "x"},
      {"CrLf", "[Bonus]\r\nCommand=x\r\nNext=y\r\n", "x"},
      {"CrOnly", "[Bonus]\rCommand=x\rNext=y\r", "x"},
      {"NoFinalLineEnd", "[Bonus]\nCommand=x", "x"},
      {"EqualsInValue", "[Bonus]\nCommand=a=b\n", "a=b"},
      {"EmptyValue", "[Bonus]\nCommand=\n", ""},
      {"TextAfterSectionHeader", "[Bonus] ; here\nCommand=x\n", "x"},
      {"BlanksInsideBrackets", "[ Bonus ]\nCommand=x\n", "x"},
      {"UnclosedHeaderIsNoSection", "[Other]\n[Bonus\nCommand=x\n", std::nullopt},
      {"NulEndsValue", std::string("[Bonus]\nCommand=ab\0cd\n", 22), "ab"},
      {"CutTo259", "[Bonus]\nCommand=" + kLong + "\n", kLong.substr(0, 259)},
      {"Empty", "", std::nullopt},
      {"Utf16LittleEndian", Utf16("[Bonus]\r\nCommand=setup.exe /q\r\n", false), "setup.exe /q"},
      {"Utf16BigEndian", Utf16("[Bonus]\r\nCommand=caf\xE9.exe\r\n", true), "caf\xE9.exe"},
  };
}

}  // namespace tobrin::test

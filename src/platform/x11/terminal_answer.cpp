/*
 * Answers the two terminal words: when the command line is exactly one argument that is --help or
 * --version, it returns the text to print; for any other command line it returns nothing, so the
 * caller goes on with its normal work.
 */
#include "platform/x11/terminal_answer.h"

#include <cstring>

#include "tobrin_version.h"

namespace tobrin {

namespace {

constexpr const char kHelp[] =
    "Usage: tobrin [/M=NAME /D=NUMBER]\n"
    "  or:  tobrin --help | --version\n"
    "Start the bonus program configured in ./tobrin.ini (section [Bonus], key\n"
    "Command) of the current folder, without waiting for it. A message box tells the\n"
    "user when nothing is configured or the program could not be started.\n"
    "\n"
    "  /M=NAME    when done, send the X message NAME to every top-level window\n"
    "  /D=NUMBER  the number sent with it (not 0); read only with /M\n"
    "  --help     show this help and end\n"
    "  --version  show the version and end\n"
    "\n"
    "Exit status: 0 when tobrin did its work, whatever the outcome; 1 when it could\n"
    "not work at all (no X display, or memory running out).\n"
    "The manual: man tobrin\n";

}  // namespace

std::optional<std::string> TerminalAnswer(int argc, const char* const* argv) {
  // argc counts the program name, so 2 means exactly one word; "tobrin --help /M=X" gives 3 and
  // runs normally.
  if (argc != 2) return std::nullopt;
  if (std::strcmp(argv[1], "--help") == 0) return std::string(kHelp);
  if (std::strcmp(argv[1], "--version") == 0) {
    return std::string("tobrin " TOBRIN_VERSION_TEXT "\n" TOBRIN_LEGAL_COPYRIGHT "\n") +
           "License: MIT <https://opensource.org/license/mit>\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
  }
  return std::nullopt;
}

}  // namespace tobrin

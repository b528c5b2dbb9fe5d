#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/x11/start_chain.h"

namespace tobrin::x11 {

// Splits a command line into words at blanks; double quotes group blanks into a word and are
// dropped. No other character is special: the command never goes through a shell.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// Starts a command line as a program of its own, in a session of its own, with no descriptor
// but the standard three, and does not wait for it. A first word with a '/' is a path; a bare
// name is looked for in programFolder, then in the absolute folders of PATH, never in the
// current folder. This very program is never started, nor anything when this run ends a chain
// (start_chain.h) by the mark in its environment or fromDisplay, the link the display recorded
// for its lineage: that is the bad-format result. The started program gets the mark of the link
// this start makes, which *started also receives with the program's process.
// Returns a value above 31 on success and, as WinExec does, 2 when the program is not found,
// 3 when a folder on its path is missing, 11 when it is no program (not executable, a directory,
// a bad format) and 0 when memory or processes ran out.
// beforeStart, when given, is called with that link just before the program is started.
struct ChainStart {
  pid_t pid = 0;
  ChainLink link;
};
unsigned StartCommandLine(const std::string& commandLine, const std::string& programFolder,
                          const std::optional<ChainLink>& fromDisplay = std::nullopt,
                          ChainStart* started = nullptr,
                          const std::function<void(const ChainLink&)>& beforeStart = nullptr);

}  // namespace tobrin::x11

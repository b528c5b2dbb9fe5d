#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tobrin::x11 {

// A chain: a tobrin started, through any programs, by a program that a tobrin started, which
// may go on for ever when commands start tobrin again (in the same folder, or back and forth
// between two). Each start leaves a mark of the link it makes: in the environment of the program
// it starts, and in a record on the X display that survives a wrapper clearing the environment.
struct ChainLink {
  std::uint64_t folderDevice = 0;  // the current folder of the tobrin that started the command
  std::uint64_t folderInode = 0;
  unsigned tobrins = 0;         // tobrins in the chain up to and with that one
  std::uint64_t startedMs = 0;  // when it started the command, ms since the epoch
};

// A chain ends before its ninth tobrin starts anything; a tobrin started again in the same
// folder within a second ends it at once (a program that starts the product later, as a
// resident one may, is no chain).
inline constexpr unsigned kMostTobrinsInAChain = 8;
inline constexpr std::uint64_t kSameFolderMs = 1000;
// How long the display keeps a record: a link slower than this is no threat.
inline constexpr std::uint64_t kRecordMs = 60000;

// The environment variable, NAME=device:inode:tobrins:ms.
inline constexpr char kChainVariable[] = "TOBRIN_STARTED_IN";
std::string FormatMark(const ChainLink& link);
// Empty for a value that is not a mark.
std::optional<ChainLink> ParseMark(const char* value);

// Whether a tobrin in this folder, now, must not start its command after that link.
bool EndsTheChain(const ChainLink& earlier, std::uint64_t folderDevice, std::uint64_t folderInode,
                  std::uint64_t nowMs);

// The display's record: kRecordCards 32-bit values a start, appended to a root window property.
// Only the low 32 bits of the folder's numbers and of the time are kept.
inline constexpr std::size_t kRecordCards = 6;
std::vector<std::uint32_t> RecordOf(std::uint32_t host, pid_t started, const ChainLink& link);
// The link of the youngest record, not older than kRecordMs, from this host whose started
// program is one of lineage (this process, its session's leader, its ancestors).
std::optional<ChainLink> FindLink(const std::vector<std::uint32_t>& records, std::uint32_t host,
                                  const std::vector<pid_t>& lineage, std::uint64_t nowMs);
// The records not older than kRecordMs.
std::vector<std::uint32_t> YoungRecords(const std::vector<std::uint32_t>& records,
                                        std::uint64_t nowMs);

// This process, its session's leader and its ancestors, read from /proc; and this host's name
// as a number.
std::vector<pid_t> OwnLineage();
std::uint32_t HostNumber();
std::uint64_t NowMs();

}  // namespace tobrin::x11

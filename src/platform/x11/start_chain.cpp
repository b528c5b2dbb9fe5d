/*
 * Keeps track of tobrins started one from another. A link holds a folder's device and inode, a
 * count and a start time; it is passed on as a colon-separated mark or stored as records of 32-bit
 * cards, each keyed by a host number and a process id. FindLink picks the youngest record left by
 * this process, its session leader or an ancestor. EndsTheChain then judges that link, and
 * YoungRecords drops records older than kRecordMs.
 */
#include "platform/x11/start_chain.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace tobrin::x11 {

namespace {

// How far up the process tree a start is looked for: a few wrappers deep is plenty.
constexpr int kMostAncestors = 32;

std::uint32_t Low(std::uint64_t value) { return static_cast<std::uint32_t>(value); }

// The age of a time of which only the low 32 bits were kept; right for 49 days.
std::uint64_t AgeMs(std::uint32_t startedLow, std::uint64_t nowMs) {
  // Unsigned wrap-around keeps the age right across a wrap of the low bits: now low 5 and started
  // 0xFFFFFFFE give 7.
  return static_cast<std::uint32_t>(Low(nowMs) - startedLow);
}

}  // namespace

std::string FormatMark(const ChainLink& link) {
  char mark[96];
  std::snprintf(mark, sizeof mark, "%" PRIu64 ":%" PRIu64 ":%u:%" PRIu64, link.folderDevice,
                link.folderInode, link.tobrins, link.startedMs);
  return mark;
}

std::optional<ChainLink> ParseMark(const char* value) {
  if (value == nullptr) return std::nullopt;
  ChainLink link;
  // The null slot stands for the count, the third field, which is clamped to unsigned instead of
  // stored in 64 bits.
  std::uint64_t* const fields[] = {&link.folderDevice, &link.folderInode, nullptr, &link.startedMs};
  const char* at = value;
  for (int i = 0; i < 4; ++i) {
    // Each field must start with a digit, so signs and spaces, which strtoull would skip or
    // accept, are refused; the first three must end at ':' and the last at the string's end, so
    // "1:2:3:4x" fails.
    if (*at < '0' || *at > '9') return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long long number = std::strtoull(at, &end, 10);
    if (errno != 0 || *end != (i < 3 ? ':' : '\0')) return std::nullopt;
    if (fields[i] != nullptr) {
      *fields[i] = number;
    } else {
      // A count of 5000000000 becomes 4294967295.
      link.tobrins = static_cast<unsigned>(std::min<unsigned long long>(number, ~0u));
    }
    at = end + 1;
  }
  return link;
}

bool EndsTheChain(const ChainLink& earlier, std::uint64_t folderDevice, std::uint64_t folderInode,
                  std::uint64_t nowMs) {
  // A count at the limit ends the chain whatever the folder or age.
  if (earlier.tobrins >= kMostTobrinsInAChain) return true;
  // Only the low 32 bits are compared, as records keep no more, so a link from a record and one
  // from a mark compare alike.
  const bool sameFolder = Low(earlier.folderDevice) == Low(folderDevice) &&
                          Low(earlier.folderInode) == Low(folderInode);
  return sameFolder && AgeMs(Low(earlier.startedMs), nowMs) < kSameFolderMs;
}

std::vector<std::uint32_t> RecordOf(std::uint32_t host, pid_t started, const ChainLink& link) {
  return {host,
          static_cast<std::uint32_t>(started),
          Low(link.folderDevice),
          Low(link.folderInode),
          link.tobrins,
          Low(link.startedMs)};
}

std::optional<ChainLink> FindLink(const std::vector<std::uint32_t>& records, std::uint32_t host,
                                  const std::vector<pid_t>& lineage, std::uint64_t nowMs) {
  std::optional<ChainLink> found;
  std::uint64_t foundAge = 0;
  // A trailing part shorter than a whole record is ignored.
  for (std::size_t at = 0; at + kRecordCards <= records.size(); at += kRecordCards) {
    const std::uint32_t* record = &records[at];
    const std::uint64_t age = AgeMs(record[5], nowMs);
    if (record[0] != host || age > kRecordMs) continue;
    if (std::find(lineage.begin(), lineage.end(), static_cast<pid_t>(record[1])) == lineage.end()) {
      continue;
    }
    // Of the matching records the youngest wins; on equal age the first one found stays.
    if (found && age >= foundAge) continue;
    // The start time is rebuilt as nowMs minus the age, since only its low 32 bits were kept.
    found = ChainLink{record[2], record[3], record[4], nowMs - age};
    foundAge = age;
  }
  return found;
}

std::vector<std::uint32_t> YoungRecords(const std::vector<std::uint32_t>& records,
                                        std::uint64_t nowMs) {
  std::vector<std::uint32_t> young;
  for (std::size_t at = 0; at + kRecordCards <= records.size(); at += kRecordCards) {
    if (AgeMs(records[at + 5], nowMs) <= kRecordMs) {
      young.insert(young.end(), records.begin() + static_cast<std::ptrdiff_t>(at),
                   records.begin() + static_cast<std::ptrdiff_t>(at + kRecordCards));
    }
  }
  return young;
}

std::vector<pid_t> OwnLineage() {
  // The process and its session leader come first, then up to kMostAncestors ancestors, stopping
  // at pid 1 or at a stat file that cannot be read or parsed.
  std::vector<pid_t> lineage{::getpid(), ::getsid(0)};
  pid_t pid = ::getppid();
  for (int i = 0; i < kMostAncestors && pid > 1; ++i) {
    lineage.push_back(pid);
    // /proc/PID/stat: "pid (name) state ppid ...", the name may hold anything but ends at the
    // last ')'.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) break;
    const std::string::size_type close = line.rfind(')');
    if (close == std::string::npos) break;
    char state = 0;
    int parent = 0;
    // After the last ')' come the state and then the parent's pid.
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2) break;
    pid = parent;
  }
  return lineage;
}

std::uint32_t HostNumber() {
  // The last byte is never written by gethostname here, so the name stays terminated even when cut
  // short.
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  // FNV-1a: the same number from a 32-bit and a 64-bit tobrin on one host.
  std::uint32_t number = 2166136261u;
  // An empty host name gives the starting value 2166136261.
  for (const char* c = name; *c != '\0'; ++c) {
    number = (number ^ static_cast<unsigned char>(*c)) * 16777619u;
  }
  return number;
}

std::uint64_t NowMs() {
  // Wall-clock milliseconds since the epoch, the same clock in every process that reads or writes
  // a record.
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
}

}  // namespace tobrin::x11

// When the Linux program stops a chain of starts: the mark it gives the programs it starts, the
// record it leaves on the display, and the rules that end a chain.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/x11/start_chain.h"

namespace tobrin::x11 {
namespace {

// A fixed clock in milliseconds, so each age below is an exact offset from it.
constexpr std::uint64_t kNow = 1'800'000'000'000;  // ms, in 2027

TEST(StartChainTest, AMarkReadsBackAsWrittenAndAnythingElseIsNoMark) {
  // Device 0xfd01 is 64769 in decimal, the first field of the malformed marks below; the inode
  // needs bits above 32, so a field cut to 32 bits would not read back equal.
  const ChainLink link{0xfd01, 0x1'0000'0002, 3, kNow};
  const std::optional<ChainLink> read = ParseMark(FormatMark(link).c_str());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->folderDevice, link.folderDevice);
  EXPECT_EQ(read->folderInode, link.folderInode);
  EXPECT_EQ(read->tobrins, link.tobrins);
  EXPECT_EQ(read->startedMs, link.startedMs);
  // Each rejected value breaks the mark in one way: too few or too many fields, a letter, a sign,
  // an empty field, or a number past the 64-bit range.
  for (const char* value : {"", "64769:2", "64769:2:1", "64769:2:1:5:6", "64769:2:x:5", "-1:2:1:5",
                            "64769::1:5", "1:2:1:99999999999999999999"}) {
    EXPECT_FALSE(ParseMark(value)) << value;
  }
  EXPECT_FALSE(ParseMark(nullptr));
}

// The cases show that a link from the same device and inode ends the chain when it started 0.9 s
// ago but not 2 s ago, that an eighth tobrin ends it in any folder at any age, and that a start
// time ahead of now does not count as recent.
TEST(StartChainTest, AChainEndsInTheSameFolderAtOnceAndAnywhereAtItsEighthTobrin) {
  struct Case {
    const char* what;
    ChainLink earlier;
    bool ends;
  };
  const Case kCases[] = {
      {"same folder, just now", {7, 9, 1, kNow - 20}, true},
      {"same folder, 0.9 s ago", {7, 9, 1, kNow - 900}, true},
      {"same folder, 2 s ago (a program that starts the product later)",
       {7, 9, 1, kNow - 2000},
       false},
      {"same inode on another device", {8, 9, 1, kNow - 20}, false},
      {"another folder, seventh tobrin", {7, 10, 7, kNow - 20}, false},
      {"another folder, eighth tobrin", {7, 10, 8, kNow - 20}, true},
      {"another folder, eighth tobrin long ago: still the same lineage",
       {7, 10, 8, kNow - 3600000},
       true},
      {"a clock set back", {7, 9, 1, kNow + 5000}, false},
  };
  // Each case is judged against folder device 7, inode 9 at kNow, and its name is printed on a
  // mismatch.
  for (const Case& c : kCases) EXPECT_EQ(EndsTheChain(c.earlier, 7, 9, kNow), c.ends) << c.what;
}

TEST(StartChainTest, TheDisplaysRecordIsFoundByTheStartedProgramOfThisLineage) {
  const std::uint32_t host = 0x1234;
  std::vector<std::uint32_t> records;
  // Appends one record's cards to one flat buffer of back-to-back records; each record must be
  // exactly kRecordCards long.
  const auto add = [&](std::uint32_t recordHost, pid_t pid, unsigned tobrins, std::uint64_t ms) {
    const std::vector<std::uint32_t> record =
        RecordOf(recordHost, pid, ChainLink{7, 9, tobrins, ms});
    ASSERT_EQ(record.size(), kRecordCards);
    records.insert(records.end(), record.begin(), record.end());
  };
  add(host, 500, 1, kNow - 90000);  // too old
  add(0x9999, 600, 2, kNow - 10);   // another host
  add(host, 700, 3, kNow - 50);
  add(host, 700, 4, kNow - 30);  // the youngest of 700
  add(host, 800, 5, kNow - 10);
  // A single trailing card, shorter than a record.
  records.push_back(1);  // a cut record is passed over

  // None of these is usable: 100 has no record, 500's record is 90 s old and 600's belongs to
  // another host.
  EXPECT_FALSE(FindLink(records, host, {100, 500, 600}, kNow));
  // Process 700 has two records, and the one started 30 ms ago, not the one from 50 ms ago, is
  // returned.
  const std::optional<ChainLink> link = FindLink(records, host, {100, 700, 1}, kNow);
  ASSERT_TRUE(link);
  EXPECT_EQ(link->tobrins, 4u);
  EXPECT_EQ(link->folderDevice, 7u);
  EXPECT_EQ(link->folderInode, 9u);
  EXPECT_EQ(link->startedMs, kNow - 30);
  // The youngest record wins across the whole lineage, not the first pid listed: 800's is 10 ms
  // old against 700's 30 ms.
  EXPECT_EQ(FindLink(records, host, {800, 700}, kNow)->tobrins, 5u);

  // Of five whole records and one stray card, only the four young records are kept, so both the
  // old record and the cut card are dropped.
  const std::vector<std::uint32_t> young = YoungRecords(records, kNow);
  EXPECT_EQ(young.size(), 4 * kRecordCards);
  // With the clock set back so that 500's record would be only 1 s old, its absence shows that
  // YoungRecords removed it, not FindLink.
  EXPECT_FALSE(FindLink(young, host, {500}, kNow - 89000));
}

TEST(StartChainTest, ThisProcessesLineageHoldsItselfItsSessionAndItsParent) {
  const std::vector<pid_t> lineage = OwnLineage();
  // getsid(0) gives the session id of the calling process.
  for (const pid_t pid : {::getpid(), ::getsid(0), ::getppid()}) {
    EXPECT_NE(std::find(lineage.begin(), lineage.end(), pid), lineage.end()) << pid;
  }
}

}  // namespace
}  // namespace tobrin::x11

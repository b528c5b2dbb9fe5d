#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "e2e_common.h"
#include "e2e_harness.h"

// The fixture of the end-to-end scenarios and the tables that platforms add rows to.
namespace tobrin::e2e {

inline constexpr char kNoticeName[] = "TOBRIN_E2E_NOTICE";

std::set<std::string> FilesIn(const std::string& folder);

// A configuration text with the platform's line ends; "{standin}" stands for the stand-in's name
// and "{./NAME}" for a command naming NAME in the current folder.
std::string IniText(const Harness& harness, const std::string& text);

// One scenario's folder, in the temporary folder. After the test it must hold exactly what the
// test put there: tobrin writes nothing.
class Folder {
 public:
  Folder();
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  const std::string& Path() const { return m_path; }
  std::string PathOf(const std::string& name) const;
  void Write(const std::string& name, const std::string& bytes, bool executable = false);
  void MakeFolder(const std::string& name);
  // A file that was put there some other way.
  void Expect(const std::string& name) { m_expected.insert(name); }
  const std::set<std::string>& Expected() const { return m_expected; }

 private:
  std::string m_path;
  std::set<std::string> m_expected;
};

class EndToEndTest : public ::testing::Test {
 protected:
  EndToEndTest();
  ~EndToEndTest() override;
  void TearDown() override;

  std::string Ini(const std::string& text) const { return IniText(*m_harness, text); }
  void Configure(const std::string& command);
  void Prepare(Folder& folder) { m_harness->Prepare(folder); }

  std::unique_ptr<RunningTobrin> StartTobrin(const std::vector<std::string>& arguments,
                                             const Folder& folder);
  std::unique_ptr<RunningTobrin> StartTobrin(const std::vector<std::string>& arguments = {}) {
    return StartTobrin(arguments, m_folder);
  }
  static std::vector<std::string> NoticeArguments(long data);

  // Waits for the copy's box; 0 when it ended first or none came in time.
  WindowId WaitForBox(RunningTobrin& tobrin);
  static void ExpectExitsWithZero(RunningTobrin& tobrin);

  std::vector<std::string> StandInLines() const;
  bool WaitForStandIn(std::size_t lines);
  // What the stand-in notes over a whole run started so.
  std::vector<std::string> StandInRun(const Launch& launch) const;

  std::unique_ptr<Harness> m_harness = MakeHarness();
  Harness& harness() { return *m_harness; }
  Folder m_folder;
  std::string m_standInLog;
};

struct BoxCase {
  const char* name;
  std::function<void(Folder&)> arrange;
  std::string ini;  // as for Ini(); empty: no configuration file
  const char* caption;
  const char* text;
  const char* icon;
  Press press;
};
inline void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }
class BoxTest : public EndToEndTest, public ::testing::WithParamInterface<BoxCase> {};

// Bad input of every kind: each gives what the steps say, or the missing-command box, and the
// stand-in's log (the marker) shows that nothing ran that was not configured.
struct HostileCase {
  const char* name;
  std::function<void(Folder&, const Harness&)> arrange;
  std::vector<std::string> arguments;
  enum { MissingBox, Started, Rejected } outcome;
  std::function<Launch(const Harness&)> started;  // how the stand-in is started, for Started
  long notice;                                    // the lParam expected, 0 for none
};
inline void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }
class HostileTest : public EndToEndTest, public ::testing::WithParamInterface<HostileCase> {};

// Arrangements and outcomes of the rows: tobrin.ini as it is, or as IniText makes it of the text;
// the stand-in started with a text after its name, giving these arguments; the stand-in started
// with one argument of `fill` that takes the command to the 259 characters tobrin starts at most.
std::function<void(Folder&, const Harness&)> RawIni(std::string bytes);
std::function<void(Folder&, const Harness&)> IniOf(std::string text);
std::function<Launch(const Harness&)> StandInWith(std::string tail,
                                                  std::vector<std::string> arguments);
Launch StandInWithOneArgumentTo259(const Harness& harness, char fill);

}  // namespace tobrin::e2e

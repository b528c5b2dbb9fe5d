#include "e2e_fixture.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace tobrin::e2e {

namespace fs = std::filesystem;

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  std::error_code error;
  // With an error code the iterator does not throw: a folder that cannot be listed yields an empty
  // set.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::string IniText(const Harness& harness, const std::string& text) {
  std::string ini;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 9, "{standin}") == 0) {
      ini += harness.StandIn();
      // Skips the other eight characters of the placeholder; the loop's ++i passes the ninth.
      i += 8;
    } else if (text.compare(i, 3, "{./") == 0 && text.find('}', i) != std::string::npos) {
      const std::size_t end = text.find('}', i);
      ini += harness.InCurrentFolder(text.substr(i + 3, end - i - 3));
      // i lands on the closing brace, which ++i steps over. A {./ without any later brace is
      // copied as it stands.
      i = end;
    } else if (text[i] == '\n') {
      ini += harness.LineEnd();
    } else {
      ini += text[i];
    }
  }
  return ini;
}

Folder::Folder() {
  // Unique among this suite's processes and runs: two copies of a suite may run at once.
  static std::mt19937_64 s_random(
      std::random_device{}() ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  for (;;) {
    const fs::path path = fs::temp_directory_path() / ("tobrin-e2e-" + std::to_string(s_random()));
    // Returns false when the name already exists, so the loop draws another.
    if (fs::create_directory(path)) {
      m_path = path.string();
      return;
    }
  }
}

Folder::~Folder() {
  std::error_code error;
  fs::remove_all(m_path, error);
}

std::string Folder::PathOf(const std::string& name) const {
  return (fs::path(m_path) / name).string();
}

void Folder::Write(const std::string& name, const std::string& bytes, bool executable) {
  std::ofstream(PathOf(name), std::ios::binary) << bytes;
  if (executable) {
    std::error_code error;  // a file system without such bits has nothing to set
    fs::permissions(PathOf(name),
                    fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, error);
  }
  // Kept for TearDown's comparison; a name written twice is recorded once.
  m_expected.insert(name);
}

void Folder::MakeFolder(const std::string& name) {
  fs::create_directory(PathOf(name));
  m_expected.insert(name);
}

// The log lies beside the folder, not in it, so it never shows in TearDown's listing. It is
// removed first, so an old file at that path is not read.
EndToEndTest::EndToEndTest() : m_standInLog(m_folder.Path() + ".standin.log") {
  std::remove(m_standInLog.c_str());
  harness().SetEnvironment("TOBRIN_STANDIN_LOG", m_standInLog.c_str());
  harness().SetEnvironment("TOBRIN_STANDIN_RUN_UNTIL", nullptr);
  harness().Prepare(m_folder);
}

EndToEndTest::~EndToEndTest() { std::remove(m_standInLog.c_str()); }

void EndToEndTest::TearDown() { EXPECT_EQ(FilesIn(m_folder.Path()), m_folder.Expected()); }

void EndToEndTest::Configure(const std::string& command) {
  m_folder.Write("tobrin.ini", Ini("[Bonus]\nCommand=" + command + "\n"));
}

std::unique_ptr<RunningTobrin> EndToEndTest::StartTobrin(const std::vector<std::string>& arguments,
                                                         const Folder& folder) {
  std::unique_ptr<RunningTobrin> tobrin = harness().Start(arguments, folder);
  EXPECT_TRUE(tobrin->Started()) << "tobrin could not be started";
  return tobrin;
}

std::vector<std::string> EndToEndTest::NoticeArguments(long data) {
  return {std::string("/M=") + kNoticeName, "/D=" + std::to_string(data)};
}

WindowId EndToEndTest::WaitForBox(RunningTobrin& tobrin) {
  WindowId box = 0;
  harness().PumpUntil(
      [&] {
        const std::vector<WindowId> boxes = harness().BoxesOf({&tobrin});
        if (!boxes.empty()) box = boxes.front();
        // Stops as soon as a box is found or tobrin has ended; box stays 0 when it ended without
        // one or the wait timed out.
        return box != 0 || !tobrin.Running();
      },
      kTimeoutMs);
  return box;
}

void EndToEndTest::ExpectExitsWithZero(RunningTobrin& tobrin) {
  ASSERT_TRUE(tobrin.WaitForExit(kTimeoutMs)) << "tobrin did not end";
  EXPECT_EQ(tobrin.ExitCode(), 0);
}

std::vector<std::string> EndToEndTest::StandInLines() const {
  std::vector<std::string> lines;
  std::ifstream log(m_standInLog);
  for (std::string line; std::getline(log, line);) {
    // Lines ended by CR LF compare the same as lines ended by LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool EndToEndTest::WaitForStandIn(std::size_t lines) {
  // Rereads the whole log at each pump until it has at least that many lines.
  return harness().PumpUntil([&] { return StandInLines().size() >= lines; }, kTimeoutMs);
}

std::vector<std::string> EndToEndTest::StandInRun(const Launch& launch) const {
  std::vector<std::string> run{m_harness->StartedLine(launch)};
  for (const std::string& fact : m_harness->StartFacts()) run.push_back(fact);
  run.push_back("ended");
  return run;
}

std::function<void(Folder&, const Harness&)> RawIni(std::string bytes) {
  return [bytes](Folder& folder, const Harness&) { folder.Write("tobrin.ini", bytes); };
}

std::function<void(Folder&, const Harness&)> IniOf(std::string text) {
  return [text](Folder& folder, const Harness& harness) {
    folder.Write("tobrin.ini", IniText(harness, text));
  };
}

std::function<Launch(const Harness&)> StandInWith(std::string tail,
                                                  std::vector<std::string> arguments) {
  return [tail, arguments](const Harness& harness) {
    return Launch{harness.StandIn() + tail, arguments};
  };
}

Launch StandInWithOneArgumentTo259(const Harness& harness, char fill) {
  const std::string argument(259 - harness.StandIn().size() - 1, fill);
  return Launch{harness.StandIn() + " " + argument, {argument}};
}

}  // namespace tobrin::e2e

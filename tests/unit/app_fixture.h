#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/free_bonus_app.h"
#include "recording_platform.h"

namespace tobrin::test {

using Log = std::vector<std::string>;

// A call log as one text, a call a line: compared as texts, two logs that differ print a
// line-by-line diff that points at the call that is missing, extra or different.
std::string LogText(const Log& log);

// Compares a whole call log with the expected one.
#define EXPECT_LOG_EQ(actual, expected) \
  EXPECT_EQ(::tobrin::test::LogText(actual), ::tobrin::test::LogText(expected))

// One application object on a fresh recording platform, with the notice globals cleared.
class AppTest : public ::testing::Test {
 protected:
  AppTest();
  ~AppTest() override;

  // Fills the application's members as the framework's entry does, and drops the calls that
  // made: the test then sees only the calls of the step under test.
  void EnterFramework(LPCSTR lpszCommandLine = "");

  // Makes the hidden main window and drops its calls; returns its handle.
  HWND MakeMainWindow();

  RecordingPlatform platform;
  CFreeBonusApp app;
};

// The calls every bonus launch starts with, up to the INI look-up.
Log LaunchPrelude(const std::string& commandRead);
// The two string loads of the missing-command box, made on every launch.
Log MissingBoxTexts();
Log Concat(std::initializer_list<Log> parts);

}  // namespace tobrin::test

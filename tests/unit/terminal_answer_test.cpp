/*
 * TerminalAnswer returns text only for a lone, exact "--help" or "--version" and nothing for any
 * other command line, so a product's call runs unanswered. The helper supplies the program name as
 * the first argument.
 */
#include "platform/x11/terminal_answer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tobrin_version.h"

namespace tobrin {
namespace {

std::optional<std::string> AnswerTo(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "tobrin");
  return TerminalAnswer(static_cast<int>(arguments.size()), arguments.data());
}

TEST(TerminalAnswerTest, HelpAndVersionAloneAreAnswered) {
  const auto help = AnswerTo({"--help"});
  ASSERT_TRUE(help.has_value());
  // An rfind starting at 0 matches only at the start, so the help must begin with the usage line.
  EXPECT_EQ(help->rfind("Usage: tobrin [/M=NAME /D=NUMBER]\n", 0), 0u) << *help;
  EXPECT_NE(help->find("./tobrin.ini"), std::string::npos);

  const auto version = AnswerTo({"--version"});
  ASSERT_TRUE(version.has_value());
  // Only the first line is compared.
  EXPECT_EQ(version->substr(0, version->find('\n')), "tobrin " TOBRIN_VERSION_TEXT);
  EXPECT_NE(version->find(TOBRIN_LEGAL_COPYRIGHT), std::string::npos);
}

// Every other command line is a product's call, and runs as it always did.
TEST(TerminalAnswerTest, EveryOtherCommandLineIsNotAnswered) {
  const std::vector<std::vector<const char*>> calls = {
      {},
      {"--help", "--version"},
      {"/M=DONE", "--version"},
      {"--version", "/M=DONE", "/D=7"},
      {"--HELP"},
      {"-h"},
      {"-v"},
      {"--help="},
      {"/M=--help"},
      {" --version"},
      {"--ver"},
  };
  for (const auto& call : calls) {
    std::string line;
    // Brackets show each word's edges, so an empty or space-led word is visible in the failure
    // message.
    for (const char* word : call) line += std::string(" [") + word + "]";
    EXPECT_FALSE(AnswerTo(call).has_value()) << "answered:" << line;
  }
}

}  // namespace
}  // namespace tobrin

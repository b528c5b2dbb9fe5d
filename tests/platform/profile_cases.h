#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tobrin::test {

// An INI file and what the profile reader makes of it for [Bonus] Command.
struct ProfileCase {
  const char* name;
  std::string text;
  std::optional<std::string> value;  // nullopt: no value, the default is returned
};

std::vector<ProfileCase> ProfileCases();

inline void PrintTo(const ProfileCase& profileCase, std::ostream* os) { *os << profileCase.name; }

}  // namespace tobrin::test

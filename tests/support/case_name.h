#pragma once

#include <gtest/gtest.h>

#include <string>

namespace tobrin::test {

// Names each instance of a parameterized test after its case's `name`, so that a failure says
// which row of the table it was.
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return std::string(info.param.name);
  }
};

}  // namespace tobrin::test

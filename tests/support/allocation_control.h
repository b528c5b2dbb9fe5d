#pragma once

#include <cstddef>

// The test programs replace the global allocation functions so that a test can make
// allocations fail and can count them. Nothing fails or is counted unless a test asks.
namespace tobrin::test {

// While alive, the allocations made by the code under test fail, after the first nSucceeding.
class FailingAllocations {
 public:
  explicit FailingAllocations(std::size_t nSucceeding = 0);
  ~FailingAllocations();
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;
};

// While alive, counts the allocations made by the code under test.
class CountedAllocations {
 public:
  CountedAllocations();
  ~CountedAllocations();
  CountedAllocations(const CountedAllocations&) = delete;
  CountedAllocations& operator=(const CountedAllocations&) = delete;
  std::size_t Count() const;
};

// While alive, allocations are neither failed nor counted: the test's own machinery (the
// recording platform's log) allocates under it.
class TestMachineryAllocations {
 public:
  TestMachineryAllocations();
  ~TestMachineryAllocations();
  TestMachineryAllocations(const TestMachineryAllocations&) = delete;
  TestMachineryAllocations& operator=(const TestMachineryAllocations&) = delete;

 private:
  bool m_bWasInMachinery;
};

}  // namespace tobrin::test

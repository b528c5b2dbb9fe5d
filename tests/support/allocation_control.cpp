/*
 * Replaces the global new and delete with malloc and free versions that consult file-scope flags.
 * The three guards set and reset those flags: one fails allocations after a number of successes,
 * one counts them, and one exempts the test's own allocations from both. Every flag check happens
 * in Allocate, which both throwing and nothrow forms of new use.
 */
#include "allocation_control.h"

#include <cstdlib>
#include <new>

namespace tobrin::test {

namespace {
// One thread runs the code under test; the flags need no lock.
bool g_bFailing = false;
std::size_t g_nSucceeding = 0;
bool g_bCounting = false;
bool g_bInMachinery = false;
std::size_t g_nCount = 0;

void* Allocate(std::size_t nSize) {
  if (!g_bInMachinery) {
    if (g_bFailing) {
      // With FailingAllocations(2), the first two allocations succeed and every later one returns
      // null. Throwing new turns that null into std::bad_alloc.
      if (g_nSucceeding == 0) return nullptr;
      --g_nSucceeding;
    }
    // A failed allocation is not counted, because the count comes after the failure check.
    if (g_bCounting) ++g_nCount;
  }
  // A zero-size request asks for 1 byte, so operator new still returns a usable non-null pointer.
  return std::malloc(nSize == 0 ? 1 : nSize);
}

void* AllocateOrThrow(std::size_t nSize) {
  void* p = Allocate(nSize);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* AllocateOrNull(std::size_t nSize) noexcept { return Allocate(nSize); }

}  // namespace

FailingAllocations::FailingAllocations(std::size_t nSucceeding) {
  g_nSucceeding = nSucceeding;
  g_bFailing = true;
}
FailingAllocations::~FailingAllocations() { g_bFailing = false; }

CountedAllocations::CountedAllocations() {
  g_nCount = 0;
  g_bCounting = true;
}
CountedAllocations::~CountedAllocations() { g_bCounting = false; }
std::size_t CountedAllocations::Count() const { return g_nCount; }

// The previous flag is saved so that nested guards restore it rather than clearing it.
TestMachineryAllocations::TestMachineryAllocations() : m_bWasInMachinery(g_bInMachinery) {
  g_bInMachinery = true;
}
TestMachineryAllocations::~TestMachineryAllocations() { g_bInMachinery = m_bWasInMachinery; }

}  // namespace tobrin::test

void* operator new(std::size_t n) { return tobrin::test::AllocateOrThrow(n); }
void* operator new[](std::size_t n) { return tobrin::test::AllocateOrThrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return tobrin::test::AllocateOrNull(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return tobrin::test::AllocateOrNull(n);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

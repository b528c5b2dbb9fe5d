#pragma once

namespace tobrin {

// The framework's exception family. Exceptions are thrown by value and caught by reference to
// the base, so nothing has to be allocated while memory is short.
class CException {
 public:
  virtual ~CException() = default;

 protected:
  CException() = default;
};

// A value the program cannot use: thrown and caught within one operation, never reported.
class CUserException : public CException {};

// An allocation failed.
class CMemoryException : public CException {};

// The window system refused a resource (a window class, a brush).
class CResourceException : public CException {};

[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowResourceException();

}  // namespace tobrin

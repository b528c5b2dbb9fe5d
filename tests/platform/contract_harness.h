#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "posted_message.h"

namespace tobrin::test {

// What the contract suite needs around a binding: the binding itself, and the few things a
// scenario arranges or observes that the program never asks of the platform.
class ContractHarness {
 public:
  virtual ~ContractHarness() = default;

  virtual Platform& GetPlatform() = 0;
  // The module that holds the program's resources.
  virtual HINSTANCE Module() = 0;
  // Writes a file into the current folder, which is the harness's own for its lifetime.
  virtual void WriteFile(const std::string& name, const std::string& bytes) = 0;
  // A command line that starts a real program, which ends by itself.
  virtual std::string StartableCommand() = 0;
  // Shows MessageBoxA(owner, text, caption, MB_OK) and runs whileOpen with the box's handle
  // while it is open; then presses OK. Returns what MessageBoxA returned.
  virtual int WithOpenBox(HWND hWndOwner, LPCSTR lpText, LPCSTR lpCaption,
                          const std::function<void(HWND hWndBox)>& whileOpen) = 0;
  // The messages posted to a window that have reached it so far; they are taken out.
  virtual std::vector<PostedMessage> TakePosted(HWND hWnd) = 0;
};

// Made by the binding's contract program.
std::unique_ptr<ContractHarness> MakeContractHarness();

}  // namespace tobrin::test

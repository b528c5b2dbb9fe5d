/*
 * Binds the contract suite to the recording platform. Written files and the startable program
 * exist only in the platform's memory. A box "opens" by installing a handler that the platform's
 * MessageBoxA calls with the box's handle while it stands in the window list.
 */
#include "contract_harness.h"
#include "recording_platform.h"

namespace tobrin::test {

namespace {

class RecordingHarness : public ContractHarness {
 public:
  Platform& GetPlatform() override { return m_platform; }
  HINSTANCE Module() override { return RecordingPlatform::kModule; }
  void WriteFile(const std::string& name, const std::string& bytes) override {
    m_platform.AddFile(name, bytes);
  }
  std::string StartableCommand() override {
    // The command names the program added just before, with an argument after a blank that
    // StartResult cuts off.
    m_platform.AddProgram("standin.exe");
    return "standin.exe --contract";
  }
  int WithOpenBox(HWND hWndOwner, LPCSTR lpText, LPCSTR lpCaption,
                  const std::function<void(HWND)>& whileOpen) override {
    m_platform.SetBoxHandler(whileOpen);
    const int nResult = m_platform.MessageBoxA(hWndOwner, lpText, lpCaption, MB_OK);
    // The handler is cleared so that later MessageBoxA calls open no box.
    m_platform.SetBoxHandler(nullptr);
    return nResult;
  }
  std::vector<PostedMessage> TakePosted(HWND hWnd) override { return m_platform.TakePosted(hWnd); }

 private:
  RecordingPlatform m_platform;
};

}  // namespace

std::unique_ptr<ContractHarness> MakeContractHarness() {
  return std::make_unique<RecordingHarness>();
}

}  // namespace tobrin::test

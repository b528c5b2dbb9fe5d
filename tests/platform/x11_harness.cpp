#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "contract_harness.h"
#include "platform/x11/window_scan.h"
#include "platform/x11/x11_platform.h"
#include "platform/x11/x_atoms.h"

namespace tobrin::test {

namespace {

std::string ProgramFolder() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  const std::string file(path, n > 0 ? static_cast<std::size_t>(n) : 0);
  return file.substr(0, file.find_last_of('/'));
}

// The X11 binding on the test's display, in a folder of its own for the life of one test.
class X11Harness : public ContractHarness {
 public:
  X11Harness() {
    if (!m_platform.Open()) {
      std::fprintf(stderr, "no X display: run the contract suite through tests/tools/x-run\n");
      std::abort();
    }
    char folder[] = "/tmp/tobrin-contract-XXXXXX";
    m_folder = ::mkdtemp(folder);
    char current[4096];
    m_previousFolder = ::getcwd(current, sizeof current);
    if (::chdir(m_folder.c_str()) != 0) std::abort();
  }

  ~X11Harness() override {
    if (::chdir(m_previousFolder.c_str()) != 0) return;
    for (const std::string& name : m_files) std::remove((m_folder + "/" + name).c_str());
    ::rmdir(m_folder.c_str());
  }

  Platform& GetPlatform() override { return m_platform; }
  HINSTANCE Module() override { return X11Platform::kModule; }

  void WriteFile(const std::string& name, const std::string& bytes) override {
    std::ofstream(name, std::ios::binary) << bytes;
    m_files.push_back(name);
  }

  std::string StartableCommand() override {
    return ProgramFolder() + "/../../bin/tobrin_bonus_standin --contract";
  }

  int WithOpenBox(HWND hWndOwner, LPCSTR lpText, LPCSTR lpCaption,
                  const std::function<void(HWND)>& whileOpen) override {
    std::atomic<bool> done{false};
    int nResult = 0;
    std::thread boxThread([&] {
      nResult = m_platform.MessageBoxA(hWndOwner, lpText, lpCaption, MB_OK);
      done = true;
    });
    Display* display = m_platform.XDisplay();
    const x11::Atoms atoms = x11::Atoms::Intern(display);
    const Window owner = static_cast<Window>(reinterpret_cast<std::uintptr_t>(hWndOwner));
    Window box = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (box == 0 && !done && std::chrono::steady_clock::now() < deadline) {
      XSync(display, False);
      for (const Window client : x11::TopLevelClients(display, DefaultRootWindow(display), atoms)) {
        Window transientFor = 0;
        XWindowAttributes attributes;
        if (XGetTransientForHint(display, client, &transientFor) != 0 && transientFor == owner &&
            XGetWindowAttributes(display, client, &attributes) != 0 &&
            attributes.map_state == IsViewable) {
          box = client;
        }
      }
      if (box == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (box != 0) {
      whileOpen(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(box)));
      // The window manager's close, which the box takes as OK.
      XEvent close{};
      close.xclient.type = ClientMessage;
      close.xclient.window = box;
      close.xclient.message_type = atoms.WM_PROTOCOLS;
      close.xclient.format = 32;
      close.xclient.data.l[0] = static_cast<long>(atoms.WM_DELETE_WINDOW);
      close.xclient.data.l[1] = CurrentTime;
      XSendEvent(display, box, False, NoEventMask, &close);
      XFlush(display);
    }
    boxThread.join();
    return nResult;
  }

  std::vector<PostedMessage> TakePosted(HWND hWnd) override {
    Display* display = m_platform.XDisplay();
    XSync(display, False);
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == ClientMessage && event.xclient.format == 32) {
        m_posted[event.xclient.window].push_back({static_cast<UINT>(event.xclient.message_type),
                                                  static_cast<WPARAM>(event.xclient.data.l[0]),
                                                  static_cast<LPARAM>(event.xclient.data.l[1])});
      }
    }
    std::vector<PostedMessage> taken;
    taken.swap(m_posted[static_cast<Window>(reinterpret_cast<std::uintptr_t>(hWnd))]);
    return taken;
  }

 private:
  X11Platform m_platform;
  std::string m_folder;
  std::string m_previousFolder;
  std::vector<std::string> m_files;
  std::map<Window, std::vector<PostedMessage>> m_posted;
};

}  // namespace

std::unique_ptr<ContractHarness> MakeContractHarness() { return std::make_unique<X11Harness>(); }

}  // namespace tobrin::test

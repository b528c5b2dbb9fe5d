/*
 * Binds the contract suite to the X11 platform over xcb. Construction opens the display, aborting
 * when there is none, then makes a fresh mkdtemp folder current; destruction returns to the
 * previous folder and removes what WriteFile wrote. WithOpenBox runs MessageBoxA on a second
 * thread. It finds the box as a viewable top-level client that is transient for the owner, and
 * closes it with the window manager's delete message. TakePosted reads client messages off the
 * binding's connection and files them per window in m_posted until they are taken.
 */
#include <unistd.h>
#include <xcb/xcb.h>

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
#include "platform/x11/common/x_atoms.h"
#include "platform/x11/common/xcb_owned.h"
#include "platform/x11/window_scan.h"
#include "platform/x11/x11_platform.h"

namespace tobrin::test {

namespace {

std::string ProgramFolder() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  // readlink does not terminate the path, so its length is passed explicitly. A failure (-1) gives
  // an empty path.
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
    // mkdtemp replaces the XXXXXX in place, which is why the template is a writable array.
    m_folder = ::mkdtemp(folder);
    char current[4096];
    m_previousFolder = ::getcwd(current, sizeof current);
    if (::chdir(m_folder.c_str()) != 0) std::abort();
  }

  ~X11Harness() override {
    // If the previous folder cannot be restored, the files and folder are left as they are.
    if (::chdir(m_previousFolder.c_str()) != 0) return;
    for (const std::string& name : m_files) std::remove((m_folder + "/" + name).c_str());
    ::rmdir(m_folder.c_str());
  }

  Platform& GetPlatform() override { return m_platform; }
  HINSTANCE Module() override { return X11Platform::kModule; }

  void WriteFile(const std::string& name, const std::string& bytes) override {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // anything reads it.
    std::ofstream(name, std::ios::binary) << bytes;
    m_files.push_back(name);
  }

  std::string StartableCommand() override {
    return ProgramFolder() + "/tobrin_bonus_standin --contract";  // both in bin
  }

  int WithOpenBox(HWND hWndOwner, LPCSTR lpText, LPCSTR lpCaption,
                  const std::function<void(HWND)>& whileOpen) override {
    std::atomic<bool> done{false};
    int nResult = 0;
    std::thread boxThread([&] {
      nResult = m_platform.MessageBoxA(hWndOwner, lpText, lpCaption, MB_OK);
      done = true;
    });
    // The box runs on a connection of its own; this thread looks for it on the binding's.
    xcb_connection_t* connection = m_platform.Connection();
    const x11::Atoms& atoms = m_platform.GetAtoms();
    // An HWND here carries an X window id as a pointer-sized integer.
    const xcb_window_t owner =
        static_cast<xcb_window_t>(reinterpret_cast<std::uintptr_t>(hWndOwner));
    xcb_window_t box = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The search also stops once the box thread has finished.
    while (box == 0 && !done && std::chrono::steady_clock::now() < deadline) {
      for (const x11::ClientWindow& client : x11::ScanTopLevelClients(
               connection, m_platform.Root(), atoms, x11::kTransientFor | x11::kViewable)) {
        // If several clients match, the last one scanned is taken.
        if (client.transientFor == owner && client.viewable) box = client.window;
      }
      if (box == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (box != 0) {
      whileOpen(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(box)));
      // The window manager's close, which the box takes as OK.
      xcb_client_message_event_t close{};
      close.response_type = XCB_CLIENT_MESSAGE;
      close.window = box;
      close.type = atoms.WM_PROTOCOLS;
      close.format = 32;
      close.data.data32[0] = atoms.WM_DELETE_WINDOW;
      close.data.data32[1] = XCB_CURRENT_TIME;
      // With an empty event mask, the event goes to the client that created the box window.
      xcb_send_event(connection, 0, box, XCB_EVENT_MASK_NO_EVENT,
                     reinterpret_cast<const char*>(&close));
      xcb_flush(connection);
    }
    boxThread.join();
    return nResult;
  }

  std::vector<PostedMessage> TakePosted(HWND hWnd) override {
    xcb_connection_t* connection = m_platform.Connection();
    // A round trip: whatever was sent to this client before now has arrived.
    x11::TakeReply(connection, xcb_get_input_focus(connection), xcb_get_input_focus_reply);
    while (x11::XcbOwned<xcb_generic_event_t> event{xcb_poll_for_event(connection)}) {
      // The 0x7F mask drops the bit that marks events delivered by SendEvent, so sent client
      // messages are recognised too.
      if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) continue;
      const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
      // Only format 32 carries wParam and lParam as data32[0] and data32[1].
      if (message->format != 32) continue;
      m_posted[message->window].push_back({static_cast<UINT>(message->type),
                                           static_cast<WPARAM>(message->data.data32[0]),
                                           static_cast<LPARAM>(message->data.data32[1])});
    }
    std::vector<PostedMessage> taken;
    // The swap empties the window's list. It creates an empty entry for a window that had none.
    taken.swap(m_posted[static_cast<xcb_window_t>(reinterpret_cast<std::uintptr_t>(hWnd))]);
    return taken;
  }

 private:
  X11Platform m_platform;
  std::string m_folder;
  std::string m_previousFolder;
  std::vector<std::string> m_files;
  std::map<xcb_window_t, std::vector<PostedMessage>> m_posted;
};

}  // namespace

std::unique_ptr<ContractHarness> MakeContractHarness() { return std::make_unique<X11Harness>(); }

}  // namespace tobrin::test

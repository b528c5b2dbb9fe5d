#include "platform/x11/x11_platform.h"

#include <cstring>
#include <string>

#include "platform/shared/ascii_case.h"
#include "platform/x11/common/client_message.h"
#include "platform/x11/common/xcb_owned.h"
#include "platform/x11/window_handle.h"
#include "platform/x11/window_scan.h"

namespace tobrin {

namespace {
using x11::AsWindow;
using x11::MakeClientMessage;
using x11::TakeReply;
}  // namespace

UINT X11Platform::RegisterWindowMessageA(LPCSTR lpString) {
  // As on Win32: no empty names, none of 256 characters or more, and letter case does not
  // matter, so the atom is interned under the name in capitals.
  if (lpString == nullptr || *lpString == '\0' || std::strlen(lpString) >= 256) return 0;
  const std::string name = ToUpperAscii(lpString);
  xcb_atom_t atom = XCB_ATOM_NONE;
  if (!m_atoms) {
    // The first name goes out with the program's own atoms: one round trip for all.
    m_atoms = x11::InternAtoms(m_connection, name.c_str(), &atom);
    AskForStartRecords();
  } else if (const auto reply =
                 TakeReply(m_connection,
                           xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(name.size()),
                                           name.c_str()),
                           xcb_intern_atom_reply)) {
    atom = reply->atom;
  }
  return static_cast<UINT>(atom);
}

BOOL X11Platform::PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  const auto lParamBits = static_cast<std::uint32_t>(lParam);
  xcb_client_message_event_t event;
  // No event mask: the event goes to the client that made the window.
  if (hWnd != HWND_BROADCAST) {
    const xcb_window_t target = AsWindow(hWnd);
    return x11::Succeeded(
               m_connection,
               xcb_send_event_checked(m_connection, 0, target, XCB_EVENT_MASK_NO_EVENT,
                                      MakeClientMessage(event, target, Msg, wParam, lParamBits)))
               ? TRUE
               : FALSE;
  }
  // Scanned now, afresh: a window made, shown or framed while a box was open gets the notice
  // too. A window that vanishes on the way does not fail a broadcast; its error is never read.
  // A connection the server closed meanwhile (xkill on the hidden window) is opened again once:
  // the notice is the caller's sign to go on.
  for (int attempt = 0; attempt < 2; ++attempt) {
    for (const x11::ClientWindow& client :
         x11::ScanTopLevelClients(m_connection, m_root, GetAtoms(), x11::kNoDetail)) {
      xcb_send_event(m_connection, 0, client.window, XCB_EVENT_MASK_NO_EVENT,
                     MakeClientMessage(event, client.window, Msg, wParam, lParamBits));
    }
    if (xcb_flush(m_connection) > 0 && xcb_connection_has_error(m_connection) == 0) break;
    if (attempt > 0 || m_displayLost || !Reopen()) {
      SayDisplayLost("the notice could not be sent");
      return FALSE;
    }
  }
  return TRUE;
}

}  // namespace tobrin

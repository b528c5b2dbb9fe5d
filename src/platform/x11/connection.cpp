#include "platform/x11/x11_platform.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/x11/common/xcb_owned.h"

namespace tobrin {

namespace {
using x11::TakeReply;

// The folder the program runs from: a command's bare name is looked for there first.
std::string ProgramFolder() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  const std::string file(path, static_cast<std::size_t>(n));
  return file.substr(0, file.find_last_of('/'));
}
}  // namespace

X11Platform::X11Platform() = default;

X11Platform::~X11Platform() { Close(); }

bool X11Platform::Open() {
  int screenNumber = 0;
  m_connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(m_connection) != 0) {
    xcb_disconnect(m_connection);
    m_connection = nullptr;
    return false;
  }
  // The screen's size comes with the connection: no need to ask.
  xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
  for (int i = 0; i < screenNumber && screen.rem > 1; ++i) xcb_screen_next(&screen);
  m_root = screen.data->root;
  m_screenWidth = screen.data->width_in_pixels;
  m_screenHeight = screen.data->height_in_pixels;
  m_whitePixel = screen.data->white_pixel;
  m_programFolder = ProgramFolder();
  return true;
}

bool X11Platform::Reopen() {
  DropStartRecords();
  xcb_connection_t* const closed = m_connection;
  m_connection = nullptr;
  // The atoms are the server's, the same on any connection.
  if (!Open()) {
    // Kept: every request on it fails quietly, where none at all would crash.
    m_connection = closed;
    return false;
  }
  xcb_disconnect(closed);
  return true;
}

void X11Platform::KeepDisplay() {
  if (m_displayLost ||
      TakeReply(m_connection, xcb_get_input_focus(m_connection), xcb_get_input_focus_reply)) {
    return;
  }
  if (!Reopen()) SayDisplayLost("the run did not finish");
}

void X11Platform::SayDisplayLost(const char* what) {
  if (!m_displayLost) {
    std::fprintf(stderr, "tobrin: the connection to the X display was closed: %s\n", what);
  }
  m_displayLost = true;
}

void X11Platform::Close() {
  if (m_connection == nullptr) return;
  // One round trip: the server has read everything sent before the connection goes, the
  // notice among it. Without it the server may drop what it had not read yet.
  DropStartRecords();
  if (xcb_connection_has_error(m_connection) == 0) {
    TakeReply(m_connection, xcb_get_input_focus(m_connection), xcb_get_input_focus_reply);
  }
  xcb_disconnect(m_connection);
  m_connection = nullptr;
}

const x11::Atoms& X11Platform::GetAtoms() {
  if (!m_atoms) {
    m_atoms = x11::InternAtoms(m_connection);
    AskForStartRecords();
  }
  return *m_atoms;
}

UINT X11Platform::SetErrorMode(UINT uMode) {
  // Nothing on Linux shows a system box for a missing disc: the mode is only kept.
  const UINT uPrevious = m_uErrorMode;
  m_uErrorMode = uMode;
  return uPrevious;
}

}  // namespace tobrin

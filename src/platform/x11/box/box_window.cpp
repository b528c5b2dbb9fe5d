/*
 * Makes and owns the box's X window and its graphics context, and writes the properties that
 * window managers and outside test programs read from it. Create must come first, because every
 * other method works on m_window. Box::Open then sets the hints and probe properties before Map,
 * so that they are in place when a window manager first sees the window. MapAgainAfter lets a
 * caller ask for the map again on a timer held in its own variable. The destructor frees only what
 * Create got to make.
 */
#include "platform/x11/box/box_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <string>
#include <vector>

#include "platform/x11/common/text_encoding.h"

namespace tobrin::x11 {

namespace {

// Stores the bytes as a format-8 property, replacing any earlier value; the length is the byte
// count, so UTF-8 text goes in whole.
void SetText(Display* display, Window window, Atom property, Atom type, const std::string& text) {
  XChangeProperty(display, window, property, type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()),
                  static_cast<int>(text.size()));
}

}  // namespace

// The GC goes before the window it was made for. Each is freed only when it exists, so an object
// whose Create failed halfway is still destroyed without error.
BoxWindow::~BoxWindow() {
  if (m_gc != nullptr) XFreeGC(m_display, m_gc);
  if (m_window != 0) XDestroyWindow(m_display, m_window);
}

// The event mask is set in the creation request itself, so no Expose or key event can come before
// it is selected. A window the server refuses still gets an id here; the refusal comes back later
// as an error, which Box::Open checks before mapping.
bool BoxWindow::Create(const ScreenArea& at, const BoxLayout& layout, unsigned long background) {
  XSetWindowAttributes attributes{};
  attributes.background_pixel = background;
  attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                          ButtonReleaseMask | StructureNotifyMask;
  m_window = XCreateWindow(m_display, RootWindow(m_display, m_screen), at.x, at.y,
                           static_cast<unsigned>(layout.width),
                           static_cast<unsigned>(layout.height), 0, CopyFromParent, InputOutput,
                           CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  if (m_window == 0) return false;
  // A GC with all default values (no value mask), made on the window so it matches its depth.
  m_gc = XCreateGC(m_display, m_window, 0, nullptr);
  return m_gc != nullptr;
}

void BoxWindow::SetWindowManagerHints(const MessageBoxRequest& request, const BoxLayout& layout) {
  // WM_NAME is Latin-1 text; _NET_WM_NAME carries the caption whole.
  SetText(m_display, m_window, XA_WM_NAME, XA_STRING, Utf8ToLatin1(request.caption));
  SetText(m_display, m_window, m_atoms.NET_WM_NAME, m_atoms.UTF8_STRING, request.caption);
  // Kept in local strings because XClassHint holds non-const char pointers.
  std::string resName = "tobrin";
  std::string resClass = "TobrinMessageBox";
  XClassHint classHint{resName.data(), resClass.data()};
  XSetClassHint(m_display, m_window, &classHint);
  if (request.owner != 0) XSetTransientForHint(m_display, m_window, request.owner);

  // Each property holds a single atom, format 32, so the window is typed a dialog and starts
  // modal.
  Atom dialog = m_atoms.NET_WM_WINDOW_TYPE_DIALOG;
  XChangeProperty(m_display, m_window, m_atoms.NET_WM_WINDOW_TYPE, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&dialog), 1);
  Atom modal = m_atoms.NET_WM_STATE_MODAL;
  XChangeProperty(m_display, m_window, m_atoms.NET_WM_STATE, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&modal), 1);
  Atom deleteWindow = m_atoms.WM_DELETE_WINDOW;
  // With WM_DELETE_WINDOW a window manager's close button sends a ClientMessage instead of killing
  // the box's connection.
  XSetWMProtocols(m_display, m_window, &deleteWindow, 1);

  // Fixed size, centred where it was placed.
  XSizeHints size{};
  // Equal minimum and maximum keep the size fixed: a 400 by 150 layout gives both bounds 400 by
  // 150.
  size.flags = PPosition | PMinSize | PMaxSize | PWinGravity;
  size.min_width = size.max_width = layout.width;
  size.min_height = size.max_height = layout.height;
  size.win_gravity = CenterGravity;
  XSetWMNormalHints(m_display, m_window, &size);
  XWMHints hints{};
  // Input True asks the window manager to give the box the keyboard focus.
  hints.flags = InputHint | StateHint;
  hints.input = True;
  hints.initial_state = NormalState;
  XSetWMHints(m_display, m_window, &hints);

  // A 16 by 16 icon is 2 + 256 = 258 items (width, height, then pixels), copied to 258 longs,
  // which is what Xlib reads for format 32 even where long is 64 bits.
  if (request.windowIconItems > 0) {
    // Xlib takes format-32 items as longs.
    const std::vector<long> icon(request.windowIcon, request.windowIcon + request.windowIconItems);
    XChangeProperty(m_display, m_window, m_atoms.NET_WM_ICON, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(icon.data()),
                    static_cast<int>(icon.size()));
  }
}

void BoxWindow::SetProbeProperties(const MessageBoxRequest& request, const BoxLayout& layout) {
  SetText(m_display, m_window, m_atoms.TOBRIN_MESSAGE_TEXT, m_atoms.UTF8_STRING, request.text);
  // The icon as a plain ASCII name, so a probe can compare strings.
  const char* icon = request.icon == MessageBoxIcon::kError         ? "error"
                     : request.icon == MessageBoxIcon::kInformation ? "information"
                                                                    : "none";
  SetText(m_display, m_window, m_atoms.TOBRIN_MESSAGE_ICON, XA_STRING, icon);
  // The button's rectangle as four CARDINALs: x, y, width, height.
  long button[4] = {layout.buttonX, layout.buttonY, layout.buttonWidth, layout.buttonHeight};
  XChangeProperty(m_display, m_window, m_atoms.TOBRIN_MESSAGE_BUTTON, XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(button), 4);
}

void BoxWindow::Map() {
  // The flush sends the request now, rather than when the event loop next reads.
  XMapRaised(m_display, m_window);
  XFlush(m_display);
}

void BoxWindow::MapAgainAfter(std::chrono::steady_clock::time_point& next) {
  // The deadline lives in the caller's variable, so each call checks WM_STATE at most once per
  // kMapAgain.
  if (std::chrono::steady_clock::now() < next) return;
  next = std::chrono::steady_clock::now() + kMapAgain;
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* state = nullptr;
  // A length of 0 fetches no data: only whether WM_STATE exists, seen in the returned type (None
  // when it does not).
  XGetWindowProperty(m_display, m_window, m_atoms.WM_STATE, 0, 0, False, AnyPropertyType, &type,
                     &format, &items, &after, &state);
  if (state != nullptr) XFree(state);
  if (type != None) return;  // taken in: the window manager shows it in its own time
  Map();
}

void BoxWindow::TakeFocus() {
  // With no window manager nobody else gives it; a window manager is asked.
  XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
  XEvent activate{};
  activate.xclient.type = ClientMessage;
  activate.xclient.window = m_window;
  activate.xclient.message_type = m_atoms.NET_ACTIVE_WINDOW;
  activate.xclient.format = 32;
  // 1 marks the request as coming from an application, as EWMH defines it.
  activate.xclient.data.l[0] = 1;  // from an application
  activate.xclient.data.l[1] = CurrentTime;
  // Sent to the root with the substructure masks, the mask a window manager selects on the root,
  // so that it receives the request.
  XSendEvent(m_display, RootWindow(m_display, m_screen), False,
             SubstructureNotifyMask | SubstructureRedirectMask, &activate);
}

bool BoxWindow::IsDestroyedBy(const XEvent& event) const {
  return event.type == DestroyNotify && event.xdestroywindow.window == m_window;
}

}  // namespace tobrin::x11

#include "platform/x11/box/toolkit_box.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/x11/box/gtk_library.h"

namespace tobrin::x11 {

namespace {

// What the child tells its parent on their pipe (the dialog made and handed to GTK to show),
// and how it ends when it could not get that far.
constexpr char kShown = 'S';
constexpr int kCannotLoad = 3;
constexpr int kCannotInit = 4;
constexpr int kTooLarge = 5;
constexpr int kNoTrueColour = 6;

// GdkEventKey's first fields, as GTK 3 lays them out.
struct KeyEvent {
  int type;
  void* window;
  std::int8_t sendEvent;
  std::uint32_t time;
  unsigned state;
  unsigned keyval;
};
constexpr unsigned kReturn = 0xff0d, kKpEnter = 0xff8d, kSpace = 0x20, kEscape = 0xff1b;

struct Dialog {
  const GtkLibrary* gtk;
  const MessageBoxRequest* request;
  void* widget;
  unsigned keyDown = 0;
  bool mapped = false;
};

void SetText(Display* display, unsigned long window, const char* name, Atom type,
             const std::string& text) {
  XChangeProperty(display, window, XInternAtom(display, name, False), type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()),
                  static_cast<int>(text.size()));
}

// The same test-hook properties the drawn box has: what it says, and where OK is.
void SetProbeProperties(Dialog& dialog, Display* display, unsigned long window) {
  const GtkLibrary& gtk = *dialog.gtk;
  const MessageBoxRequest& request = *dialog.request;
  SetText(display, window, "_TOBRIN_MESSAGE_TEXT", XInternAtom(display, "UTF8_STRING", False),
          request.text);
  SetText(display, window, "_TOBRIN_MESSAGE_ICON", XA_STRING,
          request.icon == MessageBoxIcon::kError         ? "error"
          : request.icon == MessageBoxIcon::kInformation ? "information"
                                                         : "none");
  void* ok = gtk.dialog_get_widget_for_response(dialog.widget, GtkLibrary::kResponseOk);
  int x = 0, y = 0;
  if (ok != nullptr) gtk.widget_translate_coordinates(ok, dialog.widget, 0, 0, &x, &y);
  // In the window's pixels: GTK lays out in its own, GDK_SCALE times fewer.
  const long scale = gtk.widget_get_scale_factor(dialog.widget);
  long button[4] = {scale * x, scale * y,
                    scale * (ok != nullptr ? gtk.widget_get_allocated_width(ok) : 0),
                    scale * (ok != nullptr ? gtk.widget_get_allocated_height(ok) : 0)};
  XChangeProperty(display, window, XInternAtom(display, "_TOBRIN_MESSAGE_BUTTON", False),
                  XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(button), 4);
}

// Laid out (before it is first mapped, and again on every change): where OK now stands.
void OnAllocated(void*, void*, Dialog* dialog) {
  const GtkLibrary& gtk = *dialog->gtk;
  void* window = gtk.widget_get_window(dialog->widget);
  if (window == nullptr) return;  // laid out while it was being realized: done again after
  SetProbeProperties(*dialog, gtk.x11_display_get_xdisplay(gtk.display_get_default()),
                     gtk.x11_window_get_xid(window));
}

int OnMapped(void*, void*, Dialog* dialog) {
  if (dialog->mapped) return 0;
  dialog->mapped = true;
  const GtkLibrary& gtk = *dialog->gtk;
  Display* display = gtk.x11_display_get_xdisplay(gtk.display_get_default());
  const unsigned long window = gtk.x11_window_get_xid(gtk.widget_get_window(dialog->widget));
  // With no window manager nobody else gives it the focus.
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XFlush(display);
  return 0;
}

// Until it has been shown, the dialog is mapped again every 5 s unless a window manager has taken
// it in (WM_STATE): one that hung and was replaced lost the first request, and its successor
// only takes in windows already shown.
int MapAgainUntilShown(void* data) {
  auto* dialog = static_cast<Dialog*>(data);
  if (dialog->mapped) return 0;  // shown: no more
  const GtkLibrary& gtk = *dialog->gtk;
  Display* display = gtk.x11_display_get_xdisplay(gtk.display_get_default());
  const unsigned long window = gtk.x11_window_get_xid(gtk.widget_get_window(dialog->widget));
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* state = nullptr;
  XGetWindowProperty(display, window, XInternAtom(display, "WM_STATE", False), 0, 0, False,
                     AnyPropertyType, &type, &format, &items, &after, &state);
  if (state != nullptr) XFree(state);
  if (type == None) {
    XMapRaised(display, window);
    XFlush(display);
  }
  return 1;
}

// OK is answered when the key that pressed it is let go, so that its release does not reach
// the next window.
int OnKeyPress(void*, KeyEvent* event, Dialog* dialog) {
  const unsigned key = event->keyval;
  if (key != kReturn && key != kKpEnter && key != kSpace && key != kEscape) return 0;
  dialog->keyDown = key;
  return 1;
}
int OnKeyRelease(void*, KeyEvent* event, Dialog* dialog) {
  if (dialog->keyDown == 0 || event->keyval != dialog->keyDown) return 0;
  dialog->gtk->dialog_response(dialog->widget, GtkLibrary::kResponseOk);
  return 1;
}

// The program's icon as GdkPixbufs: _NET_WM_ICON holds width, height and ARGB pixels per image.
GtkLibrary::GList* IconList(const GtkLibrary& gtk, const MessageBoxRequest& request,
                            std::vector<std::vector<unsigned char>>& pixels) {
  GtkLibrary::GList* list = nullptr;
  const std::uint32_t* item = request.windowIcon;
  const std::uint32_t* end = request.windowIcon + request.windowIconItems;
  while (item != nullptr && end - item >= 2) {
    const std::uint32_t width = item[0], height = item[1];
    if (width == 0 || height == 0 || width > 1024 || height > 1024 ||
        static_cast<std::uint64_t>(end - item - 2) < std::uint64_t{width} * height) {
      break;
    }
    std::vector<unsigned char>& rgba = pixels.emplace_back(std::size_t{width} * height * 4);
    for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
      const std::uint32_t argb = item[2 + i];
      rgba[4 * i] = static_cast<unsigned char>(argb >> 16);
      rgba[4 * i + 1] = static_cast<unsigned char>(argb >> 8);
      rgba[4 * i + 2] = static_cast<unsigned char>(argb);
      rgba[4 * i + 3] = static_cast<unsigned char>(argb >> 24);
    }
    void* pixbuf = gtk.pixbuf_new_from_data(rgba.data(), GtkLibrary::kColorspaceRgb, 1, 8,
                                            static_cast<int>(width), static_cast<int>(height),
                                            static_cast<int>(width * 4), nullptr, nullptr);
    if (pixbuf != nullptr) list = gtk.list_append(list, pixbuf);
    item += 2 + std::size_t{width} * height;
  }
  return list;
}

// Whether a screen reader could be reached: the accessibility bus is found through the session
// bus. Without one, GTK's accessibility module would start a session bus of its own
// (dbus-launch), which outlives the box.
bool SessionBusReachable() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS")) return *address != '\0';
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat socket {};
  return runtime != nullptr && ::stat((std::string(runtime) + "/bus").c_str(), &socket) == 0 &&
         S_ISSOCK(socket.st_mode);
}

// The child's whole life: the dialog, until it is answered.
[[noreturn]] void RunDialog(const MessageBoxRequest& request, int shownPipe, pid_t parent) {
  // The box goes with the run it belongs to, however that ends.
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != parent) ::_exit(0);
  // Nothing of the parent's stays open here (its X connection above all): whatever GTK does on
  // its way out cannot touch it.
  for (int fd = 3; fd < 1024; ++fd) {
    if (fd != shownPipe) ::close(fd);
  }
  if (!SessionBusReachable()) ::setenv("NO_AT_BRIDGE", "1", 1);
  // Core input events rather than XInput 2's: a box of one button needs nothing XInput 2 adds
  // (smooth scrolling, touch), and tools that drive a window by the events they send it
  // (xdotool's --window, switch-access tools) reach it as they reach the drawn box.
  ::setenv("GDK_CORE_DEVICE_EVENTS", "1", 1);
  const GtkLibrary* gtk = GtkLibrary::Get(nullptr);
  if (gtk == nullptr) ::_exit(kCannotLoad);
  gtk->disable_setlocale();
  // An X11 window, whatever else the desktop offers: it is owned by tobrin's X11 window.
  gtk->set_allowed_backends("x11");
  if (gtk->init_check(nullptr, nullptr) == 0) ::_exit(kCannotInit);
  // GTK draws for true-colour screens: on a screen of colormap cells (8 bits a pixel) whose cells
  // another client has taken, its dialog came out black. The drawn box copes with both.
  void* gdkDisplay = gtk->display_get_default();
  Display* display = gtk->x11_display_get_xdisplay(gdkDisplay);
  if (DefaultVisual(display, DefaultScreen(display))->c_class != TrueColor) {
    ::_exit(kNoTrueColour);
  }
  const int type = request.icon == MessageBoxIcon::kError         ? GtkLibrary::kMessageError
                   : request.icon == MessageBoxIcon::kInformation ? GtkLibrary::kMessageInfo
                                                                  : GtkLibrary::kMessageOther;
  Dialog dialog{gtk, &request, nullptr};
  dialog.widget = gtk->message_dialog_new(nullptr, GtkLibrary::kDialogModal, type,
                                          GtkLibrary::kButtonsOk, "%s", request.text.c_str());
  gtk->window_set_title(dialog.widget, request.caption.c_str());
  // Screen readers name the dialog by its caption, as they do a Windows message box, and its icon
  // by what it says.
  gtk->atk_object_set_name(gtk->widget_get_accessible(dialog.widget), request.caption.c_str());
  if (request.icon != MessageBoxIcon::kNone) {
    const bool error = request.icon == MessageBoxIcon::kError;
    void* image = gtk->image_new_from_icon_name(error ? "dialog-error" : "dialog-information",
                                                GtkLibrary::kIconSizeDialog);
    gtk->atk_object_set_name(gtk->widget_get_accessible(image), error ? "Error" : "Information");
    gtk->message_dialog_set_image(dialog.widget, image);
    gtk->widget_show(image);
  }
  gtk->window_set_wmclass(dialog.widget, "tobrin", "TobrinMessageBox");
  gtk->window_set_position(dialog.widget, GtkLibrary::kWinPosCenter);
  std::vector<std::vector<unsigned char>> pixels;
  if (GtkLibrary::GList* icons = IconList(*gtk, request, pixels)) {
    gtk->window_set_icon_list(dialog.widget, icons);
    for (GtkLibrary::GList* icon = icons; icon != nullptr; icon = icon->next) {
      gtk->object_unref(icon->data);
    }
    gtk->list_free(icons);
  }
  gtk->dialog_set_default_response(dialog.widget, GtkLibrary::kResponseOk);
  gtk->signal_connect_data(dialog.widget, "size-allocate",
                           reinterpret_cast<GtkLibrary::Callback>(&OnAllocated), &dialog, nullptr,
                           1);
  gtk->signal_connect_data(dialog.widget, "map-event",
                           reinterpret_cast<GtkLibrary::Callback>(&OnMapped), &dialog, nullptr, 1);
  gtk->signal_connect_data(dialog.widget, "key-press-event",
                           reinterpret_cast<GtkLibrary::Callback>(&OnKeyPress), &dialog, nullptr,
                           0);
  gtk->signal_connect_data(dialog.widget, "key-release-event",
                           reinterpret_cast<GtkLibrary::Callback>(&OnKeyRelease), &dialog, nullptr,
                           0);
  // GTK takes the desktop's font settings as they are: with no font at all, or an absurd
  // Xft.dpi, its box is taller than any screen. tobrin's own box bounds both.
  GtkLibrary::Requisition natural{};
  gtk->widget_get_preferred_size(dialog.widget, nullptr, &natural);
  void* screen = gtk->screen_get_default();
  if (natural.width > gtk->screen_get_width(screen) ||
      natural.height > gtk->screen_get_height(screen)) {
    ::_exit(kTooLarge);
  }
  gtk->widget_realize(dialog.widget);
  OnAllocated(nullptr, nullptr, &dialog);
  if (request.owner != 0) {
    if (void* owner = gtk->x11_window_foreign_new_for_display(gdkDisplay, request.owner)) {
      gtk->gdk_window_set_transient_for(gtk->widget_get_window(dialog.widget), owner);
    }
  }
  gtk->timeout_add(5000, &MapAgainUntilShown, &dialog);
  // From here on the dialog is GTK's to show: however it ends (answered, destroyed by another
  // client, its connection closed), the run goes on as for an answered box.
  const ssize_t written = ::write(shownPipe, &kShown, 1);
  (void)written;
  ::close(shownPipe);
  gtk->dialog_run(dialog.widget);
  ::_exit(0);
}

}  // namespace

ToolkitBoxResult RunToolkitBox(const MessageBoxRequest& request, std::string& why) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    why = "no pipe for GTK's box";
    return ToolkitBoxResult::kUnavailable;
  }
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    RunDialog(request, pipeFds[1], parent);
  }
  ::close(pipeFds[1]);
  if (child < 0) {
    ::close(pipeFds[0]);
    why = "no process for GTK's box";
    return ToolkitBoxResult::kUnavailable;
  }
  char said = 0;
  ssize_t n;
  do {
    n = ::read(pipeFds[0], &said, 1);
  } while (n < 0 && errno == EINTR);
  const bool shown = n == 1 && said == kShown;
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // Handed to GTK and then ended, however it ended (its window destroyed by another client, its
  // connection closed under it): answered, as the drawn box is.
  if (shown) return ToolkitBoxResult::kAnswered;
  if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotLoad) {
    why = "GTK 3 (libgtk-3.so.0) cannot be loaded";
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotInit) {
    why = "GTK 3 cannot open the display";
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == kNoTrueColour) {
    why = "GTK's box needs a true-colour screen";
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == kTooLarge) {
    why = "GTK's box would not fit the screen with the desktop's fonts";
  } else if (WIFSIGNALED(status)) {
    why =
        std::string("GTK's box ended before it was shown (") + ::strsignal(WTERMSIG(status)) + ")";
  } else {
    why = "GTK's box ended before it was shown (status " +
          std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
  }
  return ToolkitBoxResult::kUnavailable;
}

}  // namespace tobrin::x11

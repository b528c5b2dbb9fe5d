/*
 * Finds the rectangle of the monitor the pointer is on, and where a box of a given size goes when
 * centred on it. libxcb-randr is loaded at run time, once per process; whenever it, the extension,
 * the pointer query or the monitor list is missing, MonitorUnderPointer answers with the whole
 * screen. OnScreen clips a monitor to the screen, and PlaceOnMonitor centres within that clip and
 * keeps the box's top left inside the screen. Sums of coordinates and sizes are done in long long
 * so they cannot overflow int.
 */
#include "platform/x11/box/monitor_area.h"

#include <xcb/randr.h>

#include <algorithm>

#include "platform/x11/box/loaded_library.h"
#include "platform/x11/common/xcb_owned.h"

namespace tobrin::x11 {

namespace {

// The few functions of libxcb-randr the box needs.
struct RandrLibrary {
  // xcb_randr_id is a variable, not a function: dlsym gives its address, which is what xcb's
  // extension calls expect.
  xcb_extension_t* id;
  xcb_randr_get_monitors_cookie_t (*GetMonitors)(xcb_connection_t*, xcb_window_t, uint8_t);
  xcb_randr_get_monitors_reply_t* (*GetMonitorsReply)(xcb_connection_t*,
                                                      xcb_randr_get_monitors_cookie_t,
                                                      xcb_generic_error_t**);
  xcb_randr_monitor_info_iterator_t (*Monitors)(const xcb_randr_get_monitors_reply_t*);
  void (*Next)(xcb_randr_monitor_info_iterator_t*);
};

bool ResolveRandr(void* library, RandrLibrary& randr) {
  return ResolveSymbol(library, "xcb_randr_id", randr.id) &&
         ResolveSymbol(library, "xcb_randr_get_monitors", randr.GetMonitors) &&
         ResolveSymbol(library, "xcb_randr_get_monitors_reply", randr.GetMonitorsReply) &&
         ResolveSymbol(library, "xcb_randr_get_monitors_monitors_iterator", randr.Monitors) &&
         ResolveSymbol(library, "xcb_randr_monitor_info_next", randr.Next);
}

// Half-open: a monitor at x 0 and 1920 wide holds x 1919 but not 1920, so a pointer on the border
// between two monitors falls in the right-hand one.
bool Holds(const ScreenArea& area, int x, int y) {
  return x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
}

}  // namespace

ScreenArea MonitorUnderPointer(xcb_connection_t* connection, xcb_window_t root,
                               const ScreenArea& screen) {
  static RandrLibrary table{};
  static const RandrLibrary* const randr =
      LoadLibraryTable("libxcb-randr.so.0", table, ResolveRandr);
  if (randr == nullptr) return screen;
  // The extension query and the pointer query are both sent before either reply is awaited, so
  // their round trips overlap.
  xcb_prefetch_extension_data(connection, randr->id);
  const auto pointerCookie = xcb_query_pointer(connection, root);
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, randr->id);
  const auto pointer = TakeReply(connection, pointerCookie, xcb_query_pointer_reply);
  if (extension == nullptr || !extension->present || pointer == nullptr) return screen;
  // Monitors as the desktop has them (RandR 1.5); an older server answers with an error.
  xcb_generic_error_t* error = nullptr;
  // The 1 asks for active monitors only.
  XcbOwned<xcb_randr_get_monitors_reply_t> monitors(
      randr->GetMonitorsReply(connection, randr->GetMonitors(connection, root, 1), &error));
  XcbOwned<xcb_generic_error_t> dropped(error);
  if (monitors == nullptr) return screen;
  for (auto monitor = randr->Monitors(monitors.get()); monitor.rem > 0; randr->Next(&monitor)) {
    const ScreenArea area{monitor.data->x, monitor.data->y, monitor.data->width,
                          monitor.data->height};
    // Monitors of zero size are skipped, and of overlapping ones the first in the reply's order
    // wins.
    if (area.width > 0 && area.height > 0 && Holds(area, pointer->root_x, pointer->root_y)) {
      return area;
    }
  }
  return screen;
}

// The overlap of monitor and screen. A monitor at 1920, 0, 1920 by 1080 on a screen of 2560 by
// 1080 gives 1920, 0, 640 by 1080; no overlap gives the whole screen.
ScreenArea OnScreen(const ScreenArea& monitor, const ScreenArea& screen) {
  // In 64 bits: a monitor may be declared 65535 pixels wide at 32767.
  const long long left = std::max<long long>(monitor.x, screen.x);
  const long long top = std::max<long long>(monitor.y, screen.y);
  const long long right =
      std::min<long long>(0LL + monitor.x + monitor.width, 0LL + screen.x + screen.width);
  const long long bottom =
      std::min<long long>(0LL + monitor.y + monitor.height, 0LL + screen.y + screen.height);
  if (right <= left || bottom <= top) return screen;
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
          static_cast<int>(bottom - top)};
}

// On a 1920 by 1080 area a 400 by 150 box goes to 760, 465. When the box is wider than the screen,
// high falls below low and the clamp keeps low: 3000 wide on a 2560-wide screen at 0 gives x 0.
ScreenArea PlaceOnMonitor(const ScreenArea& monitor, const ScreenArea& screen, int width,
                          int height) {
  const auto clampTo = [](long long value, long long low, long long high) {
    return static_cast<int>(std::clamp(value, low, std::max(low, high)));
  };
  const ScreenArea area = OnScreen(monitor, screen);
  ScreenArea placed;
  placed.x = clampTo(area.x + (0LL + area.width - width) / 2, screen.x,
                     0LL + screen.x + screen.width - width);
  placed.y = clampTo(area.y + (0LL + area.height - height) / 2, screen.y,
                     0LL + screen.y + screen.height - height);
  return placed;
}

}  // namespace tobrin::x11

#include "platform/x11/window_scan.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace tobrin::x11 {

namespace {

bool HasProperty(Display* display, Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType,
                                        &type, &format, &count, &after, &data);
  if (data != nullptr) XFree(data);
  return status == Success && type != None;
}

std::vector<Window> Children(Display* display, Window window) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> result;
  if (XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
    result.assign(children, children + count);
  }
  if (children != nullptr) XFree(children);
  return result;
}

// The client inside a frame: the first window, at most three levels down, that has WM_STATE.
Window ClientBelow(Display* display, Window frame, Atom wmState, int depth) {
  if (depth == 0) return 0;
  for (const Window child : Children(display, frame)) {
    if (HasProperty(display, child, wmState)) return child;
    if (const Window client = ClientBelow(display, child, wmState, depth - 1)) return client;
  }
  return 0;
}

}  // namespace

std::vector<Window> TopLevelClients(Display* display, Window root, const Atoms& atoms) {
  std::vector<Window> clients;
  const std::vector<Window> children = Children(display, root);
  // XQueryTree lists bottom to top; Win32 enumerates from the top.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (HasProperty(display, *it, atoms.WM_STATE)) {
      clients.push_back(*it);
    } else if (const Window client = ClientBelow(display, *it, atoms.WM_STATE, 3)) {
      clients.push_back(client);
    } else {
      clients.push_back(*it);  // not managed: hidden, or there is no window manager
    }
  }
  // Where an unmapped window stands among the frames of a window manager means nothing; shown
  // windows come first, as a shown box stands in front of the hidden window that owns it.
  std::stable_partition(clients.begin(), clients.end(), [display](Window client) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, client, &attributes) != 0 &&
           attributes.map_state == IsViewable;
  });
  return clients;
}

std::string WindowTitle(Display* display, Window window, const Atoms& atoms) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, atoms.NET_WM_NAME, 0, 1024, False, atoms.UTF8_STRING,
                         &type, &format, &count, &after, &data) == Success &&
      type == atoms.UTF8_STRING && format == 8 && data != nullptr) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
    return title;
  }
  if (data != nullptr) XFree(data);
  char* name = nullptr;
  if (XFetchName(display, window, &name) != 0 && name != nullptr) {
    title = name;
    XFree(name);
  }
  return title;
}

std::string WindowClass(Display* display, Window window) {
  XClassHint hint{};
  std::string name;
  if (XGetClassHint(display, window, &hint) != 0) {
    if (hint.res_class != nullptr) name = hint.res_class;
    if (hint.res_name != nullptr) XFree(hint.res_name);
    if (hint.res_class != nullptr) XFree(hint.res_class);
  }
  return name;
}

std::vector<unsigned long> LongProperty(Display* display, Window window, Atom property, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> items;
  if (XGetWindowProperty(display, window, property, 0, 65536, False, type, &actualType, &format,
                         &count, &after, &data) == Success &&
      format == 32 && data != nullptr) {
    // Xlib hands format-32 items over as longs.
    const unsigned long* values = reinterpret_cast<unsigned long*>(data);
    items.assign(values, values + count);
  }
  if (data != nullptr) XFree(data);
  return items;
}

}  // namespace tobrin::x11

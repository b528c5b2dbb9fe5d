// Shows tobrin's box on a screen whose colormap is full: takes every free cell of the default
// colormap of an 8-bit (PseudoColor) screen, starts tobrin (which shows its box), and looks at
// the upper right quarter of the box, where the text stands on the face (the icon is at the left,
// the button below). With colour allocations refused, the text must still stand apart from the
// face: the lightest and darkest pixels there differ by at least half the range. Prints what it
// saw; exits 0 when they do, 1 when not, 2 when it could not try.
//
//   tobrin_colormap_probe TOBRIN BOX_TITLE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

extern char** environ;

namespace {

// A mapped top-level window (or the client inside a frame's first level) titled title, or 0.
Window FindTitled(Display* display, const char* title) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    char* name = nullptr;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable && XFetchName(display, children[i], &name) && name) {
      if (std::strcmp(name, title) == 0) found = children[i];
    }
    if (name != nullptr) XFree(name);
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr ||
      DefaultVisual(display, DefaultScreen(display))->c_class != PseudoColor) {
    std::printf("no 8-bit PseudoColor screen\n");
    return 2;
  }
  const Colormap colormap = DefaultColormap(display, DefaultScreen(display));
  unsigned long pixel = 0;
  int taken = 0;
  while (XAllocColorCells(display, colormap, False, nullptr, 0, &pixel, 1)) ++taken;
  XSync(display, False);
  std::printf("took the %d free colormap cells\n", taken);

  char* tobrinArgv[] = {argv[1], nullptr};
  pid_t tobrin = 0;
  if (posix_spawn(&tobrin, argv[1], nullptr, nullptr, tobrinArgv, environ) != 0) return 2;
  Window box = 0;
  for (int i = 0; i < 200 && box == 0; ++i) {
    usleep(50000);
    box = FindTitled(display, argv[2]);
  }
  int result = 2;
  if (box == 0) {
    std::printf("no box titled \"%s\" appeared\n", argv[2]);
  } else {
    usleep(500000);  // let it draw
    XWindowAttributes attributes;
    XGetWindowAttributes(display, box, &attributes);
    XImage* image = XGetImage(display, box, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    std::set<unsigned long> pixels;
    for (int y = 4; image != nullptr && y < attributes.height / 2; ++y) {
      for (int x = attributes.width / 2; x < attributes.width - 4; ++x) {
        pixels.insert(XGetPixel(image, x, y));
      }
    }
    if (image != nullptr) XDestroyImage(image);
    // How light each pixel value looks, from the colormap.
    long lightest = -1, darkest = 1L << 30;
    for (const unsigned long value : pixels) {
      XColor color{};
      color.pixel = value;
      XQueryColor(display, colormap, &color);
      const long luminance = (299L * color.red + 587L * color.green + 114L * color.blue) / 1000;
      lightest = std::max(lightest, luminance);
      darkest = std::min(darkest, luminance);
    }
    std::printf("the text's quarter of the box shows %zu pixel values, luminance %ld to %ld\n",
                pixels.size(), darkest, lightest);
    result = !pixels.empty() && lightest - darkest >= 0x8000 ? 0 : 1;
  }
  kill(tobrin, SIGTERM);
  XCloseDisplay(display);
  return result;
}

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

// The pixel values of the upper right quarter of the box, and how light the lightest and the
// darkest of them look.
struct Quarter {
  std::size_t values = 0;
  long darkest = 0, lightest = 0;
  bool StandsApart() const { return values > 0 && lightest - darkest >= 0x8000; }
};

Quarter ReadTextQuarter(Display* display, Colormap colormap, Window box) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, box, &attributes)) return {};
  XImage* image = XGetImage(display, box, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  std::set<unsigned long> pixels;
  for (int y = 4; image != nullptr && y < attributes.height / 2; ++y) {
    for (int x = attributes.width / 2; x < attributes.width - 4; ++x) {
      pixels.insert(XGetPixel(image, x, y));
    }
  }
  if (image != nullptr) XDestroyImage(image);
  Quarter quarter;
  quarter.values = pixels.size();
  quarter.darkest = 1L << 30;
  quarter.lightest = -1;
  for (const unsigned long value : pixels) {
    XColor color{};
    color.pixel = value;
    XQueryColor(display, colormap, &color);
    const long luminance = (299L * color.red + 587L * color.green + 114L * color.blue) / 1000;
    quarter.lightest = std::max(quarter.lightest, luminance);
    quarter.darkest = std::min(quarter.darkest, luminance);
  }
  return quarter;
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
  // Waits are bounded far beyond what a busy machine takes; each ends as soon as it can.
  constexpr int kTries = 1200, kPauseUs = 50000;  // 60 s
  Window box = 0;
  for (int i = 0; i < kTries && box == 0; ++i) {
    usleep(kPauseUs);
    box = FindTitled(display, argv[2]);
  }
  int result = 2;
  if (box == 0) {
    std::printf("no box titled \"%s\" appeared\n", argv[2]);
  } else {
    // The box draws itself once exposed: look until its text stands apart, or give up.
    Quarter seen;
    for (int i = 0; i < kTries && !seen.StandsApart(); ++i) {
      if (i > 0) usleep(kPauseUs);
      seen = ReadTextQuarter(display, colormap, box);
    }
    std::printf("the text's quarter of the box shows %zu pixel values, luminance %ld to %ld\n",
                seen.values, seen.darkest, seen.lightest);
    result = seen.StandsApart() ? 0 : 1;
  }
  kill(tobrin, SIGTERM);
  XCloseDisplay(display);
  return result;
}

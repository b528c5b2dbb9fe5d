// tobrin_xprobe: looks at the X11 tobrin from outside, as the end-to-end tests do, for people.
//
//   tobrin_xprobe watch [--leave-boxes] MESSAGE_NAME PROGRAM [ARGUMENTS...]
//       Listens for the registered message MESSAGE_NAME, starts the program in the current
//       folder, reports every box it shows (and presses its OK, unless told to leave the boxes
//       to someone else), then the notices and the exit status.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "e2e_common.h"
#include "x_probe.h"

namespace {

using namespace tobrin::xprobe;

int Watch(int argc, char** argv) {
  const bool leaveBoxes = argc > 2 && std::string(argv[2]) == "--leave-boxes";
  if (leaveBoxes) {
    --argc;
    ++argv;
  }
  if (argc < 4) return 2;
  Probe probe;
  probe.Listen(argv[2]);
  const auto started = std::chrono::steady_clock::now();
  char folder[4096];
  const std::vector<std::string> command(argv + 3, argv + argc);
  Process process(command, ::getcwd(folder, sizeof folder));
  if (!process.Started()) {
    std::printf("could not start: %s\n", argv[3]);
    return 1;
  }
  std::set<Window> reported;
  probe.PumpUntil(
      [&] {
        for (const Window box : probe.Boxes()) {
          if (!reported.insert(box).second) continue;
          const BoxReport report = probe.ReadBox(box);
          if (std::getenv("TOBRIN_PROBE_TIMING") != nullptr) {
            std::printf("box painted after %.1f ms (at most; found on the next look)\n",
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                  started)
                            .count());
          }
          std::printf("box: caption \"%s\", text \"%s\", icon %s\n", report.caption.c_str(),
                      tobrin::e2e::EscapedLineBreaks(report.text).c_str(),
                      report.iconOnScreen.c_str());
          if (!leaveBoxes) {
            std::printf("      pressing OK\n");
            probe.PressOk(report, Press::Return);
          }
          std::fflush(stdout);
        }
        return !process.Running();
      },
      60000);
  if (reported.empty()) std::printf("box: none\n");
  double noticeMs = -1;
  probe.PumpUntil(
      [&] {
        if (probe.Notices().empty()) return false;
        noticeMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count();
        return true;
      },
      1500);
  if (probe.Notices().empty()) std::printf("notice: none\n");
  if (noticeMs >= 0 && std::getenv("TOBRIN_PROBE_TIMING") != nullptr)
    std::printf("notice after %.1f ms (at most; found on the next look)\n", noticeMs);
  for (const Probe::Notice& notice : probe.Notices()) {
    std::printf("notice: %s, wParam %ld, lParam %d\n", argv[2], notice.wParam, notice.lParam);
  }
  std::printf("exit code: %d\n", process.ExitStatus());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "watch") return Watch(argc, argv);
  std::fprintf(stderr,
               "usage: tobrin_xprobe watch [--leave-boxes] MESSAGE_NAME PROGRAM [ARGUMENTS...]\n");
  return 2;
}

// tobrin_probe: looks at tobrin from outside, as the end-to-end tests do, for people.
//
//   tobrin_probe watch MESSAGE_NAME COMMAND_LINE...
//       Listens for the registered message MESSAGE_NAME, starts the command line, reports every
//       box that the started program shows (and presses its OK), then the notices and the exit
//       code.
//   tobrin_probe window TITLE [minimized] SECONDS
//       Shows a window of its own with that title for a while.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "e2e_common.h"
#include "probe.h"

namespace {

using namespace tobrin::probe;

int Watch(int argc, char** argv) {
  if (argc < 4) return 2;
  std::string commandLine;
  for (int i = 3; i < argc; ++i) commandLine += (i > 3 ? " " : "") + std::string(argv[i]);

  NoticeListener listener(argv[2]);
  const DWORD started = ::GetTickCount();
  Process process(commandLine, "");
  if (!process.Started()) {
    std::printf("could not start: %s\n", commandLine.c_str());
    return 1;
  }
  std::set<HWND> reported;
  int boxes = 0;
  PumpUntil(
      [&] {
        const HWND box = FindBoxOfProcess(process.Id());
        if (box != nullptr && reported.insert(box).second) {
          const BoxReport report = ReadBox(box);
          std::printf("box: caption \"%s\", text \"%s\", icon %s, owner \"%s\" (%s)\n",
                      report.caption.c_str(), tobrin::e2e::EscapedLineBreaks(report.text).c_str(),
                      IconName(report.icon), ReadWindow(report.owner).title.c_str(),
                      ReadWindow(report.owner).visible ? "visible" : "hidden");
          std::printf("      pressing OK\n");
          PressOk(box);
          ++boxes;
        }
        return !process.Running();
      },
      60000);
  if (boxes == 0) std::printf("box: none\n");
  DWORD noticeMs = 0;
  const bool noticed = PumpUntil(
      [&] {
        if (listener.Notices().empty()) return false;
        noticeMs = ::GetTickCount() - started;
        return true;
      },
      1500);
  if (listener.Notices().empty()) std::printf("notice: none\n");
  if (noticed && std::getenv("TOBRIN_PROBE_TIMING") != nullptr) {
    std::printf("notice after %lu ms (at most; found on the next look)\n",
                static_cast<unsigned long>(noticeMs));
  }
  for (const NoticeListener::Notice& notice : listener.Notices()) {
    std::printf("notice: %s, wParam %lu, lParam %ld\n", argv[2],
                static_cast<unsigned long>(notice.wParam), static_cast<long>(notice.lParam));
  }
  std::printf("exit code: %lu\n", static_cast<unsigned long>(process.ExitCode()));
  return 0;
}

int ShowWindowFor(int argc, char** argv) {
  if (argc < 4) return 2;
  const bool minimized = argc > 4 && std::string(argv[3]) == "minimized";
  const HWND window = MakeWindow(argv[2], minimized);
  PumpUntil(nullptr, static_cast<DWORD>(std::atoi(argv[argc - 1])) * 1000);
  ::DestroyWindow(window);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "watch") return Watch(argc, argv);
  if (command == "window") return ShowWindowFor(argc, argv);
  std::fprintf(stderr,
               "usage: tobrin_probe watch MESSAGE_NAME COMMAND_LINE...\n"
               "       tobrin_probe window TITLE [minimized] SECONDS\n");
  return 2;
}

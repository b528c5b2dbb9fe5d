#include "framework/afx_winapp.h"
#include "framework/command_line_tail.h"
#include "platform/win32/win32_platform.h"

#include <windows.h>

namespace {

bool IsAnsiLeadByte(tobrin::BYTE ch) { return ::IsDBCSLeadByte(ch) != 0; }

}  // namespace

// The program's entry: the framework's entry over the Win32 binding. The tail is cut from the
// process's own command line by the framework, the same way on every binding.
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int nCmdShow) {
  static tobrin::Win32Platform platform;
  tobrin::SetPlatform(&platform);
  return tobrin::AfxWinMain(reinterpret_cast<tobrin::HINSTANCE>(hInstance), nullptr,
                            tobrin::AfxCommandLineTail(::GetCommandLineA(), IsAnsiLeadByte),
                            nCmdShow);
}

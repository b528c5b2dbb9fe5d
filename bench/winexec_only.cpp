// The physical limit on Windows: a program that only starts the command of tobrin.ini.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char command[260] = "";
  ::GetPrivateProfileStringA("Bonus", "Command", "", command, sizeof command, ".\\tobrin.ini");
  return ::WinExec(command, SW_SHOWNORMAL) > 31 ? 0 : 1;
}

// The physical limit on Linux: a program that only starts a program, as tobrin starts the bonus.
#include <spawn.h>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  pid_t pid = 0;
  return posix_spawn(&pid, argv[1], nullptr, nullptr, argv + 1, environ) == 0 ? 0 : 1;
}

#include "platform/x11/command_start.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace tobrin::x11 {

namespace {

constexpr unsigned kStarted = 33;
constexpr unsigned kOutOfMemory = 0;
constexpr unsigned kFileNotFound = 2;
constexpr unsigned kPathNotFound = 3;
constexpr unsigned kBadFormat = 11;

// The environment of the started program: this one, with markEntry ("NAME=mark") in place of
// any mark it had.
std::vector<char*> EnvironmentWithMark(std::string& markEntry) {
  std::vector<char*> environment;
  const std::size_t prefix = sizeof kChainVariable;  // the name and its '='
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, kChainVariable, prefix - 1) == 0 && (*entry)[prefix - 1] == '=') {
      continue;
    }
    environment.push_back(*entry);
  }
  environment.push_back(markEntry.data());
  environment.push_back(nullptr);
  return environment;
}

bool Exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

// A missing file in an existing folder is "not found"; a missing folder on the way is "path
// not found".
unsigned MissingResult(const std::string& path) {
  const std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return kFileNotFound;
  struct stat info;
  const std::string folder = path.substr(0, slash);
  if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return kFileNotFound;
  return kPathNotFound;
}

bool IsRunnable(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// Finds the program a bare name stands for: in this program's own folder, then in the folders of
// PATH, as execvp looks, passing over folders and files that cannot be run. Never in the current
// folder, nor in a relative PATH entry (which is the current folder too): a stranger may have
// placed a program of that name there. Returns the path, or sets *result and returns "".
std::string FindBareName(const std::string& name, const std::string& programFolder,
                         unsigned* result) {
  std::vector<std::string> folders;
  if (!programFolder.empty()) folders.push_back(programFolder);
  if (const char* path = std::getenv("PATH")) {
    const std::string list = path;
    std::string::size_type start = 0;
    for (;;) {
      const std::string::size_type colon = list.find(':', start);
      const std::string folder = list.substr(start, colon - start);
      if (!folder.empty() && folder[0] == '/') folders.push_back(folder);
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
  }
  bool sawUnrunnable = false;
  for (const std::string& folder : folders) {
    const std::string candidate = folder + "/" + name;
    if (IsRunnable(candidate)) return candidate;
    sawUnrunnable = sawUnrunnable || Exists(candidate);
  }
  // As execvp: a file that is there but cannot be run says more than one that is not there.
  *result = sawUnrunnable ? kBadFormat : kFileNotFound;
  return std::string();
}

// Whether a path is this very program (through a link, or a copy's hard link): starting it would
// start it again, without end.
bool IsThisProgram(const struct stat& program) {
  struct stat self;
  return ::stat("/proc/self/exe", &self) == 0 && self.st_dev == program.st_dev &&
         self.st_ino == program.st_ino;
}

unsigned ResultOfErrno(int error) {
  switch (error) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case ENOMEM:
    case EAGAIN:
      return kOutOfMemory;
    default:
      return kBadFormat;  // ENOEXEC, EACCES, EISDIR, ELOOP, ETXTBSY: it cannot be run
  }
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool inQuotes = false;
  for (const char ch : commandLine) {
    if (ch == '"') {
      inQuotes = !inQuotes;
      inWord = true;
    } else if ((ch == ' ' || ch == '\t') && !inQuotes) {
      // Blanks and tabs both separate words, as in the Windows program's start.
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += ch;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

unsigned StartCommandLine(const std::string& commandLine, const std::string& programFolder,
                          const std::optional<ChainLink>& fromDisplay, ChainStart* started,
                          const std::function<void(const ChainLink&)>& beforeStart) {
  std::vector<std::string> words = SplitCommandLine(commandLine);
  if (words.empty() || words[0].empty()) return kFileNotFound;

  std::string program = words[0];
  if (program.find('/') == std::string::npos) {
    unsigned result = kFileNotFound;
    program = FindBareName(program, programFolder, &result);
    if (program.empty()) return result;
  }
  struct stat info;
  if (::stat(program.c_str(), &info) != 0) {
    return errno == ENOENT ? MissingResult(program) : ResultOfErrno(errno);
  }
  if (!S_ISREG(info.st_mode) || ::access(program.c_str(), X_OK) != 0) return kBadFormat;
  if (IsThisProgram(info)) return kBadFormat;
  // A chain ends here, with the bad-format box: what the environment and the display say of
  // the tobrin that started this run's lineage. A current folder that cannot be looked at
  // (removed meanwhile) counts as a folder of its own.
  struct stat currentFolder {};
  ::stat(".", &currentFolder);
  const std::uint64_t nowMs = NowMs();
  ChainLink link{currentFolder.st_dev, currentFolder.st_ino, 1, nowMs};
  for (const std::optional<ChainLink>& earlier :
       {ParseMark(std::getenv(kChainVariable)), fromDisplay}) {
    if (!earlier) continue;
    if (EndsTheChain(*earlier, currentFolder.st_dev, currentFolder.st_ino, nowMs))
      return kBadFormat;
    link.tobrins = std::max(link.tobrins, earlier->tobrins + 1);
  }
  std::string markEntry = std::string(kChainVariable) + "=" + FormatMark(link);
  std::vector<char*> environment = EnvironmentWithMark(markEntry);

  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  if (posix_spawnattr_init(&attributes) != 0) return kOutOfMemory;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    posix_spawnattr_destroy(&attributes);
    return kOutOfMemory;
  }
  // A session of its own, so that the bonus program outlives tobrin and a closed terminal,
  // with the signal state of a freshly started program.
  sigset_t noSignals;
  sigemptyset(&noSignals);
  sigset_t defaults;
  sigfillset(&defaults);
  posix_spawnattr_setsigmask(&attributes, &noSignals);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  if (beforeStart) beforeStart(link);
  pid_t pid = 0;
  const int error =
      posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error == ENOENT) {
    // The file is there (it was just looked at): what is missing is the interpreter its "#!"
    // line names, or the loader of its format. It cannot be started as it is.
    return kBadFormat;
  }
  if (error != 0) return ResultOfErrno(error);
  if (started != nullptr) *started = ChainStart{pid, link};
  return kStarted;
}

}  // namespace tobrin::x11

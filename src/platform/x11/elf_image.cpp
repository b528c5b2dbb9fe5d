/*
 * Checks that an open library is a complete ELF shared object for this machine, reading only its
 * headers with pread. The ELF header must match in magic, class, type and machine. The program and
 * section header tables, and every segment's file bytes, must lie within the size fstat reports.
 */
#include "platform/x11/elf_image.h"

#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace tobrin::x11 {

namespace {

// Reads exactly size bytes at offset, or fails.
bool ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    // pread may return fewer bytes than asked for, so the loop reads on; end of file (0) or an
    // error fails the read.
    const ssize_t n = ::pread(fd, bytes, size, static_cast<off_t>(offset));
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

// Whether count entries of entrySize bytes from offset lie within a file of fileSize bytes.
bool Within(std::uint64_t offset, std::uint64_t count, std::uint64_t entrySize,
            std::uint64_t fileSize) {
  // Dividing first keeps count * entrySize from overflowing. With a 1000-byte file and 56-byte
  // entries, 17 entries fit and 18 fail.
  if (entrySize != 0 && count > fileSize / entrySize) return false;
  return offset <= fileSize && count * entrySize <= fileSize - offset;
}

#if defined(__x86_64__)
constexpr auto kMachine = EM_X86_64;
#elif defined(__i386__)
constexpr auto kMachine = EM_386;
#elif defined(__aarch64__)
constexpr auto kMachine = EM_AARCH64;
#elif defined(__arm__)
constexpr auto kMachine = EM_ARM;
#else
#define TOBRIN_ANY_ELF_MACHINE 1
#endif

}  // namespace

bool IsWholeSharedObject(int fd, const std::string& path, std::string& why) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    why = path + " cannot be read";
    return false;
  }
  const auto fileSize = static_cast<std::uint64_t>(status.st_size);
  ElfW(Ehdr) header{};
  if (!ReadAt(fd, &header, sizeof header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
    why = path + " is not a shared object";
    return false;
  }
  // e_phentsize must equal this build's Phdr size, so that the table can be read straight into
  // ElfW(Phdr) entries below.
  bool kindMatches = header.e_ident[EI_CLASS] == (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) &&
                     header.e_type == ET_DYN && header.e_phentsize == sizeof(ElfW(Phdr));
#ifndef TOBRIN_ANY_ELF_MACHINE
  kindMatches = kindMatches && header.e_machine == kMachine;
#endif
  if (!kindMatches) {
    why = path + " is not a shared object of this machine";
    return false;
  }
  bool whole = Within(header.e_phoff, header.e_phnum, header.e_phentsize, fileSize) &&
               Within(header.e_shoff, header.e_shnum, header.e_shentsize, fileSize);
  if (whole) {
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    whole = ReadAt(fd, segments.data(), segments.size() * sizeof(ElfW(Phdr)), header.e_phoff);
    for (const ElfW(Phdr) & segment : segments) {
      // Each segment's p_filesz bytes from p_offset, taken as one entry, must end within the file.
      whole = whole && Within(segment.p_offset, 1, segment.p_filesz, fileSize);
    }
  }
  if (!whole) why = path + " is cut short";
  return whole;
}

}  // namespace tobrin::x11

#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace tobrin::x11 {

// An icon of the program: its images as _NET_WM_ICON data. An HICON of the X11 binding points
// to one.
struct IconImages {
  const std::uint32_t* data;
  std::uint32_t count;
};

// The program's icon of that resource id, or null when it has none.
const IconImages* ProgramIcon(UINT iconId);

}  // namespace tobrin::x11

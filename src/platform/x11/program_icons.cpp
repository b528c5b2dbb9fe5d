#include "platform/x11/program_icons.h"

#include <iterator>

#include "icons/icons_argb.h"
#include "resource.h"

namespace tobrin::x11 {

namespace {
const IconImages kIcon101 = {kFreeBonusArgb, static_cast<std::uint32_t>(std::size(kFreeBonusArgb))};
const IconImages kIcon103 = {kFreeBonusAltArgb,
                             static_cast<std::uint32_t>(std::size(kFreeBonusAltArgb))};
}  // namespace

const IconImages* ProgramIcon(UINT iconId) {
  if (iconId == IDI_FREE_BONUS) return &kIcon101;
  // A test hook: only the contract suite loads the second icon; the program never does.
  if (iconId == IDI_FREE_BONUS_ALT) return &kIcon103;
  return nullptr;
}

}  // namespace tobrin::x11

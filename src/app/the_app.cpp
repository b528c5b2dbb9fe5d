#include "app/free_bonus_app.h"

namespace tobrin {

// The program's one application object. Its construction only registers it with the framework.
CFreeBonusApp theApp;

}  // namespace tobrin

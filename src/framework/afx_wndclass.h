#pragma once

namespace tobrin {

// Unregisters every class that AfxRegisterWndClass registered.
void AfxUnregisterWndClasses();

}  // namespace tobrin

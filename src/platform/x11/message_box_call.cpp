#include "platform/x11/x11_platform.h"

#include "platform/x11/box_loader.h"
#include "platform/x11/common/text_encoding.h"
#include "platform/x11/program_icons.h"
#include "platform/x11/window_handle.h"
#include "resource.h"

namespace tobrin {

int X11Platform::MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  // The box is made on a connection of its own; its owner must be on the server by then.
  xcb_flush(m_connection);
  x11::MessageBoxRequest request;
  request.owner = x11::AsWindow(hWnd);
  request.text = x11::Latin1ToUtf8(lpText);
  request.caption = x11::Latin1ToUtf8(lpCaption != nullptr ? lpCaption : "Error");
  const x11::IconImages* icon = x11::ProgramIcon(IDI_FREE_BONUS);
  request.windowIcon = icon->data;
  request.windowIconItems = icon->count;
  request.icon = (uType & MB_ICONERROR) != 0         ? x11::MessageBoxIcon::kError
                 : (uType & MB_ICONINFORMATION) != 0 ? x11::MessageBoxIcon::kInformation
                                                     : x11::MessageBoxIcon::kNone;
  const int answer = x11::ShowMessageBox(m_programFolder, request) ? IDOK : 0;
  // A box ended by its connection closing (xkill on it) leaves tobrin's own as it was; one
  // ended by the server going away does not.
  KeepDisplay();
  return answer;
}

}  // namespace tobrin

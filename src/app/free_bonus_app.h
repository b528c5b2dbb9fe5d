#pragma once

#include "framework/afx_string.h"
#include "framework/afx_winapp.h"
#include "platform/platform.h"

namespace tobrin {

// The title of the hidden main window: the mark by which a running copy is found, and the caption
// of the boxes that report a failed start.
inline constexpr char kFreeBonusTitle[] = "Free Bonus";

// The launcher. It does all of its work in InitInstance and returns FALSE, so the run ends as
// soon as start-up is over.
class CFreeBonusApp : public CWinApp {
 public:
  CFreeBonusApp() = default;

  BOOL InitInstance() override;

  // Reads the bonus command from the configuration file and starts it, or tells the user why not.
  void InstallBonus();

  // Brings a running copy's window, or the box it shows, to the front.
  void ActivateRunningCopy(HWND hWndRunning);

  // Makes the never-shown window titled "Free Bonus" and keeps it in m_pMainWnd.
  void CreateHiddenMainWindow();

  // Reads /M and /D into the completion-notice globals; FALSE when a value cannot be used.
  BOOL ReadCommandLineOptions();

  // Finds an option at the start of a word of the command line and copies its value. Returns the
  // option's position in m_lpCmdLine, or null when it is absent (or its value cannot be copied).
  LPCSTR FindOption(LPCSTR lpszOption, CString* pstrValue);
};

}  // namespace tobrin

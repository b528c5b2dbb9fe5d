// The platform operations the program relies on, held to one set of expectations on every
// binding: the recording stand-in and each real binding must answer alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "case_name.h"
#include "contract_harness.h"
#include "profile_cases.h"
#include "resource.h"

namespace tobrin::test {
namespace {

// The class every test's windows belong to; the constructor registers it with the harness's module
// and the destructor unregisters it, so each test starts with it freshly registered.
constexpr char kClass[] = "TobrinContract";
constexpr char kTitle[] = "Tobrin Contract Window";

// Each test gets a fresh harness and, through it, a fresh binding. On the real bindings that also
// means a fresh current folder. The fixture keeps the windows it made so that teardown can remove
// them.
class ContractTest : public ::testing::Test {
 protected:
  // The api reference is bound from m_harness, so m_harness must be declared before api. Members
  // initialise in declaration order, not in the order of this list.
  ContractTest() : m_harness(MakeContractHarness()), api(m_harness->GetPlatform()) {
    WNDCLASSA wc{};
    wc.hInstance = m_harness->Module();
    wc.lpszClassName = kClass;
    api.RegisterClassA(&wc);
  }
  ~ContractTest() override {
    // Windows go before their class is unregistered. A window that the test already destroyed
    // itself is destroyed again here; that call fails and is ignored.
    for (HWND hWnd : m_windows) api.DestroyWindow(hWnd);
    api.UnregisterClassA(kClass, m_harness->Module());
  }

  // A top-level window of the test's class, hidden unless the style says otherwise.
  HWND MakeWindow(LPCSTR lpszTitle, DWORD dwStyle = WS_OVERLAPPEDWINDOW) {
    // The default style lacks WS_VISIBLE, so the window stays hidden. It is 200 by 100 at the
    // origin, with no parent, so it counts as top-level.
    const HWND hWnd = api.CreateWindowExA(0, kClass, lpszTitle, dwStyle, 0, 0, 200, 100, nullptr,
                                          nullptr, m_harness->Module(), nullptr);
    // Only windows that were really created are kept, so teardown never destroys null.
    if (hWnd != nullptr) m_windows.push_back(hWnd);
    return hWnd;
  }

  ContractHarness& harness() { return *m_harness; }

 private:
  std::unique_ptr<ContractHarness> m_harness;
  std::vector<HWND> m_windows;

 protected:
  Platform& api;
};

TEST_F(ContractTest, FindsAHiddenTopLevelWindowByItsWholeTitleInAnyCase) {
  const HWND hWnd = MakeWindow(kTitle);
  ASSERT_NE(hWnd, nullptr);

  EXPECT_EQ(api.FindWindowA(nullptr, kTitle), hWnd);
  // The title is matched with no regard to letter case.
  EXPECT_EQ(api.FindWindowA(nullptr, "TOBRIN contract WINDOW"), hWnd);
  EXPECT_EQ(api.FindWindowA(kClass, kTitle), hWnd);
  // These are near misses: a trailing blank, a leading blank, a prefix and a doubled blank. Each
  // must miss, because the match takes the whole title with no trimming.
  for (LPCSTR near : {"Tobrin Contract Window ", " Tobrin Contract Window", "Tobrin Contract",
                      "Tobrin  Contract Window"}) {
    EXPECT_EQ(api.FindWindowA(nullptr, near), nullptr) << near;
  }
  // When a class is given it must match too, even if the title does.
  EXPECT_EQ(api.FindWindowA("TobrinOtherClass", kTitle), nullptr);

  EXPECT_TRUE(api.DestroyWindow(hWnd));
  EXPECT_EQ(api.FindWindowA(nullptr, kTitle), nullptr);
  // A window that is already destroyed cannot be destroyed again.
  EXPECT_FALSE(api.DestroyWindow(hWnd));
}

TEST_F(ContractTest, AWindowWithoutPopupIsItsOwnLastActivePopup) {
  const HWND hWnd = MakeWindow(kTitle);
  EXPECT_EQ(api.GetLastActivePopup(hWnd), hWnd);
}

TEST_F(ContractTest, AnOpenOwnedBoxIsTheLastActivePopupAndIsFoundByItsCaptionFirst) {
  const HWND hWnd = MakeWindow(kTitle);
  HWND hWndSeen = nullptr;
  HWND hWndFoundByCaption = nullptr;
  HWND hWndPopup = nullptr;

  // The box's caption equals the window's title, so while the box is open two top-level windows
  // answer to kTitle.
  const int nResult = harness().WithOpenBox(hWnd, "Contract box", kTitle, [&](HWND hWndBox) {
    hWndSeen = hWndBox;
    hWndPopup = api.GetLastActivePopup(hWnd);
    hWndFoundByCaption = api.FindWindowA(nullptr, kTitle);
  });

  EXPECT_EQ(nResult, IDOK);
  ASSERT_NE(hWndSeen, nullptr);
  EXPECT_NE(hWndSeen, hWnd);
  EXPECT_EQ(hWndPopup, hWndSeen);
  // A box with the same caption stands in front of the window it belongs to.
  EXPECT_EQ(hWndFoundByCaption, hWndSeen);
  // Once the box is gone, the owner is its own last active popup again and is the only window with
  // that title.
  EXPECT_EQ(api.GetLastActivePopup(hWnd), hWnd);
  EXPECT_EQ(api.FindWindowA(nullptr, kTitle), hWnd);
}

TEST_F(ContractTest, MinimizedWindowIsIconicUntilShownNormally) {
  const HWND hWndPlain = MakeWindow("Tobrin Contract Plain");
  const HWND hWndMinimized =
      MakeWindow("Tobrin Contract Minimized", WS_OVERLAPPEDWINDOW | WS_MINIMIZE);

  EXPECT_FALSE(api.IsIconic(hWndPlain));
  EXPECT_TRUE(api.IsIconic(hWndMinimized));
  // ShowWindow answers with the visibility the window had before the call. The window was created
  // hidden, so the first call gives FALSE and the second gives TRUE.
  EXPECT_FALSE(api.ShowWindow(hWndMinimized, SW_SHOWNORMAL));  // it was hidden
  EXPECT_FALSE(api.IsIconic(hWndMinimized));
  EXPECT_TRUE(api.ShowWindow(hWndMinimized, SW_SHOWNORMAL));  // now it was visible
}

// Windows refuses SetForegroundWindow to a process that the user is not working in (the
// program does not rely on its answer; the end-to-end scenarios see what the user sees), so
// only a window that is gone must make it fail.
TEST_F(ContractTest, ActivationCallsTakeAnExistingWindowAndRefuseOneThatIsGone) {
  const HWND hWnd = MakeWindow(kTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  EXPECT_TRUE(api.BringWindowToTop(hWnd));
  // The answer is ignored while the window exists, since the foreground may be refused.
  api.SetForegroundWindow(hWnd);

  ASSERT_TRUE(api.DestroyWindow(hWnd));
  EXPECT_FALSE(api.BringWindowToTop(hWnd));
  EXPECT_FALSE(api.SetForegroundWindow(hWnd));
}

TEST_F(ContractTest, RegisteredMessageNumbersAreSharedByName) {
  const UINT uFirst = api.RegisterWindowMessageA("TOBRIN_CONTRACT_MESSAGE");
  EXPECT_NE(uFirst, 0u);
  // The same name, in any case, gives back the same number.
  EXPECT_EQ(api.RegisterWindowMessageA("TOBRIN_CONTRACT_MESSAGE"), uFirst);
  EXPECT_EQ(api.RegisterWindowMessageA("tobrin_contract_message"), uFirst);
  const UINT uOther = api.RegisterWindowMessageA("TOBRIN_CONTRACT_OTHER");
  EXPECT_NE(uOther, 0u);
  EXPECT_NE(uOther, uFirst);

  // The empty name is refused. A name of 255 characters is accepted and one of 256 is refused.
  EXPECT_EQ(api.RegisterWindowMessageA(""), 0u);
  EXPECT_NE(api.RegisterWindowMessageA(std::string(255, 'n').c_str()), 0u);
  EXPECT_EQ(api.RegisterWindowMessageA(std::string(256, 'n').c_str()), 0u);
}

TEST_F(ContractTest, ABroadcastReachesAHiddenTopLevelWindow) {
  const HWND hWnd = MakeWindow("Tobrin Contract Receiver");
  const UINT uMessage = api.RegisterWindowMessageA("TOBRIN_CONTRACT_BROADCAST");

  // -2147483647 - 1 is the lowest 32-bit int, written this way because 2147483648 does not fit in
  // an int. It checks that a negative lParam reaches the window unchanged.
  EXPECT_TRUE(api.PostMessageA(HWND_BROADCAST, uMessage, 0, -2147483647 - 1));
  EXPECT_TRUE(api.PostMessageA(HWND_BROADCAST, uMessage, 0, 7));

  // Both messages arrive in the order they were posted. TakePosted empties what it returns, so a
  // later call would give nothing.
  EXPECT_EQ(harness().TakePosted(hWnd),
            (std::vector<PostedMessage>{{uMessage, 0, -2147483647 - 1}, {uMessage, 0, 7}}));
}

TEST_F(ContractTest, WindowClassesAreRegisteredOnceAndNeededForAWindow) {
  constexpr char kOther[] = "TobrinContractOther";
  WNDCLASSA wc{};
  wc.hInstance = harness().Module();
  wc.lpszClassName = kOther;
  WNDCLASSA found{};

  // Before registration, lookups fail and a window of the class cannot be made.
  EXPECT_FALSE(api.GetClassInfoA(harness().Module(), kOther, &found));
  EXPECT_EQ(api.CreateWindowExA(0, kOther, kTitle, WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                                nullptr, harness().Module(), nullptr),
            nullptr);
  EXPECT_NE(api.RegisterClassA(&wc), 0);
  // Registering the same class a second time gives atom 0.
  EXPECT_EQ(api.RegisterClassA(&wc), 0);
  EXPECT_TRUE(api.GetClassInfoA(harness().Module(), kOther, &found));
  EXPECT_TRUE(api.UnregisterClassA(kOther, harness().Module()));
  EXPECT_FALSE(api.UnregisterClassA(kOther, harness().Module()));
}

TEST_F(ContractTest, TheDesktopCoversTheScreenFromTheOrigin) {
  // The rect is prefilled with -1, so a call that writes nothing fails the checks on left and top.
  RECT rc{-1, -1, -1, -1};
  EXPECT_TRUE(api.GetWindowRect(api.GetDesktopWindow(), &rc));
  EXPECT_EQ(rc.left, 0);
  EXPECT_EQ(rc.top, 0);
  EXPECT_GT(rc.right, 0);
  EXPECT_GT(rc.bottom, 0);
}

TEST_F(ContractTest, ErrorModeReturnsThePreviousMode) {
  // SetErrorMode answers with the previous mode. The second call puts the starting mode back, so
  // later tests see it unchanged.
  const UINT uStart = api.SetErrorMode(0x8001);
  EXPECT_EQ(api.SetErrorMode(uStart), 0x8001u);
}

TEST_F(ContractTest, StringRowsAreTheProgramsTextsCutToTheBuffer) {
  struct Row {
    UINT uID;
    int cchBuffer;
    const char* text;
  };
  // The last row reads "Command" into 6 chars. That leaves five letters and the terminator,
  // "Comma", and the length returned is 5.
  const Row kRows[] = {
      {IDS_BONUS_FILE, 260, ".\\tobrin.ini"},
      {IDS_BONUS_SECTION, 128, "Bonus"},
      {IDS_BONUS_KEY, 128, "Command"},
      {IDS_MISSING_CAPTION, 128, "Unable to Install Free Bonus"},
      {IDS_MISSING_TEXT, 128, "Your Free Bonus could not be installed!"},
      {IDS_BONUS_KEY, 6, "Comma"},
  };
  for (const Row& row : kRows) {
    char buffer[260];
    const int nLength = api.LoadStringA(harness().Module(), row.uID, buffer, row.cchBuffer);
    EXPECT_STREQ(buffer, row.text) << row.uID;
    EXPECT_EQ(nLength, static_cast<int>(std::string(row.text).size())) << row.uID;
  }
  char buffer[16] = "stale";
  // Id 299 has no row, so the call returns 0.
  EXPECT_EQ(api.LoadStringA(harness().Module(), 299, buffer, sizeof buffer), 0);
}

TEST_F(ContractTest, IconGroupsArePresent) {
  EXPECT_NE(api.LoadIconA(harness().Module(), IDI_FREE_BONUS), nullptr);
  EXPECT_NE(api.LoadIconA(harness().Module(), IDI_FREE_BONUS_ALT), nullptr);
  // Id 102 must have no icon group.
  EXPECT_EQ(api.LoadIconA(harness().Module(), 102), nullptr);
}

// The ContractTest fixture, run once for each row of ProfileCases().
class ProfileContractTest : public ContractTest,
                            public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(ProfileContractTest, ReadsTheValueOrTheDefault) {
  // The file is written into the current folder, which is why ".\\contract.ini" below finds it.
  harness().WriteFile("contract.ini", GetParam().text);
  char buffer[260];
  const DWORD nLength = api.GetPrivateProfileStringA("Bonus", "Command", "<none>", buffer,
                                                     sizeof buffer, ".\\contract.ini");
  const std::string expected = GetParam().value.value_or("<none>");
  EXPECT_EQ(std::string(buffer), expected);
  EXPECT_EQ(nLength, expected.size());
}

// CaseName names each instance after its row, such as
// Files/ProfileContractTest.ReadsTheValueOrTheDefault/Plain.
INSTANTIATE_TEST_SUITE_P(Files, ProfileContractTest, ::testing::ValuesIn(ProfileCases()),
                         CaseName());

TEST_F(ContractTest, ProfileLookupsOfAMissingFileGiveTheDefaultCutToTheBuffer) {
  // The buffer holds 3 chars and a terminator, so the default "abcdef" comes back as "abc" and the
  // call returns 3.
  char buffer[4];
  EXPECT_EQ(api.GetPrivateProfileStringA("Bonus", "Command", "abcdef", buffer, sizeof buffer,
                                         ".\\no-such-file.ini"),
            3u);
  EXPECT_STREQ(buffer, "abc");
}

TEST_F(ContractTest, StartResultsTellTheFailuresApart) {
  // A file with this name exists but holds no program, so starting it must fail with
  // ERROR_BAD_FORMAT and not with ERROR_FILE_NOT_FOUND.
  harness().WriteFile("not-a-program.exe", "plain text, no program\r\n");
  struct Start {
    std::string command;
    bool bStarts;
    std::vector<UINT> failures;  // any of them: the launch treats them alike
  };
  const Start kStarts[] = {
      {"no-such-program.exe", false, {ERROR_FILE_NOT_FOUND}},
      {"no-such-program.exe with arguments", false, {ERROR_FILE_NOT_FOUND}},
      // Windows says ERROR_PATH_NOT_FOUND for a missing folder, Wine ERROR_FILE_NOT_FOUND: the
      // program shows the not-found box for both.
      {"no-such-folder\\setup.exe", false, {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND}},
      // Named with its folder: not every binding looks for a bare name in the current folder.
      {"./not-a-program.exe", false, {ERROR_BAD_FORMAT}},
      {harness().StartableCommand(), true, {}},
  };
  for (const Start& start : kStarts) {
    // WinExec answers above 31 for a started program. Smaller values are error codes, checked
    // against each row's list of accepted failures.
    const UINT uResult = api.WinExec(start.command.c_str(), SW_SHOWNORMAL);
    if (start.bStarts) {
      EXPECT_GT(uResult, 31u) << start.command;
    } else {
      EXPECT_NE(std::find(start.failures.begin(), start.failures.end(), uResult),
                start.failures.end())
          << start.command << " gave " << uResult;
    }
  }
}

}  // namespace
}  // namespace tobrin::test

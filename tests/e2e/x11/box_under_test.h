#pragma once

#include <string>

// The X11 suite runs once for each of tobrin's two boxes: the toolkit's (GTK 3) where it loads,
// and the box tobrin draws itself where it does not. The row is chosen on the suite's command
// line; the drawn box's row makes GTK unloadable for every tobrin it starts, as a broken or
// missing library would.
namespace tobrin::e2e {

enum class BoxUnderTest { kToolkit, kDrawn };

// Takes "--box=toolkit" or "--box=drawn" out of the arguments (toolkit when absent) and, for the
// drawn box's row, puts a folder holding an unloadable libgtk-3.so.0 first on LD_LIBRARY_PATH.
// False, with the reason on standard error, for anything else.
bool ChooseBoxUnderTest(int& argc, char** argv);
BoxUnderTest TheBoxUnderTest();
// What the probe calls the box of this row ("toolkit" or "tobrin").
const char* ExpectedBoxMaker();
// LD_LIBRARY_PATH as the row has it, with a folder of a test's own put first.
std::string LibraryPathWith(const std::string& folder);

}  // namespace tobrin::e2e

/* The program's string table, in one place: the resource script builds it into the Windows
   program, and the other builds read it from here. Each row is ROW(number, text); the texts are
   C and resource-script string literals alike. */
#ifndef TOBRIN_STRING_ROWS_H
#define TOBRIN_STRING_ROWS_H

#include "resource.h"

#define TOBRIN_STRING_TABLE(ROW)                               \
  ROW(IDS_BONUS_SECTION, "Bonus")                              \
  ROW(IDS_BONUS_KEY, "Command")                                \
  ROW(IDS_BONUS_FILE, ".\\tobrin.ini")                         \
  ROW(IDS_MISSING_CAPTION, "Unable to Install Free Bonus")     \
  ROW(IDS_MISSING_TEXT, "Your Free Bonus could not be installed!")

#endif

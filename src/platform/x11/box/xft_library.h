#pragma once

#include <X11/Xft/Xft.h>

namespace tobrin::x11 {

// The Xft functions the message box draws with, loaded when the first box is shown: most runs
// show no box, and Xft brings fontconfig, FreeType and their libraries, whose loading would
// otherwise take most of tobrin's start.
struct XftLibrary {
  decltype(&::XftFontOpenName) FontOpenName;
  decltype(&::XftFontClose) FontClose;
  decltype(&::XftColorAllocValue) ColorAllocValue;
  decltype(&::XftColorFree) ColorFree;
  decltype(&::XftDrawCreate) DrawCreate;
  decltype(&::XftDrawDestroy) DrawDestroy;
  decltype(&::XftDrawStringUtf8) DrawStringUtf8;
  decltype(&::XftTextExtentsUtf8) TextExtentsUtf8;

  // The library, or null when it cannot be loaded.
  static const XftLibrary* Get();
};

}  // namespace tobrin::x11

#pragma once

#include <string>
#include <vector>

namespace tobrin::x11 {

// What the layout needs to know of the box's font, in pixels.
class TextMeasure {
 public:
  virtual int Ascent() const = 0;
  virtual int Descent() const = 0;
  virtual int TextWidth(const std::string& utf8) const = 0;

 protected:
  ~TextMeasure() = default;
};

// Where everything of the box goes, in pixels from its top left corner.
struct BoxLayout {
  std::vector<std::string> lines;  // the text's lines
  int width = 0;
  int height = 0;
  int lineHeight = 0;
  int textX = 0;  // the left of the text and the top of its first line
  int textY = 0;
  int margin = 0;
  int iconSize = 0;
  int gap = 0;
  int buttonX = 0;
  int buttonY = 0;
  int buttonWidth = 0;
  int buttonHeight = 0;
  double scale = 1;  // of every size, from the font's height; never below 1

  // A size of the box at 96 dpi, scaled as the font is.
  int Scaled(int size) const;
  bool OnButton(int x, int y) const;
};

// The icon's side at 96 dpi; every size of the box grows with its font from there.
inline constexpr int kIconSize = 32;

// Lays the box out for the text (lines broken at '\n'), with or without an icon, in this font:
// every size follows the font, so that the box keeps its proportions at any resolution.
BoxLayout LayOutBox(const std::string& text, bool hasIcon, const TextMeasure& font);

}  // namespace tobrin::x11

/*
 * Computes the box's geometry from its text and a font's metrics. LayOutBox splits the text into
 * lines, takes a scale from the font's line height against 16 pixels, scales the base sizes, and
 * places the icon, the text column and the centred OK button. DrawBox and the event loop then read
 * the same layout, through Scaled and OnButton.
 */
#include "platform/x11/box/box_layout.h"

#include <algorithm>
#include <cmath>

namespace tobrin::x11 {

namespace {

// The box's sizes for a font whose lines are this many pixels high (10 points at 96 dpi).
constexpr int kBaseLineHeight = 16;
constexpr int kMargin = 16;
constexpr int kGap = 14;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kMinWidth = 220;

// Empty text gives one empty line, and a trailing newline gives an empty last line; with npos,
// substr takes the rest.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

}  // namespace

// Rounds to the nearest pixel: 26 at scale 1.5 gives 39.
int BoxLayout::Scaled(int size) const { return static_cast<int>(std::lround(size * scale)); }

bool BoxLayout::OnButton(int x, int y) const {
  // Half-open, so the right and bottom edges lie just outside, matching the filled rectangle.
  return x >= buttonX && x < buttonX + buttonWidth && y >= buttonY && y < buttonY + buttonHeight;
}

BoxLayout LayOutBox(const std::string& text, bool hasIcon, const TextMeasure& font) {
  BoxLayout box;
  box.lines = Lines(text);
  box.lineHeight = font.Ascent() + font.Descent() + 2;
  // Every size follows the font, never below the sizes at 96 dpi.
  box.scale = std::max(1.0, static_cast<double>(font.Ascent() + font.Descent()) / kBaseLineHeight);
  box.margin = box.Scaled(kMargin);
  box.iconSize = box.Scaled(kIconSize);
  box.gap = box.Scaled(kGap);
  // At least OK's width plus a margin on each side.
  box.buttonWidth = std::max(box.Scaled(kButtonWidth), font.TextWidth("OK") + 2 * box.margin);
  box.buttonHeight = std::max(box.Scaled(kButtonHeight), box.lineHeight + box.gap / 2);
  int textWidth = 0;
  for (const std::string& line : box.lines) textWidth = std::max(textWidth, font.TextWidth(line));
  const int textHeight = box.lineHeight * static_cast<int>(box.lines.size());
  const int iconPart = hasIcon ? box.iconSize + box.gap : 0;
  box.width = std::max(box.Scaled(kMinWidth),
                       box.margin + iconPart + textWidth + box.margin + box.Scaled(8));
  const int contentHeight = std::max(hasIcon ? box.iconSize : 0, textHeight);
  box.height = box.margin + contentHeight + box.gap + box.buttonHeight + box.margin;
  box.textX = box.margin + iconPart;
  // When the icon is taller, the text is centred beside it.
  box.textY = box.margin + std::max(0, (contentHeight - textHeight) / 2);
  box.buttonX = (box.width - box.buttonWidth) / 2;
  box.buttonY = box.height - box.margin - box.buttonHeight;
  return box;
}

}  // namespace tobrin::x11

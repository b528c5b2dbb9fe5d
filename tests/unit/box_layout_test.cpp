// The Linux program's box laid out for a font: every part inside the box, none over another, and
// every size following the font.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/x11/box/box_layout.h"

namespace tobrin::x11 {
namespace {

// A font whose every byte is the same width.
class FixedFont : public TextMeasure {
 public:
  FixedFont(int ascent, int descent, int advance)
      : m_ascent(ascent), m_descent(descent), m_advance(advance) {}
  int Ascent() const override { return m_ascent; }
  int Descent() const override { return m_descent; }
  int TextWidth(const std::string& utf8) const override {
    return m_advance * static_cast<int>(utf8.size());
  }

 private:
  int m_ascent, m_descent, m_advance;
};

TEST(BoxLayoutTest, EveryPartLiesInsideTheBoxAndNoneOverAnother) {
  struct Case {
    const char* what;
    std::string text;
    bool hasIcon;
    FixedFont font;
  };
  const Case kCases[] = {
      {"one short line, no icon", "Hi", false, {12, 4, 7}},
      {"three lines and an icon", "one\ntwo two\nthree three three", true, {12, 4, 7}},
      {"a long line at 192 dpi", std::string(120, 'x'), true, {24, 8, 14}},
      {"an empty text", "", true, {12, 4, 7}},
      {"a text that ends in a line break", "last\n", false, {12, 4, 7}},
  };
  for (const Case& c : kCases) {
    const BoxLayout box = LayOutBox(c.text, c.hasIcon, c.font);
    const int textHeight = box.lineHeight * static_cast<int>(box.lines.size());
    const int widest = [&] {
      int width = 0;
      for (const std::string& line : box.lines) width = std::max(width, c.font.TextWidth(line));
      return width;
    }();
    // The text, right of the icon, inside the margins, above the button.
    EXPECT_GE(box.textX, box.margin + (c.hasIcon ? box.iconSize : 0)) << c.what;
    EXPECT_LE(box.textX + widest, box.width - box.margin) << c.what;
    EXPECT_LE(box.textY + textHeight, box.buttonY - box.gap) << c.what;
    if (c.hasIcon) {
      EXPECT_LE(box.margin + box.iconSize, box.buttonY - box.gap) << c.what;
    }
    // OK, centred at the bottom, wide enough for its word.
    EXPECT_NEAR(box.buttonX, box.width - box.buttonX - box.buttonWidth, 1) << c.what;
    EXPECT_EQ(box.buttonY + box.buttonHeight, box.height - box.margin) << c.what;
    EXPECT_GE(box.buttonWidth, c.font.TextWidth("OK") + 2 * box.margin) << c.what;
    EXPECT_GE(box.buttonHeight, box.lineHeight) << c.what;
  }
}

TEST(BoxLayoutTest, TheLinesAreTheTextsLinesAsTheyStand) {
  const FixedFont font(12, 4, 7);
  EXPECT_EQ(LayOutBox("a\n\nb", false, font).lines, (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(LayOutBox("last\n", false, font).lines, (std::vector<std::string>{"last", ""}));
  EXPECT_EQ(LayOutBox("", false, font).lines, (std::vector<std::string>{""}));
}

TEST(BoxLayoutTest, SizesFollowTheFontAndNeverShrinkBelowThoseAt96Dpi) {
  const BoxLayout at96 = LayOutBox("text", true, FixedFont(12, 4, 7));
  const BoxLayout at192 = LayOutBox("text", true, FixedFont(24, 8, 14));
  const BoxLayout tiny = LayOutBox("text", true, FixedFont(4, 1, 2));
  EXPECT_DOUBLE_EQ(at96.scale, 1.0);
  EXPECT_DOUBLE_EQ(at192.scale, 2.0);
  EXPECT_DOUBLE_EQ(tiny.scale, 1.0);
  EXPECT_EQ(at192.iconSize, 2 * at96.iconSize);
  EXPECT_EQ(at192.margin, 2 * at96.margin);
  EXPECT_EQ(at192.width, 2 * at96.width);
  EXPECT_EQ(tiny.width, at96.width);  // the least width at 96 dpi holds
  EXPECT_EQ(tiny.iconSize, kIconSize);
}

TEST(BoxLayoutTest, OnlyPointsInsideTheButtonAreOnIt) {
  const BoxLayout box = LayOutBox("text", false, FixedFont(12, 4, 7));
  const int left = box.buttonX, top = box.buttonY;
  const int right = box.buttonX + box.buttonWidth, bottom = box.buttonY + box.buttonHeight;
  EXPECT_TRUE(box.OnButton(left, top));
  EXPECT_TRUE(box.OnButton(right - 1, bottom - 1));
  EXPECT_FALSE(box.OnButton(left - 1, top));
  EXPECT_FALSE(box.OnButton(left, top - 1));
  EXPECT_FALSE(box.OnButton(right, bottom - 1));
  EXPECT_FALSE(box.OnButton(right - 1, bottom));
}

}  // namespace
}  // namespace tobrin::x11

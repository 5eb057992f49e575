// The widths of the messengers body's editor and preview columns.
#include <gtest/gtest.h>

#include "ui/rules/column_widths.h"

namespace ostrel::gui::ui::messengers {
namespace {

TEST(ColumnWidths, ThirdForThePreviewWithinItsRange) {
  const struct {
    float x0, right, editor, preview;
  } cases[] = {
      {0, 1020, 654, 330},   // W 1000: a third is 330
      {100, 820, 453, 231},  // W 700
      {0, 400, 180, 220},    // W 380: preview at its minimum, editor at its minimum
      {500, 520, 180, 220},  // a very narrow window: W is at least 320
      {0, 2000, 1634, 330},
  };
  for (const auto& c : cases) {
    const auto w = column_widths(c.x0, c.right);
    EXPECT_NEAR(w.editor, c.editor, 0.01) << c.x0 << " " << c.right;
    EXPECT_NEAR(w.preview, c.preview, 0.01) << c.x0 << " " << c.right;
  }
}

}  // namespace
}  // namespace ostrel::gui::ui::messengers

// Wrapped rows of long lists: where rows break, and the kept rows that follow the list's own
// changes without measuring every item again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/rules/wrapped_rows.h"

namespace ostrel::gui::ui::rules {
namespace {

using Starts = std::vector<uint32_t>;

// Items are placed with a gap of 8. 76+8+76 fills 160 exactly and stays on one row, while 77 makes
// 161 and breaks. An item wider than the row still gets a row of its own. At width 0 every item
// starts a new row.
TEST(WrapRows, BreaksBeforeTheItemThatWouldPassTheWidth) {
  const struct {
    const char* name;
    std::vector<float> widths;
    float available;
    Starts starts;
  } cases[] = {
      {"none", {}, 100, {}},
      {"one", {40}, 100, {0}},
      {"third passes", {50, 50, 50}, 160, {0, 2}},
      {"ends exactly at the width", {76, 76}, 160, {0}},
      {"one point too wide", {76, 77}, 160, {0, 1}},
      {"wider than a row alone", {200, 10}, 100, {0, 1}},
      {"wide one between", {10, 200, 10}, 100, {0, 1, 2}},
      {"zero width", {10, 10}, 0, {0, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(wrap_rows(c.widths, c.available, 8), c.starts) << c.name;
}

class WrappedRowsTest : public ::testing::Test {
 protected:
  // The key holds the item count, the widths' data pointer, the available width and the gap. Any
  // change of these counts as a new key.
  WrappedRows::Key key(float available = 100) const { return {widths.size(), widths.data(), available, 8, nullptr}; }
  const Starts& rows(float available = 100) {
    // Each call of the measure function is counted, so the tests can see when the rows are built
    // again.
    return layout.rows(key(available), [&](size_t i) {
      ++measured;
      return widths[i];
    });
  }

  // At 100 these widths give rows starting at 0, 2, 4 and 5. 40+8+40 is 88 and a third item would
  // pass 100. 90 stands alone because 90+8+20 is 118.
  std::vector<float> widths = {40, 40, 40, 40, 90, 20, 20};
  WrappedRows layout;
  int measured = 0;
};

TEST_F(WrappedRowsTest, MeasuresOnlyWhenTheKeyChanges) {
  EXPECT_EQ(rows(), (Starts{0, 2, 4, 5}));
  EXPECT_EQ(measured, 7);
  EXPECT_EQ(layout.row_end(0), 2u);
  // The last row ends at the item count, 7.
  EXPECT_EQ(layout.row_end(3), 7u);
  rows();
  EXPECT_EQ(measured, 7) << "the same key keeps the rows";
  // At 200, four 40s take 184 and the 90 breaks, giving {0, 4}. Another width measures all seven
  // items again.
  EXPECT_EQ(rows(200), (Starts{0, 4}));
  EXPECT_EQ(measured, 14) << "another width measures again";
  // forget drops the kept rows, so even the same key measures again.
  layout.forget();
  rows(200);
  EXPECT_EQ(measured, 21);
}

TEST_F(WrappedRowsTest, KnowsTheWidthEachItemHad) {
  rows();
  EXPECT_TRUE(layout.measured(4, 90));
  // A width a fraction of a point off still counts as the one measured; 60 does not.
  EXPECT_TRUE(layout.measured(4, 90.2f));
  EXPECT_FALSE(layout.measured(4, 60));
  EXPECT_FALSE(layout.measured(7, 20)) << "past the end";
}

TEST_F(WrappedRowsTest, FollowsRemovalsAndAppendsAsAFullBuildWould) {
  rows();
  for (const size_t i : {size_t{4}, size_t{0}, size_t{4}}) {
    widths.erase(widths.begin() + static_cast<std::ptrdiff_t>(i));
    // Each change is reported with the new count and data pointer, so the next key matches the
    // kept rows. They then need no measuring.
    layout.erased(i, widths.size(), widths.data());
    const Starts kept = rows();
    EXPECT_EQ(kept, wrap_rows(widths, 100, 8)) << "after removing " << i;
  }
  widths.push_back(70);
  layout.appended(70, widths.size(), widths.data());
  EXPECT_EQ(rows(), wrap_rows(widths, 100, 8));
  EXPECT_EQ(measured, 7) << "no item measured again";

  // A change that does not match what the rows hold builds them anew.
  widths.push_back(10);
  widths.push_back(10);
  // Two items were pushed but only one is reported. The kept rows no longer match the key, so all
  // seven items are measured again: 7 plus 7.
  layout.appended(10, widths.size(), widths.data());
  EXPECT_EQ(rows(), wrap_rows(widths, 100, 8));
  EXPECT_EQ(measured, 7 + static_cast<int>(widths.size()));
}

}  // namespace
}  // namespace ostrel::gui::ui::rules

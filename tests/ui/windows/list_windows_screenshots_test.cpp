// The list windows in the real window on both renderers: the all-recipients window with its
// chips coloured by status, its accent button and clearing button; its empty state; the
// all-e-mails window with its status dots and red "удалить" buttons.
#include <gtest/gtest.h>

#include "support/ui/screenshot_test.h"

namespace ostrel::test {
namespace {

using ListScreenshots = RendererScreenshots;

TEST_P(ListScreenshots, AllRecipientsShowsChipsByStatusAndItsButtons) {
  // 1060 × 820 points: the window is 560 × 540, centred (250..810, 140..680).
  const Pixels px = render("all_recipients");
  ASSERT_EQ(px.width, 1060);
  expect_pixels(px, {
                        {"window frame", 262, 400, 0xFFFFFF, 1},
                        {"inner panel", 279, 450, 0xF8FAFC, 1},
                        {"Добавить", 695, 220, 0x2A6FDB, 2},
                        {"Очистить всё", 279, 639, 0xFBEEEC, 2},
                    });
  // Sent chips' blue dots and borders, failed chips' red dots among the chips.
  EXPECT_GT(px.count_near(rgb_hex(0x2A6FDB), 40, 286, 270, 770, 590), 20);
  EXPECT_GT(px.count_near(rgb_hex(0xC4574E), 40, 286, 270, 770, 590), 20);
  EXPECT_GT(px.count_near(rgb_hex(0xC7DAF7), 24, 286, 270, 770, 590), 100) << "sent chips' borders";
}

TEST_P(ListScreenshots, AnEmptyListShowsItsTextAndNoClearing) {
  const Pixels px = render("all_recipients_empty");
  ASSERT_EQ(px.width, 1060);
  expect_pixels(px, {{"inner panel", 530, 450, 0xF8FAFC, 1}});
  EXPECT_GT(px.count_near(rgb_hex(0x9AA3B2), 40, 400, 300, 660, 330), 40) << "the empty-list text";
  EXPECT_EQ(px.count_near(rgb_hex(0xFBEEEC), 2, 262, 600, 520, 670), 0) << "no Очистить всё";
}

TEST_P(ListScreenshots, AllEmailsShowsDotsByStatusAndRedDeleteButtons) {
  // The window is 460 × 560, centred (300..760, 130..690).
  const Pixels px = render("all_emails");
  ASSERT_EQ(px.width, 1060);
  expect_pixels(px, {
                        {"window frame", 310, 400, 0xFFFFFF, 1},
                        {"inner panel", 330, 560, 0xF8FAFC, 1},
                    });
  // The dots' column: sent blue, failed red, the others grey.
  for (const uint32_t dot : {0x2A6FDBu, 0xC4574Eu, 0x9AA3B2u})
    EXPECT_GT(px.count_near(rgb_hex(dot), 40, 333, 245, 346, 500), 6) << std::hex << dot;
  EXPECT_GT(px.count_near(rgb_hex(0xC4574E), 40, 670, 245, 730, 500), 100) << "the удалить buttons";
}

INSTANTIATE_TEST_SUITE_P(Renderers, ListScreenshots, ::testing::Values("opengl", "vulkan"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace ostrel::test

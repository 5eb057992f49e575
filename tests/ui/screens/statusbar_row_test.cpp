// The status bars' row in every state it can be in, at the smallest, the default and a wide
// window: what is drawn (item and text rectangles), whether anything lies over anything else,
// which items are there and whether a figure was ever cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/email_list.h"
#include "support/app/run_figures.h"
#include "support/ui/shell_fixture.h"

namespace ostrel::test {
namespace {

using gui::app::OstrelApp;
using gui::app::Section;

// One thing in the row: a control, a text of its own, the dot, or the progress column (its
// track and the text under it).
struct Box {
  std::string what;
  float min_x = 0, max_x = 0;
};

constexpr ImVec2 kSmallest(900, 640), kDefault(1060, 820), kWide(1400, 820);

class StatusBarRow : public ShellTest {
 protected:
  StatusBarRow() { app().config.ban_warning_dismissed = true; }

  static bool in_bar(const std::string& owner) { return owner.find("statusbar") != std::string::npos; }

  std::vector<gui::ui::ProbedItem> controls() {
    std::vector<gui::ui::ProbedItem> out;
    for (const auto& item : ui().items())
      if (in_bar(item.window) && item.id != 0 && !item.visible.empty()) out.push_back(item);
    return out;
  }

  // The progress track: the lowest shape of its colour in the bar.
  std::optional<DrawnRect> track() {
    std::optional<DrawnRect> found;
    for (const DrawnRect& r : ui().rects_of(rgb_colour(0xE3E8F0)))
      if (in_bar(r.layer) && (!found || r.min.y > found->min.y)) found = r;
    return found;
  }

  // The texts of the bar that are no control's label.
  std::vector<DrawnText> own_texts() {
    const auto buttons = controls();
    std::vector<DrawnText> out;
    for (const DrawnText& t : ui().texts()) {
      if (!in_bar(t.layer)) continue;
      const ImVec2 c((t.min.x + t.max.x) / 2, (t.min.y + t.max.y) / 2);
      const bool label = std::any_of(buttons.begin(), buttons.end(), [&](const gui::ui::ProbedItem& b) {
        return c.x >= b.min.x && c.x <= b.max.x && c.y >= b.min.y && c.y <= b.max.y;
      });
      if (!label) out.push_back(t);
    }
    return out;
  }

  // The text under the track, when there is a column.
  std::optional<DrawnText> column_text() {
    const auto bar = track();
    if (!bar) return std::nullopt;
    for (const DrawnText& t : own_texts())
      if (t.min.y > bar->max.y && std::abs(t.min.x - bar->min.x) <= 1) return t;
    return std::nullopt;
  }

  std::optional<DrawnText> own_text(std::string_view whole) {
    for (const DrawnText& t : own_texts())
      if (t.text == whole) return t;
    return std::nullopt;
  }

  std::vector<Box> boxes() {
    std::vector<Box> out;
    for (const auto& item : controls()) out.push_back({"control " + item.label, item.min.x, item.max.x});
    const auto bar = track();
    const auto under = column_text();
    if (bar) {
      Box column{"progress column", bar->min.x, bar->max.x + 1};
      if (under) column.max_x = std::max(column.max_x, under->max.x);
      out.push_back(column);
    }
    for (const DrawnText& t : own_texts())
      if (!under || t.text != under->text || t.min.x != under->min.x)
        out.push_back({"text " + t.text, t.min.x, t.max.x});
    return out;
  }

  static std::string listed(const std::vector<Box>& boxes) {
    std::string out;
    for (const Box& b : boxes) out += b.what + " [" + std::to_string(b.min_x) + ", " + std::to_string(b.max_x) + "]\n";
    return out;
  }

  // Everything in the row stands apart from everything else, inside the card.
  void expect_nothing_over_another() {
    const std::vector<Box> row = boxes();
    ASSERT_FALSE(row.empty());
    const auto start = ui().item(app().section == Section::Email ? "Отправить" : "Старт рассылки");
    const auto stop = ui().item("Остановить##start");
    ASSERT_TRUE(start || stop) << listed(boxes());
    const float right = (start ? start : stop)->max.x;
    for (size_t i = 0; i < row.size(); ++i) {
      EXPECT_LE(row[i].max_x, right + 0.5f) << row[i].what << " past the card's row\n" << listed(row);
      for (size_t j = i + 1; j < row.size(); ++j) {
        const bool apart = row[i].max_x <= row[j].min_x + 0.5f || row[j].max_x <= row[i].min_x + 0.5f;
        EXPECT_TRUE(apart) << row[i].what << " and " << row[j].what << " overlap\n" << listed(row);
      }
    }
  }

  // The texts drawn in the tooltip layer while the pointer is over the point.
  std::string tooltip_at(ImVec2 at) {
    ui().hover_at(at);
    draw();
    draw();
    std::string out;
    for (const DrawnText& t : ui().texts())
      if (t.layer.find("Tooltip") != std::string::npos) out += t.text + "\n";
    ui().hover_at(ImVec2(1, 1));
    draw();
    draw();
    return out;
  }

  void at_size(ImVec2 size) {
    ui().set_display_size(size);
    draw();
    draw();
  }
};

// The numbers of a text, each as written.
std::vector<uint64_t> numbers_in(const std::string& text) {
  std::vector<uint64_t> out;
  std::optional<uint64_t> n;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      n = n.value_or(0) * 10 + static_cast<uint64_t>(c - '0');
      continue;
    }
    if (n) out.push_back(*n);
    n.reset();
  }
  if (n) out.push_back(*n);
  return out;
}

std::vector<std::string> phone_list(int count) {
  std::vector<std::string> list;
  for (int i = 0; i < count; ++i) list.push_back("+7900555" + std::to_string(1000 + i));
  return list;
}

core::EmailRecipients address_list(int count) {
  core::EmailRecipients list;
  for (int i = 0; i < count; ++i)
    list.push_back(core::EmailRecipient::plain("client" + std::to_string(i) + "@example.org"));
  return list;
}

// A finished messenger run of these figures, its retry taking the failed and the not reached.
void messenger_run(OstrelApp& app, uint64_t delivered, uint64_t failed, uint64_t unconfirmed, uint64_t not_reached) {
  app.section = Section::Messengers;
  app.set_phones(phone_list(47));
  app.message = "Здравствуйте! Скидка 25% до воскресенья";
  set_messenger_figures(app, delivered, failed, unconfirmed, not_reached);
}

void smtp_account(OstrelApp& app, bool ready) {
  app.config.smtp_host = ready ? "smtp.example.org" : "";
  app.config.smtp_username = "news@example.org";
  app.config.smtp_from_email = "news@example.org";
}

// A finished campaign of these figures.
void email_run(OstrelApp& app, uint64_t processed, uint64_t failed, uint64_t unconfirmed, uint64_t not_reached,
               bool account_ready = true) {
  app.section = Section::Email;
  smtp_account(app, account_ready);
  app.set_emails(address_list(47));
  app.email_subject = "Открытие новой точки";
  app.email_html = "<p>Здравствуйте!</p>";
  set_email_figures(app, processed, failed, unconfirmed, not_reached);
}

// At the smallest window, with counts of one to five digits, the row shows each figure of the
// run whole or not at all: a figure that does not fit leaves the text (marked as shortened,
// the whole text in the column's tooltip), never a part of it; and nothing lies over another.
TEST_F(StatusBarRow, AFigureIsShownWholeOrNotAtAll) {
  for (const bool email : {false, true}) {
    for (const uint64_t scale : {uint64_t{1}, uint64_t{100}, uint64_t{1000}, uint64_t{10000}}) {
      const uint64_t first = 2 * scale + 4 * scale / 10 + 8 * scale / 100, failed = scale + 2 * scale / 10,
                     unconfirmed = scale + 5 * scale / 100, not_reached = 8 * scale + 8 * scale / 10;
      SCOPED_TRACE((email ? "e-mail, " : "messengers, ") + std::to_string(first));
      if (email)
        email_run(app(), first, failed, unconfirmed, not_reached);
      else
        messenger_run(app(), first, failed, unconfirmed, not_reached);
      at_size(kSmallest);
      const auto text = column_text();
      ASSERT_TRUE(text) << listed(boxes());
      const std::set<uint64_t> figures{first, failed, unconfirmed, not_reached};
      const std::vector<uint64_t> shown = numbers_in(text->text);
      ASSERT_FALSE(shown.empty()) << text->text;
      EXPECT_EQ(shown.front(), first) << "the first figure stays: " << text->text;
      for (const uint64_t n : shown) EXPECT_EQ(figures.count(n), 1u) << n << " is no figure of the run: " << text->text;
      const std::string whole = (email ? "Готово · " + std::to_string(first) + " обработано"
                                       : "Готово · " + std::to_string(first) + " доставлено") +
                                " · " + std::to_string(failed) + " с ошибкой · " + std::to_string(unconfirmed) +
                                " не подтверждено · до " + std::to_string(not_reached) + " не дошла очередь";
      if (text->text != whole) {
        EXPECT_TRUE(text->text.ends_with("…")) << "a shortened text is marked: " << text->text;
        const auto bar = track();
        ASSERT_TRUE(bar);
        EXPECT_NE(tooltip_at(ImVec2(bar->min.x + 20, bar->min.y + 3)).find(whole), std::string::npos);
      }
      expect_nothing_over_another();
    }
  }
}

// Every state the bar can be in, at the three sizes: nothing drawn over anything else; at the
// default size every item of the row is there (the indicator's text, the column with every
// figure, the controls, the summary); below it the indicator's text stays while it is why the
// start button is disabled.
TEST_F(StatusBarRow, EveryStateAtEverySizeKeepsItsItemsApart) {
  struct State {
    const char* name;
    std::function<void()> make;
    std::string indicator, summary;
    std::vector<uint64_t> figures;  // the column's, none without a column
    const char* start;
    bool indicator_needed = false;
    // At the default size the summary too (a messenger run's retry and figures, the delayed
    // start and the start button leave it no room there).
    bool summary_at_default = true;
  };
  const auto all_recipients_cleared = [this] {
    messenger_run(app(), 38, 2, 1, 3);
    app().show_all_recipients = true;
    draw();
    draw();
    ASSERT_TRUE(ui().click("Очистить всё"));
    app().show_all_recipients = false;
    draw();
  };
  const auto emails_cleared = [this] {
    email_run(app(), 47, 2, 1, 0, false);
    draw();
    ASSERT_TRUE(ui().click("Очистить"));
    draw();
  };
  const std::vector<State> states = {
      {"messengers after a run",
       [this] {
         messenger_run(app(), 38, 2, 1, 3);
         app().driver_status = "Авто-драйвер: chromedriver не скачан";
       },
       "драйвер: ошибка",
       "47 номеров · 39 симв.",
       {38, 2, 1, 3},
       "Старт рассылки",
       false,
       false},
      {"messengers, the list cleared after a run",
       all_recipients_cleared,
       "драйвер · ожидание",
       "0 номеров · 39 симв.",
       {},
       "Старт рассылки"},
      {"messengers, a retry alone",
       [this] {
         app().set_phones(phone_list(47));
         app().message = "Здравствуйте! Скидка 25% до воскресенья";
         app().failed_phones = phone_list(5);
         app().failed_phones_not_reached = 3;
         app().driver_status = "Не удалось запустить chromedriver";
       },
       "драйвер: ошибка",
       "47 номеров · 39 симв.",
       {},
       "Старт рассылки"},
      {"messengers during a run",
       [this] {
         app().set_phones(phone_list(47));
         app().message = "Здравствуйте! Скидка 25% до воскресенья";
         app().driver_status = "Авто-драйвер: chromedriver не скачан";
         app().random_pause = true;
         app().config.pause_min = 5;
         app().config.pause_max = 15;
         app().progress_total = 47;
         app().progress_current = 12;
         app().progress_sent = 11;
         app().running = true;
       },
       "драйвер: ошибка",
       "47 номеров · 39 симв.",
       {12, 47, 10},
       "Остановить##start"},
      {"e-mail after a campaign, no account",
       [this] { email_run(app(), 47, 2, 1, 0, false); },
       "SMTP не настроен",
       "47 адрес.",
       {47, 2, 1},
       "Отправить",
       true},
      {"e-mail, the list cleared after a campaign",
       emails_cleared,
       "SMTP не настроен",
       "0 адрес.",
       {},
       "Отправить",
       true},
      {"e-mail, a retry alone",
       [this] {
         smtp_account(app(), false);
         app().section = Section::Email;
         app().set_emails(address_list(47));
         app().failed_emails = {"client1@example.org", "client2@example.org"};
       },
       "SMTP не настроен",
       "47 адрес.",
       {},
       "Отправить",
       true},
      {"e-mail during a campaign",
       [this] {
         email_run(app(), 20, 0, 0, 0);
         app().email_progress_total = 47;
         app().email_running = true;
       },
       "SMTP готов",
       "47 адрес.",
       {21, 47},
       "Остановить##start"},
  };
  for (const State& s : states) {
    SCOPED_TRACE(s.name);
    app_ = fakes().create();
    app().config.ban_warning_dismissed = true;
    ui().set_display_size(kDefault);
    s.make();
    for (const ImVec2 size : {kSmallest, kDefault, kWide}) {
      SCOPED_TRACE(size.x);
      at_size(size);
      expect_nothing_over_another();
      ASSERT_TRUE(ui().has(s.start)) << listed(boxes());
      const auto text = column_text();
      EXPECT_EQ(text.has_value(), !s.figures.empty()) << listed(boxes());
      if (!text && !own_text(s.summary)) {
        // Without a column, what the row left out is the indicator's tooltip.
        std::optional<ImVec2> at;
        if (const auto indicator = own_text(s.indicator))
          at = ImVec2((indicator->min.x + indicator->max.x) / 2, (indicator->min.y + indicator->max.y) / 2);
        for (const DrawnRect& r : ui().rects())
          if (!at && in_bar(r.layer) && r.filled && r.max.x - r.min.x < 8 && r.max.y - r.min.y < 8)
            at = ImVec2((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2);
        ASSERT_TRUE(at);
        EXPECT_NE(tooltip_at(*at).find(s.summary), std::string::npos) << "the summary in the indicator's tooltip";
      }
      if (size.x < kDefault.x) {
        if (s.indicator_needed) EXPECT_TRUE(own_text(s.indicator)) << "why the start is disabled\n" << listed(boxes());
        continue;
      }
      EXPECT_TRUE(own_text(s.indicator)) << listed(boxes());
      if (s.summary_at_default || size.x > kDefault.x) EXPECT_TRUE(own_text(s.summary)) << listed(boxes());
      if (text) {
        const std::vector<uint64_t> shown = numbers_in(text->text);
        for (const uint64_t n : s.figures)
          EXPECT_NE(std::find(shown.begin(), shown.end(), n), shown.end()) << n << " in " << text->text;
      }
    }
  }
}

// The retry's short label still says whom it sends to; the e-mail retry tells it on hovering
// as the messengers' does.
TEST_F(StatusBarRow, TheRetrysLabelsAndTooltipsSayWhomItSendsTo) {
  const struct Case {
    const char* name;
    bool email;
    uint64_t failed, not_reached;
    std::vector<std::string> labels;  // the whole one and the short one
    const char* tooltip;
  } cases[] = {
      {"messengers, failed and not reached",
       false,
       2,
       3,
       {"Повторить и дослать · 5", "Повт. и досл. · 5"},
       "Отправить номерам с ошибкой и тем, до кого не дошла очередь"},
      {"messengers, not reached",
       false,
       0,
       3,
       {"Дослать остальным · 3", "Дослать · 3"},
       "Отправить только тем, до кого не дошла очередь"},
      {"messengers, failed",
       false,
       2,
       0,
       {"Повторить неудачные · 2", "Повторить · 2"},
       "Отправить заново только номерам с ошибкой"},
      {"e-mail, failed", true, 2, 0, {"Повторить · 2"}, "Отправить заново только адресам с ошибкой"},
      {"e-mail, failed and not reached",
       true,
       2,
       3,
       {"Повторить и дослать · 5", "Повт. и досл. · 5"},
       "Отправить адресам с ошибкой и тем, до кого не дошла очередь"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.email)
      email_run(app(), 41, c.failed, 1, c.not_reached);
    else
      messenger_run(app(), 41, c.failed, 1, c.not_reached);
    for (const ImVec2 size : {kSmallest, kDefault}) {
      SCOPED_TRACE(size.x);
      at_size(size);
      std::optional<gui::ui::ProbedItem> retry;
      for (const std::string& label : c.labels)
        if (!retry) retry = ui().item(label);
      ASSERT_TRUE(retry) << listed(boxes());
      EXPECT_NE(tooltip_at(retry->centre()).find(c.tooltip), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace ostrel::test

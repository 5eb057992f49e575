// The e-mail section driven like a person would: the address card, the strip, the compose and
// preview cards and the template menu, through the item probe, the scripted file dialogs and
// the real application files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ostrel_app.h"
#include "core/file_io.h"
#include "core/fs_path.h"
#include "support/app/app_fakes.h"
#include "support/files/build_paths.h"
#include "support/files/temp_dir.h"
#include "support/ui/ui_driver.h"
#include "ui/screens/screens.h"

namespace ostrel::gui::ui {
namespace {

using test::rgb_colour;

// Drives the e-mail section through a real OstrelApp, built by AppFakes over a temporary data
// directory, and a UiDriver that renders frames and records the items and text they draw. Each
// test puts state on app_ or queues file-dialog answers, calls show(), then clicks and types
// through ui_ and checks the app's fields and what was drawn. drawn_in reads ImGui's draw data and
// items_in reads the probe, so both only see the frame drawn last. SetUp writes a quiet config
// into the directory before the app is created. Member order matters: dir_ is built before fakes_,
// which takes its path.
class EmailScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    test::write_config(dir_.path(), test::quiet_config());
    // Created only after the config file is in place, over the same directory fakes_ was given.
    app_ = fakes_.create();
  }

  // Draws the whole window in the e-mail section; the kept frame runs again for every input
  // step. The list's
  // scroll area takes its height from the frame before, so a person sees the second frame.
  void show() {
    // Set on every call, since tests call show() again after changing state.
    app_->section = app::Section::Email;
    ui_.frame(*app_, fakes_.ui);
    ui_.frames(1);
  }

  // Whether anything in a window whose name holds `layer` was drawn in that colour (outlines
  // and small shapes included).
  static bool drawn_in(std::string_view layer, ImU32 colour) {
    // The data of the last rendered frame on the current context, so this checks only the most
    // recent draw.
    const ImDrawData* data = ImGui::GetDrawData();
    for (const ImDrawList* list : data->CmdLists) {
      // The window name is matched as a substring, so child windows whose names contain `layer`
      // count too; lists with no owner name are skipped.
      if (list->_OwnerName == nullptr || std::string_view(list->_OwnerName).find(layer) == std::string_view::npos)
        continue;
      // An exact match on each vertex's packed colour; the same hue drawn with another alpha would
      // not match.
      for (const ImDrawVert& v : list->VtxBuffer)
        if (v.col == colour) return true;
    }
    return false;
  }

  // The probe's items with this label, kept in the probe's order when their window name contains
  // `window_part`; tests index the result to pick the second chip's cross.
  std::vector<const ProbedItem*> items_in(std::string_view label, std::string_view window_part) const {
    std::vector<const ProbedItem*> out;
    for (const ProbedItem* item : ui_.probe().find_all(label))
      if (item->window.find(window_part) != std::string::npos) out.push_back(item);
    return out;
  }

  void set_list(std::vector<std::string> addresses) {
    core::EmailRecipients list;
    // Plain recipients carry no column fields, so the variables line stays hidden for these lists.
    for (auto& a : addresses) list.push_back(core::EmailRecipient::plain(std::move(a)));
    app_->set_emails(std::move(list));
  }

  test::TempDir dir_;
  // Initialised from dir_, which is declared first and so already exists.
  test::AppFakes fakes_{dir_.path()};
  std::unique_ptr<app::OstrelApp> app_;
  test::UiDriver ui_;
};

// An empty list still shows the "0" badge, the import button and the input, but no clear button,
// no chips, no overflow pill and no variables line.
TEST_F(EmailScreen, EmptyListShowsTheZeroBadgeAndNothingElse) {
  show();
  EXPECT_TRUE(ui_.text("0 адрес."));
  EXPECT_FALSE(ui_.has("Очистить"));
  EXPECT_TRUE(items_in("×", "email_list").empty());
  EXPECT_FALSE(ui_.has("…  0"));
  EXPECT_FALSE(ui_.text("Переменные:"));
  EXPECT_TRUE(ui_.has("Импорт CSV/XLSX"));
  EXPECT_TRUE(ui_.has("##email_input"));
}

// Five addresses draw four chips and put the fifth behind a pill that shows the full count: "…
// 5", not the hidden count of one.
TEST_F(EmailScreen, FiveAddressesGiveFourChipsAndThePill) {
  set_list({"a@mail.test", "b@mail.test", "c@mail.test", "d@mail.test", "e@mail.test"});
  // Index 1 and 2 mark the second and third chips, whose borders are checked below.
  app_->email_status[1] = app::RecipientStatus::Sent;
  app_->email_status[2] = app::RecipientStatus::Failed;
  show();
  EXPECT_TRUE(ui_.text("5 адрес."));
  EXPECT_EQ(items_in("×", "email_list").size(), 4u);
  EXPECT_TRUE(ui_.text("d@mail.test"));
  EXPECT_FALSE(ui_.text("e@mail.test"));
  // The status borders of the sent and failed chips.
  EXPECT_TRUE(drawn_in("email_list", rgb_colour(0xC7DAF7)));
  EXPECT_TRUE(drawn_in("email_list", rgb_colour(0xEAC5C1)));
  EXPECT_TRUE(drawn_in("email_list", rgb_colour(0x2A6FDB)));  // the sent dot
  ASSERT_TRUE(ui_.click("…  5"));
  EXPECT_TRUE(app_->show_all_emails);
  app_->show_all_emails = false;  // the window would cover the card

  // "×" of the second chip removes that entry.
  const auto crosses = items_in("×", "email_list");
  ASSERT_EQ(crosses.size(), 4u);
  // All crosses share the label "×", so the click goes by the probed id.
  ASSERT_TRUE(ui_.click(crosses[1]->id));
  ASSERT_EQ(app_->emails.size(), 4u);
  EXPECT_EQ(app_->emails[1].email, "c@mail.test");
  EXPECT_FALSE(ui_.has("…  4"));

  ASSERT_TRUE(ui_.click("Очистить"));
  EXPECT_TRUE(app_->emails.empty());
  // Clearing empties the statuses together with the addresses.
  EXPECT_TRUE(app_->email_status.empty());
}

// A rejected address stays in the field, adds nothing, writes nothing to the journal and raises
// the error flag; the next keystroke lowers it.
TEST_F(EmailScreen, AnInvalidAddressMarksTheInputUntilTheNextKeystroke) {
  show();
  ASSERT_TRUE(ui_.click("##email_input"));
  ui_.type("не адрес");
  ui_.press_enter();
  ui_.frames(2);
  EXPECT_TRUE(app_->email_input_error);
  EXPECT_EQ(app_->email_input, "не адрес");
  EXPECT_TRUE(app_->emails.empty());
  const auto message = ui_.text("Введите корректный email-адрес");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->colour, rgb_colour(0xF28A1C));
  EXPECT_TRUE(drawn_in("email_list", rgb_colour(0xF28A1C)));  // the box's border
  EXPECT_TRUE(app_->journal.empty());

  ui_.type("x");  // the field kept the focus
  // Checked right after the keystroke: typing alone clears the flag, and the message goes one
  // frame later.
  EXPECT_FALSE(app_->email_input_error);
  EXPECT_EQ(app_->email_input, "не адресx");
  ui_.frames(1);
  EXPECT_FALSE(ui_.text("Введите корректный email-адрес"));
}

TEST_F(EmailScreen, AnUpperCaseRepeatEmptiesTheInputAndKeepsOneEntry) {
  show();
  ASSERT_TRUE(ui_.click("##email_input"));
  ui_.type("anna@mail.test");
  ASSERT_TRUE(ui_.click("Добавить"));
  ASSERT_EQ(app_->emails.size(), 1u);
  EXPECT_TRUE(app_->email_input.empty());
  ASSERT_TRUE(ui_.click("##email_input"));
  ui_.type("ANNA@MAIL.TEST");
  ui_.press_enter();
  ui_.frames(2);
  EXPECT_EQ(app_->emails.size(), 1u);
  EXPECT_TRUE(app_->email_input.empty());
  EXPECT_FALSE(app_->email_input_error);
}

TEST_F(EmailScreen, ImportingATextFileReportsTheSkippedEntries) {
  // One valid line, one non-address and one case-only repeat: one address added, two skipped, as
  // the journal line reports.
  const auto file = dir_.write("list.txt", "anna@mail.test\nне адрес\nANNA@MAIL.TEST\n");
  fakes_.dialogs->answers.push_back({file});
  show();
  ASSERT_TRUE(ui_.click("Импорт CSV/XLSX"));
  ASSERT_EQ(fakes_.dialogs->calls.size(), 1u);
  // The open dialog offers two filters in this order: spreadsheets first, plain text second.
  const auto& filters = fakes_.dialogs->calls[0].filters;
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].name, "Таблица");
  EXPECT_EQ(filters[0].extensions, (std::vector<std::string>{"csv", "xlsx", "xlsm"}));
  EXPECT_EQ(filters[1].name, "Текст");
  EXPECT_EQ(filters[1].extensions, (std::vector<std::string>{"txt"}));
  ASSERT_EQ(app_->emails.size(), 1u);
  ASSERT_FALSE(app_->journal.empty());
  EXPECT_NE(app_->journal.back().find("Импорт email: 1 адрес. (пропущено 2)"), std::string::npos);
}

TEST_F(EmailScreen, WorkbookAndCsvColumnsShowInTheVariablesLine) {
  // Both files come from the build's test data; one answer is queued per pass, and show() redraws
  // before each import.
  for (const char* name : {"emails_libreoffice.xlsx", "emails_excel.csv"}) {
    SCOPED_TRACE(name);
    fakes_.dialogs->answers.push_back({std::filesystem::path(::ostrel::test::build_paths::test_data_dir()) / name});
    show();
    ASSERT_TRUE(ui_.click("Импорт CSV/XLSX"));
    ui_.frames(1);
    EXPECT_FALSE(app_->emails.empty());
    EXPECT_TRUE(ui_.text("Переменные:"));
    // Every column key the app reports must appear as a "{{key}}" chip, and "{{имя}}" must be
    // among them for both file kinds.
    for (const std::string& key : app_->email_field_keys()) {
      const auto chip = ui_.text("{{" + key + "}}");
      ASSERT_TRUE(chip) << key;
      EXPECT_EQ(chip->colour, rgb_colour(0x2A6FDB));
    }
    EXPECT_TRUE(ui_.text("{{имя}}"));
  }
}

TEST_F(EmailScreen, AFailedImportShowsTheBannerUntilItsCross) {
  // The path does not exist, so the import fails and the one-address list is kept.
  fakes_.dialogs->answers.push_back({dir_ / "нет такого.csv"});
  set_list({"a@mail.test"});
  show();
  ASSERT_TRUE(ui_.click("Импорт CSV/XLSX"));
  ASSERT_TRUE(app_->last_error);
  EXPECT_EQ(app_->emails.size(), 1u);
  const auto shown = ui_.text(app_->last_error->substr(0, 20));
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->colour, rgb_colour(0xC4574E));
  // The banner's cross clears last_error at once; the cross itself is gone after the next frame.
  ASSERT_TRUE(ui_.click("×##email_error"));
  EXPECT_FALSE(app_->last_error);
  ui_.frames(1);
  EXPECT_FALSE(ui_.has("×##email_error"));
}

// A file with no addresses keeps the list and says so; a good import clears the banner.
TEST_F(EmailScreen, AFileWithoutAddressesKeepsTheList) {
  // Each case is a file name, the bytes written to it and the start of the message the failed
  // import must give.
  const struct {
    const char* name;
    const char* bytes;
    const char* says;
  } cases[] = {
      {"пусто.txt", "", "В файле «пусто.txt» не найдено ни одного адреса — список оставлен как был."},
      {"не адреса.csv", "Имя,Город\nАнна,Казань\n", "В файле «не адреса.csv» не найдено ни одного адреса"},
      {"list.xlsx", "\x13\x8f random", "Файл «list.xlsx» — не книга Excel"},
  };
  const auto good = dir_.write("хорошие.txt", "new@mail.test\n");
  // Each pass restores the one-address list, so the check after the failed import proves the list
  // was kept.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set_list({"a@mail.test"});
    show();
    fakes_.dialogs->answers.push_back({dir_.write(c.name, c.bytes)});
    ASSERT_TRUE(ui_.click("Импорт CSV/XLSX"));
    ASSERT_EQ(app_->emails.size(), 1u);
    EXPECT_EQ(app_->emails[0].email, "a@mail.test");
    ASSERT_TRUE(app_->last_error);
    // rfind at position 0 is a prefix test: the message must begin with `says`.
    EXPECT_EQ(app_->last_error->rfind(c.says, 0), 0u) << *app_->last_error;
    // Redrawn so the banner for this error is in the frame searched next.
    show();
    EXPECT_TRUE(ui_.text(std::string(c.says).substr(0, 24))) << "the banner shows it";
    // A good import afterwards replaces the list with its one address and clears the banner.
    fakes_.dialogs->answers.push_back({good});
    ASSERT_TRUE(ui_.click("Импорт CSV/XLSX"));
    ASSERT_EQ(app_->emails.size(), 1u);
    EXPECT_EQ(app_->emails[0].email, "new@mail.test");
    EXPECT_FALSE(app_->last_error) << "a good import clears the banner";
  }
}

// Each case sets host, login and sender; a host or sender made only of blanks, or an empty login,
// counts as not set up.
TEST_F(EmailScreen, StripTellsWhetherTheAccountIsReady) {
  struct Case {
    std::string host, login, from;
    bool ready;
    std::string shown;
  };
  const Case cases[] = {
      {"smtp.mail.test", "me", "me@mail.test", true, "SMTP · me@mail.test"},
      {"smtp.mail.test", "me", "  me@mail.test ", true, "SMTP ·   me@mail.test "},
      {"  ", "me", "me@mail.test", false, "SMTP не настроен"},
      {"smtp.mail.test", "", "me@mail.test", false, "SMTP не настроен"},
      {"smtp.mail.test", "me", " ", false, "SMTP не настроен"},
  };
  std::vector<float> widths;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown + "|" + c.host + "|" + c.login);
    app_->config.smtp_host = c.host;
    app_->config.smtp_username = c.login;
    app_->config.smtp_from_email = c.from;
    show();
    // Ready cases are found by the address alone, since the padded sender is drawn with its
    // blanks.
    const auto label = ui_.text(c.ready ? "me@mail.test" : "SMTP не настроен");
    ASSERT_TRUE(label);
    EXPECT_TRUE(ui_.text(c.ready ? "SMTP ·" : "SMTP не настроен"));
    // The label's right edge, kept for the two ready cases to compare below.
    if (c.ready) widths.push_back(label->max.x);
    // The strip uses one colour when ready and the other when not, never both.
    EXPECT_TRUE(drawn_in("email_strip", rgb_colour(c.ready ? 0x2A6FDB : 0xC87C00)));
    EXPECT_FALSE(drawn_in("email_strip", rgb_colour(c.ready ? 0xC87C00 : 0x2A6FDB)));
  }
  // The sender stored with blanks is drawn with them: it ends further right.
  ASSERT_EQ(widths.size(), 2u);
  EXPECT_GT(widths[1], widths[0] + 4);
  ASSERT_TRUE(ui_.click("Настроить SMTP"));
  EXPECT_TRUE(app_->show_smtp_settings);
}

// The preview fills placeholders from the first recipient: "{{Имя}}" takes the "имя" column, so
// the key match ignores case; "{{email}}" gives the address; a single-brace "{Скидка|Акция}" is
// shown unchanged.
TEST_F(EmailScreen, PreviewFillsTheFirstRecipientsColumns) {
  core::EmailRecipient anna = core::EmailRecipient::plain("anna@mail.test");
  anna.fields = {{"имя", "Анна"}, {"город", "Казань 🌸"}};
  app_->set_emails({anna, core::EmailRecipient::plain("b@mail.test")});
  app_->email_subject = "Привет, {{Имя}}! {Скидка|Акция}";
  app_->email_html = "<p>Город: {{город}}</p><p>Адрес: {{email}}</p>";
  show();
  EXPECT_TRUE(ui_.text("Привет, Анна!"));
  EXPECT_TRUE(ui_.text("{Скидка|Акция}"));
  EXPECT_TRUE(ui_.text("Город: Казань"));
  EXPECT_TRUE(ui_.text("Адрес: anna@mail.test"));
  EXPECT_TRUE(ui_.text("Точный вид HTML — по кнопке «В браузере»."));

  // An unknown column expands to nothing, leaving the subject empty, so "(без темы)" is shown.
  app_->email_subject = "{{фамилия}}";
  ui_.frames(1);
  EXPECT_TRUE(ui_.text("(без темы)"));

  // Subject and body made only of whitespace show the empty-letter hint instead of a letter.
  app_->email_subject = "  ";
  app_->email_html = "\n\t ";
  ui_.frames(1);
  EXPECT_TRUE(ui_.text("Заполните тему и текст —"));
  EXPECT_TRUE(ui_.text("здесь появится письмо"));
  EXPECT_FALSE(ui_.text("(без темы)"));
}

// With no recipients "{{email}}" takes the example address and other columns are empty.
TEST_F(EmailScreen, EmptyListPreviewUsesTheExampleAddress) {
  app_->email_html = "<p>{{email}} и {{имя}}.</p>";
  show();
  EXPECT_TRUE(ui_.text("ivan@example.com и ."));
  // 27 counts the template's characters, not bytes: "<p>" 3, "{{email}}" 9, " и " 3, "{{имя}}" 7,
  // "." 1, "</p>" 4.
  EXPECT_TRUE(ui_.text(std::to_string(27) + " симв."));
}

TEST_F(EmailScreen, AttachmentsKeepEachPathOnceAndTheCrossRemovesOne) {
  const auto a = dir_.write("прайс.pdf", "a");
  const auto b = dir_.write("b/условия.txt", "b");
  // Three answers: a alone, then a and b together, then none, which stands for a cancelled dialog.
  fakes_.dialogs->answers.push_back({a});
  fakes_.dialogs->answers.push_back({a, b});
  fakes_.dialogs->answers.push_back({});
  show();
  ASSERT_TRUE(ui_.click("＋ Вложение"));
  ASSERT_TRUE(ui_.click("＋ Вложение"));
  ASSERT_TRUE(ui_.click("＋ Вложение"));  // cancelled
  // a is kept once though picked twice, and the cancel adds nothing.
  EXPECT_EQ(app_->email_attachments, (std::vector<std::filesystem::path>{a, b}));
  EXPECT_EQ(fakes_.dialogs->calls.back().kind, test::ScriptedFileDialogs::Kind::OpenFiles);
  EXPECT_TRUE(fakes_.dialogs->calls.back().filters.empty());
  ui_.frames(1);
  EXPECT_TRUE(ui_.text("прайс.pdf"));
  EXPECT_TRUE(ui_.text("условия.txt"));
  // The two attachment crosses in the compose card; the first belongs to a, the first attached.
  const auto crosses = items_in("×", "email_compose");
  ASSERT_EQ(crosses.size(), 2u);
  ASSERT_TRUE(ui_.click(crosses[0]->id));
  EXPECT_EQ(app_->email_attachments, (std::vector<std::filesystem::path>{b}));
}

// The menu lists starters, shows no "Мои шаблоны" section until one is saved, and loading a
// starter closes it.
TEST_F(EmailScreen, TemplateMenuLoadsStartersAndSavesByName) {
  show();
  ASSERT_TRUE(ui_.click("Шаблоны ▾"));
  ASSERT_TRUE(ui_.has("Простое письмо"));
  EXPECT_FALSE(ui_.text("Мои шаблоны"));
  ASSERT_TRUE(ui_.click("Простое письмо"));
  EXPECT_FALSE(app_->email_subject.empty());
  EXPECT_FALSE(app_->email_html.empty());
  ui_.frames(1);
  EXPECT_FALSE(ui_.has("Сохранить шаблон"));  // closed

  // A blank name saves nothing and leaves the menu open.
  ASSERT_TRUE(ui_.click("Шаблоны ▾"));
  ASSERT_TRUE(ui_.click("##email_tpl_name"));
  ui_.type("   ");
  ASSERT_TRUE(ui_.click("Сохранить шаблон"));
  // Passes when the folder is missing or empty: a blank name writes no file.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "EmailTemplates") &&
               !std::filesystem::is_empty(dir_.path() / "EmailTemplates"));
  ASSERT_TRUE(ui_.has("Сохранить шаблон"));

  ASSERT_TRUE(ui_.click("##email_tpl_name"));
  // Ctrl+A selects the blanks typed before, so the name replaces them.
  ui_.key(ImGuiKey_A, ImGuiMod_Ctrl);
  ui_.type("Мой шаблон");
  ASSERT_TRUE(ui_.click("Сохранить шаблон"));
  // A successful save empties the name field, closes the menu and writes into EmailTemplates.
  EXPECT_TRUE(app_->email_template_name_input.empty());
  EXPECT_FALSE(ui_.has("Сохранить шаблон"));
  ASSERT_TRUE(std::filesystem::exists(dir_.path() / "EmailTemplates"));
  EXPECT_FALSE(std::filesystem::is_empty(dir_.path() / "EmailTemplates"));

  const std::string saved_subject = app_->email_subject;
  app_->email_subject = "другое";
  ASSERT_TRUE(ui_.click("Шаблоны ▾"));
  EXPECT_TRUE(ui_.text("Мои шаблоны"));
  ASSERT_TRUE(ui_.click("Мой шаблон"));
  EXPECT_EQ(app_->email_subject, saved_subject);
}

// The menu's save step as a person does it: open, type the name over what is there, save.
void save_as(test::UiDriver& ui, std::string_view name, bool menu_open = false) {
  // ASSERT inside a void helper returns from the helper only; the calling test goes on after a
  // failure.
  if (!menu_open) ASSERT_TRUE(ui.click("Шаблоны ▾"));
  ASSERT_TRUE(ui.click("##email_tpl_name"));
  ui.key(ImGuiKey_A, ImGuiMod_Ctrl);
  ui.type(name);
  ASSERT_TRUE(ui.click("Сохранить шаблон"));
}

// The starter loaded, rewritten and saved under its own name: the user's letter is listed under
// "Мои шаблоны" beside the starter and loads from there.
TEST_F(EmailScreen, ATemplateSavedUnderAStartersNameLoadsFromMyTemplates) {
  // A starter loaded, edited and saved under its own name shows up under "Мои шаблоны", and the
  // starter stays listed.
  show();
  ASSERT_TRUE(ui_.click("Шаблоны ▾"));
  ASSERT_TRUE(ui_.click("Промо-акция"));
  ASSERT_EQ(app_->email_subject, "🎉 Специальное предложение для вас");
  ui_.frames(1);
  app_->email_subject = "Моя акция";
  app_->email_html = "<p>моё</p>";
  save_as(ui_, "Промо-акция");
  ui_.frames(1);
  EXPECT_FALSE(app_->last_error) << *app_->last_error;
  app_->email_subject = "другое";
  ASSERT_TRUE(ui_.click("Шаблоны ▾"));
  EXPECT_TRUE(ui_.text("Мои шаблоны"));
  EXPECT_TRUE(ui_.item("Промо-акция")) << "the starter is still listed";
  // Saved entries carry the "###saved" id suffix, so the same visible name reaches the saved
  // template and not the starter.
  ASSERT_TRUE(ui_.click("Промо-акция###saved"));
  EXPECT_EQ(app_->email_subject, "Моя акция");
  EXPECT_EQ(app_->email_html, "<p>моё</p>");
  ui_.frames(1);
  // The starter's own button still gives the starter.
  ASSERT_TRUE(ui_.click("Шаблоны ▾"));
  // The plain label still reaches the starter's button.
  ASSERT_TRUE(ui_.click("Промо-акция"));
  EXPECT_EQ(app_->email_subject, "🎉 Специальное предложение для вас");
}

// ':' and '?' both become '_' in the file name, so "Акция: май" and "Акция? май" map to one file,
// "Акция_ май.json", and the second name is refused.
TEST_F(EmailScreen, ANameWhoseFileHoldsAnotherTemplateIsRefusedAndTheTextStays) {
  show();
  app_->email_subject = "Майская тема";
  app_->email_html = "<p>май</p>";
  save_as(ui_, "Акция: май");
  ui_.frames(1);
  // The list holds names as stored in the file, with '_' in place of ':'.
  ASSERT_EQ(app_->email_template_names, std::vector<std::string>{"Акция_ май"});
  const auto file = dir_.path() / "EmailTemplates" / core::path_from_utf8("Акция_ май.json");
  const std::string first = test::read_all(file);

  app_->email_subject = "Вопрос про май";
  app_->email_html = "<p>вопрос</p>";
  save_as(ui_, "Акция? май");
  ui_.frames(1);
  EXPECT_EQ(test::read_all(file), first);
  EXPECT_EQ(app_->email_template_names, std::vector<std::string>{"Акция_ май"});
  // The name and the letter stay for another try, the menu stays open, the banner says why.
  EXPECT_EQ(app_->email_template_name_input, "Акция? май");
  EXPECT_TRUE(ui_.has("Сохранить шаблон"));
  EXPECT_EQ(app_->email_subject, "Вопрос про май");
  EXPECT_EQ(app_->email_html, "<p>вопрос</p>");
  const auto said = ui_.text("не сохранён");
  ASSERT_TRUE(said) << ui_.all_text();
  EXPECT_EQ(app_->last_error,
            "Шаблон «Акция? май» не сохранён: он записался бы в тот же файл, что и шаблон «Акция: май». "
            "Выберите другое название.");

  // Saving the same name again replaces its own template.
  app_->email_subject = "Майская тема 2";
  // The refused save left the menu open, so the helper skips the click that opens it.
  save_as(ui_, "Акция: май", true);
  ui_.frames(1);
  EXPECT_FALSE(ui_.has("Сохранить шаблон"));
  EXPECT_NE(test::read_all(file).find("Майская тема 2"), std::string::npos);
}

// Saved names holding "##" or "###" are shown whole, and each button loads its own template.
TEST_F(EmailScreen, SavedTemplateNamesWithHashesShowWhole) {
  show();
  const struct {
    const char* name;
    const char* subject;
  } saved[] = {{"Акция ##1", "Первая тема"}, {"Скидки ###2", "Вторая тема"}};
  for (const auto& t : saved) {
    app_->email_subject = t.subject;
    ASSERT_TRUE(ui_.click("Шаблоны ▾"));
    ASSERT_TRUE(ui_.click("##email_tpl_name"));
    ui_.key(ImGuiKey_A, ImGuiMod_Ctrl);
    ui_.type(t.name);
    ASSERT_TRUE(ui_.click("Сохранить шаблон"));
    ui_.frames(1);
  }
  for (const auto& t : saved) {
    SCOPED_TRACE(t.name);
    app_->email_subject = "другое";
    ASSERT_TRUE(ui_.click("Шаблоны ▾"));
    const auto drawn = ui_.text(t.name);
    ASSERT_TRUE(drawn && drawn->text == t.name) << ui_.all_text();
    // The explicit "###saved" id picks the button whatever the name holds.
    ASSERT_TRUE(ui_.click(std::string(t.name) + "###saved"));
    EXPECT_EQ(app_->email_subject, t.subject);
    ui_.frames(1);
  }
}

TEST_F(EmailScreen, TheMenuClosesOnAClickOutside) {
  show();
  ASSERT_TRUE(ui_.click("Шаблоны ▾"));
  ASSERT_TRUE(ui_.has("Сохранить шаблон"));
  // A click at the left edge, outside the menu, closes it.
  ui_.click_at(ImVec2(5, 500));
  ui_.frames(1);
  EXPECT_FALSE(ui_.has("Сохранить шаблон"));
  ASSERT_TRUE(ui_.click("Шаблоны ▾"));
  ASSERT_TRUE(ui_.click("Шаблоны ▾"));  // a second click closes it
  ui_.frames(1);
  EXPECT_FALSE(ui_.has("Сохранить шаблон"));
}

// The browser preview writes only the body, personalised for the first recipient, to
// email_preview.html in the data directory, then asks the shell to open that path once; the
// subject stays out of the file.
TEST_F(EmailScreen, BrowserPreviewWritesThePersonalisedBody) {
  core::EmailRecipient anna = core::EmailRecipient::plain("anna@mail.test");
  anna.fields = {{"имя", "Анна 🌸"}};
  app_->set_emails({anna});
  app_->email_subject = "не в файле";
  app_->email_html = "<p>{{имя}}, {{email}}</p>";
  show();
  ASSERT_TRUE(ui_.click("В браузере"));
  const auto path = app_->data_dir / "email_preview.html";
  auto written = core::read_file_bytes(path);
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, "<p>Анна 🌸, anna@mail.test</p>");
  ASSERT_EQ(fakes_.shell->opened.size(), 1u);
  EXPECT_EQ(std::filesystem::path(fakes_.shell->opened[0]), path);
  EXPECT_FALSE(app_->last_error);
}

// A list's values are text: markup in a cell shows as written in both previews and never
// becomes part of the page; the subject takes them as they are.
TEST_F(EmailScreen, MarkupInAColumnValueIsShownAsText) {
  // The name cell holds a script tag, an ampersand and bold tags, all quoted into one CSV field.
  const auto csv = dir_.write("адреса.csv", "Имя,E-mail\n\"<script>alert('x')</script> & <b>Ко</b>\",anna@mail.test\n");
  fakes_.dialogs->answers.push_back({csv});
  show();
  ASSERT_TRUE(ui_.click("Импорт CSV/XLSX"));
  ASSERT_EQ(app_->emails.size(), 1u);
  app_->email_subject = "Для {{имя}}";
  app_->email_html = "<p title=\"{{имя}}\">Здравствуйте, {{имя}}!</p>";
  show();
  // Both previews wrap at the column's width: the pieces under the subject and in the body.
  const std::string drawn = ui_.all_text();
  // The newlines are the preview's wrap points as all_text reports them; the markup appears as
  // literal text.
  EXPECT_NE(drawn.find("Для\n<script>alert('x')</script> &\n<b>Ко</b>\n"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("Здравствуйте,\n<script>alert('x')</script> &\n<b>Ко</b>!\n"), std::string::npos) << drawn;
  ASSERT_TRUE(ui_.click("В браузере"));
  auto written = core::read_file_bytes(app_->data_dir / "email_preview.html");
  ASSERT_TRUE(written);
  // In the written file '&', '<' and '>' are escaped, both in the attribute and in the body; the
  // quotes around x stay as they are.
  const std::string escaped = "&lt;script&gt;alert('x')&lt;/script&gt; &amp; &lt;b&gt;Ко&lt;/b&gt;";
  EXPECT_EQ(*written, "<p title=\"" + escaped + "\">Здравствуйте, " + escaped + "!</p>");
}

TEST_F(EmailScreen, BrowserPreviewThatCannotBeWrittenSaysSo) {
  // A directory stands where the preview file goes, so writing it fails.
  std::filesystem::create_directories(app_->data_dir / "email_preview.html" / "inside");
  app_->email_html = "<p>x</p>";
  show();
  ASSERT_TRUE(ui_.click("В браузере"));
  ASSERT_TRUE(app_->last_error);
  EXPECT_EQ(app_->last_error->rfind("Не удалось открыть предпросмотр: ", 0), 0u) << *app_->last_error;
  // The message carries detail after its fixed prefix, and the shell is never asked to open
  // anything.
  EXPECT_GT(app_->last_error->size(), std::string("Не удалось открыть предпросмотр: ").size());
  EXPECT_TRUE(fakes_.shell->opened.empty());
  ui_.frames(1);
  EXPECT_TRUE(ui_.text("Не удалось открыть предпросмотр"));
}

TEST_F(EmailScreen, NarrowBodyKeepsTheColumnFloorsClipped) {
  // The sidebar takes 232, the body's margins 32: a body 416 wide, narrower than 230 + 16 + 200.
  ui_.set_display_size(ImVec2(680, 760));
  app_->email_html = "<p>x</p>";
  show();
  const auto body = ui_.item("##email_html");
  ASSERT_TRUE(body);
  // The compose column keeps its 200 floor; less 40 of card padding leaves a 160-wide field.
  EXPECT_FLOAT_EQ(body->max.x - body->min.x, 200 - 40);  // the compose card's content
  const auto preview_button = ui_.item("В браузере");
  ASSERT_TRUE(preview_button);
  // The preview column begins after the compose card's right padding of 20 and the 16 gap.
  EXPECT_GE(preview_button->min.x, body->max.x + 20 + 16);
  // The preview column (230) ends past the window's edge and is cut there.
  EXPECT_FLOAT_EQ(preview_button->max.x, body->min.x - 20 + 200 + 16 + 230 - 20);
}

}  // namespace
}  // namespace ostrel::gui::ui

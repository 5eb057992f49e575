// GTK 3's file chooser, run modally on the calling thread. GTK is set up on first use; where
// it cannot be (no display) every dialog is cancelled.
#include "os/file_dialogs.h"

#include <gtk/gtk.h>

#include "core/ascii.h"
#include "core/fs_path.h"
#include "core/utf8.h"

namespace ostrel::gui::os {
namespace {

// "*.[xX][lL][sS][xX]": the chooser's patterns are case-sensitive.
std::string pattern_of(std::string_view extension) {
  std::string out = "*.";
  for (const char c : extension) {
    if (core::is_ascii_letter(c)) {
      out += '[';
      out += core::ascii_lower(c);
      out += core::ascii_upper(c);
      out += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  return out;
}

std::filesystem::path path_of(const char* filename) {
  // The chooser gives names in the file system's encoding: UTF-8 on every desktop we run on.
  const std::string_view bytes(filename);
  if (core::is_valid_utf8(bytes)) return core::path_from_utf8(bytes);
  return std::filesystem::path(std::string(bytes));
}

// Lets GTK finish what closing a window left queued, so the dialog is gone at once.
void drain_events() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

class GtkFileDialogs final : public FileDialogs {
 public:
  std::optional<std::filesystem::path> open_file(const std::vector<FileFilter>& filters) override {
    auto picked = run(GTK_FILE_CHOOSER_ACTION_OPEN, "Открыть файл", "_Открыть", false, {}, filters);
    if (picked.empty()) return std::nullopt;
    return picked.front();
  }

  std::vector<std::filesystem::path> open_files(const std::vector<FileFilter>& filters) override {
    return run(GTK_FILE_CHOOSER_ACTION_OPEN, "Выбрать файлы", "_Открыть", true, {}, filters);
  }

  std::optional<std::filesystem::path> save_file(std::string_view suggested_name,
                                                 const std::vector<FileFilter>& filters) override {
    auto picked = run(GTK_FILE_CHOOSER_ACTION_SAVE, "Сохранить файл", "_Сохранить", false, suggested_name, filters);
    if (picked.empty()) return std::nullopt;
    return picked.front();
  }

 private:
  static bool ready() {
    static const bool ok = [] {
      // The program's locale stays "C": number texts must not take the desktop's commas.
      gtk_disable_setlocale();
      return gtk_init_check(nullptr, nullptr) == TRUE;
    }();
    return ok;
  }

  static std::vector<std::filesystem::path> run(GtkFileChooserAction action, const char* title,
                                                const char* accept_label, bool multiple,
                                                std::string_view suggested_name,
                                                const std::vector<FileFilter>& filters) {
    std::vector<std::filesystem::path> out;
    if (!ready()) return out;
    GtkWidget* dialog = gtk_file_chooser_dialog_new(title, nullptr, action, "_Отмена", GTK_RESPONSE_CANCEL,
                                                    accept_label, GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_select_multiple(chooser, multiple ? TRUE : FALSE);
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
      gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
      if (!suggested_name.empty() && core::is_valid_utf8(suggested_name))
        gtk_file_chooser_set_current_name(chooser, std::string(suggested_name).c_str());
    }
    for (const FileFilter& f : filters) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, f.name.c_str());
      for (const std::string& ext : f.extensions) gtk_file_filter_add_pattern(filter, pattern_of(ext).c_str());
      gtk_file_chooser_add_filter(chooser, filter);  // the chooser takes the reference
    }
    // Not parented to the main window (it is no GTK window): kept above it instead.
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);

    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
      GSList* names = gtk_file_chooser_get_filenames(chooser);
      for (GSList* it = names; it != nullptr; it = it->next) {
        out.push_back(path_of(static_cast<const char*>(it->data)));
        g_free(it->data);
      }
      g_slist_free(names);
    }
    gtk_widget_destroy(dialog);
    drain_events();
    return out;
  }
};

}  // namespace

std::shared_ptr<FileDialogs> make_system_file_dialogs() { return std::make_shared<GtkFileDialogs>(); }

}  // namespace ostrel::gui::os

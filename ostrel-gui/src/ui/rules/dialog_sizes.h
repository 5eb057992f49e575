// Sizes of the dialog windows from the screen size (points). A height of 0 means the
// window's height follows its content.
#pragma once

namespace ostrel::gui::ui::rules {

struct DialogSize {
  float width = 0;
  float height = 0;
  bool operator==(const DialogSize&) const = default;
};

DialogSize journal_window_size(float screen_w, float screen_h);
DialogSize error_window_size(float screen_w, float screen_h);
DialogSize all_recipients_window_size(float screen_w, float screen_h);
DialogSize history_window_size(float screen_h);
DialogSize smtp_window_size(float screen_h);
DialogSize all_emails_window_size(float screen_h);

// The height of an inner panel of an info window of height `window_h`, less `reserved`,
// never under 120.
float inner_panel_height(float window_h, float reserved);

}  // namespace ostrel::gui::ui::rules

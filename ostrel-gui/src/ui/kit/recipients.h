// The recipient pieces the recipients card and the all-recipients window share: the chip
// coloured by its status, the count pill and the phone field with its live mask.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel::gui::ui::recipients {

// The outer height of a chip.
inline constexpr float kChipHeight = 32;

// The colours of a recipient's status code (0 to 3): its dot and its chip's border.
struct StatusColours {
  ImU32 dot, border;
};
StatusColours status_colours(uint8_t status);

// One chip coloured by the status code (0 to 3); true when its remove cross was clicked in
// this frame. The caller gives each chip of a row its own id scope.
bool chip(std::string_view text, uint8_t status);
// The outer width chip() takes for the text, before it is drawn.
float chip_width(std::string_view text);

// The pill with the count and its word ("3 номера").
void count_pill(uint64_t count);
// The pill's outer height.
float count_pill_height();

struct PhoneFieldResult {
  bool edited = false;   // the user changed the text in this frame
  bool entered = false;  // the field lost the focus with Enter in this frame
};

// A one-line field bound to the text whose typed numbers turn into the live mask, the cursor
// after the last character (names, Latin text and full-number mode stay as typed). Styles,
// font and width are the caller's.
PhoneFieldResult masked_phone_field(const char* id, const char* hint, std::string& text, bool full_number_mode);

}  // namespace ostrel::gui::ui::recipients

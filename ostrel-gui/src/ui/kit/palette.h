// The named colours every screen and window uses, as toolkit colours.
#pragma once

#include <imgui.h>

#include <cstdint>

namespace ostrel::gui::ui::palette {

// #RRGGBB with a straight alpha (0-255) as the toolkit's packed colour.
constexpr ImU32 hex(uint32_t rgb, uint8_t alpha = 255) {
  return (static_cast<ImU32>(alpha) << IM_COL32_A_SHIFT) | (((rgb >> 16) & 0xFF) << IM_COL32_R_SHIFT) |
         (((rgb >> 8) & 0xFF) << IM_COL32_G_SHIFT) | ((rgb & 0xFF) << IM_COL32_B_SHIFT);
}

inline constexpr ImU32 kAccent = hex(0x2A6FDB);           // primary buttons, focus rings, links
inline constexpr ImU32 kAccentBorder = hex(0xC7DAF7);     // light accent pills
inline constexpr ImU32 kSelected = hex(0xEAF1FC);         // selected row, count pill, bubble
inline constexpr ImU32 kDark = hex(0x16233A);             // titles and card headings
inline constexpr ImU32 kStrongText = hex(0x3D4757);       // body text of dialog windows
inline constexpr ImU32 kBody = hex(0x5B6675);             // ordinary control text
inline constexpr ImU32 kCaptions = hex(0x8A94A6);         // small captions, chip cross, time stamps
inline constexpr ImU32 kMuted = hex(0x9AA3B2);            // hints, placeholders, counts
inline constexpr ImU32 kDisabledText = hex(0xB4BCC9);     // disabled segment text
inline constexpr ImU32 kBorder = hex(0xE3E8F0);           // buttons, text fields, pending chip
inline constexpr ImU32 kCardBorder = hex(0xE9EDF4);       // white cards
inline constexpr ImU32 kDivider = hex(0xEDF0F5);          // bubble, inner panels
inline constexpr ImU32 kPanel = hex(0xF8FAFC);            // inner panels of dialog windows
inline constexpr ImU32 kControlPill = hex(0xF1F4F9);      // segment track, help ring, toolbar
inline constexpr ImU32 kPage = hex(0xF4F6FA);             // window background
inline constexpr ImU32 kField = hex(0xFBFCFE);            // text fields and chips
inline constexpr ImU32 kCard = hex(0xFFFFFF);             // cards and white buttons
inline constexpr ImU32 kError = hex(0xC4574E);            // error texts, failed dot
inline constexpr ImU32 kErrorBackground = hex(0xFBEEEC);  // error card
inline constexpr ImU32 kErrorBorder = hex(0xE9C4BF);      // error card border
inline constexpr ImU32 kInputError = hex(0xF28A1C);       // an input submitted empty
inline constexpr ImU32 kAmber = hex(0xC87C00);            // warnings
inline constexpr ImU32 kSelectionFill = hex(0xCEE0FA);    // selected text, selected list item
inline constexpr ImU32 kHoveredFill = hex(0xEFF3F8);      // a hovered control
inline constexpr ImU32 kPressedFill = hex(0xE6EBF2);      // a pressed control without a fill
inline constexpr ImU32 kRowHover = hex(0xEEF2F8);         // a hovered sidebar row
inline constexpr ImU32 kCrossFill = hex(0xEEF1F6);        // a chip's remove cross
inline constexpr ImU32 kInProgress = hex(0xC9D2E0);       // in-progress dot
inline constexpr ImU32 kFailedBorder = hex(0xEAC5C1);     // failed chip border
inline constexpr ImU32 kStartBlue = hex(0x2555D6);        // start button, its glow
inline constexpr ImU32 kStartBlueLight = hex(0x366EEC);   // start button, hovered end
inline constexpr ImU32 kStartDisabled = hex(0x9EB2E0);    // start button that cannot start
inline constexpr ImU32 kShadow = hex(0x000000);           // shadows (with an alpha of their own)
inline constexpr ImU32 kPressShade = hex(0x000000);       // darkens a hovered or held fill
inline constexpr ImU32 kHelpMark = hex(0x141414);         // the "?" of the help buttons

// With an alpha of their own: the wash over a hovered segment, the warm halo of the start
// buttons (outermost ring first).
inline constexpr ImU32 kSegmentHover = hex(0xFFFFFF, 120);
inline constexpr ImU32 kHaloOuter = hex(0xF26614, 55);
inline constexpr ImU32 kHaloMiddle = hex(0xFB8E24, 78);
inline constexpr ImU32 kHaloInner = hex(0xFFB846, 95);
inline constexpr ImU32 kHaloCore = hex(0xFFDE94, 125);

// The colour with its alpha replaced.
constexpr ImU32 with_alpha(ImU32 colour, uint8_t alpha) {
  return (colour & ~IM_COL32_A_MASK) | (static_cast<ImU32>(alpha) << IM_COL32_A_SHIFT);
}

}  // namespace ostrel::gui::ui::palette

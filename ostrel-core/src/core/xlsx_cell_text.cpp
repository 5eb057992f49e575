// Cell values as text.
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/unicode_text.h"
#include "core/xlsx_reader.h"

namespace ostrel::core {

// Gets the shortest digits that read back as the same double, then writes them out in plain
// positional form. For example, 1234.5 comes out of to_chars as "1.2345e+03", so the digits are
// "12345" and the decimal point falls after 4 of them, giving "1234.5". 0.00012 comes out as
// "1.2e-04", so the point falls at -3, giving "0.00012". 1e20 gives "1" followed by 20 zeros.
std::string format_cell_number(double value) {
  if (!std::isfinite(value)) return value != value ? "NaN" : (value > 0 ? "inf" : "-inf");
  // Zero is handled here, so the code below never sees a value without a leading nonzero digit;
  // negative zero also gives "0".
  if (value == 0) return "0";
  // Shortest round-trip digits in scientific form, then laid out without exponent.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  const std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
  const size_t e_pos = sci.find('e');
  std::string_view mantissa = sci.substr(0, e_pos);
  // The exponent text keeps its sign and leading zeros, as in "+03" or "-04", and atoi reads both.
  const int exponent = std::atoi(std::string(sci.substr(e_pos + 1)).c_str());
  std::string out;
  if (!mantissa.empty() && mantissa.front() == '-') {
    out += '-';
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (const char ch : mantissa) {
    if (ch != '.') digits += ch;
  }
  // Three layouts follow: the point before all digits (zeros padded after "0."), after all digits
  // (zeros padded at the end), or between two digits.
  const int point = exponent + 1;  // digits before the decimal point
  const int count = static_cast<int>(digits.size());
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-point), '0');
    out += digits;
  } else if (point >= count) {
    out += digits;
    out.append(static_cast<size_t>(point - count), '0');
  } else {
    out.append(digits, 0, static_cast<size_t>(point));
    out += '.';
    out.append(digits, static_cast<size_t>(point));
  }
  return out;
}

std::string cell_to_string(const CellValue& cell) {
  // Text and Error cells are trimmed of Unicode space. A Boolean is any nonzero number read as
  // true.
  switch (cell.kind) {
    case CellValue::Kind::Empty:
      return {};
    case CellValue::Kind::Number:
      return format_cell_number(cell.number);
    case CellValue::Kind::Boolean:
      return cell.number != 0 ? "true" : "false";
    case CellValue::Kind::Text:
    case CellValue::Kind::Error:
      return trim_unicode(cell.text);
  }
  // Reached only by a kind value outside the listed enumerators.
  return {};
}

}  // namespace ostrel::core

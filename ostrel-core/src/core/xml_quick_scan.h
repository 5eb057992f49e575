// A quick reader of the plain XML that spreadsheet writers produce: elements, attributes, text
// with the predefined entities and character references, in UTF-8. It hands a handler the same
// calls as XmlStream, and gives up (without an error of its own) on anything outside that
// subset or not well-formed: comments, CDATA, processing instructions, a DOCTYPE, other
// encodings, carriage returns in text, bad bytes, mismatched tags. The caller then reads the
// document again with XmlStream, whose checks and error texts are the rule.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "core/xml_stream.h"

namespace ostrel::core {

class XmlQuickScan {
 public:
  enum class Outcome { Going, GaveUp, Failed };

  explicit XmlQuickScan(XmlStreamHandler& handler) : handler_(handler) {}

  // Reads the next piece; Failed when the handler returned an error (see error()).
  Outcome feed(const char* data, size_t size);
  // Ends the document; Going when it was whole and well-formed.
  Outcome finish();
  const Error& error() const { return *error_; }

 private:
  enum class Step { Done, NeedMore, GiveUp, Fail };

  Outcome scan(bool final);
  Step prolog();
  Step text(size_t end);
  Step start_tag(bool final);
  Step end_tag();
  size_t text_cut(size_t from) const;
  size_t name_end(size_t from) const;
  // Decodes the value between `from` and `to` at `out`; the byte after it, or null.
  char* attribute_value(size_t from, size_t to, char* out);
  bool emit(Status status);

  XmlStreamHandler& handler_;
  std::string buf_;
  size_t pos_ = 0;
  size_t retry_at_ = 0;  // buffer size at which a piece that needed more is scanned again
  bool prolog_done_ = false;
  bool root_seen_ = false;
  Outcome outcome_ = Outcome::Going;
  std::string open_names_;  // names of the open elements, one after another, each ending in NUL
  std::vector<size_t> open_starts_;
  std::string scratch_;  // the element's and attributes' names and values, each ending in NUL
  std::vector<const char*> attrs_;
  std::optional<Error> error_;
};

}  // namespace ostrel::core

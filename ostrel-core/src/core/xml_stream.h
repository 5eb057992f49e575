// Streaming XML reading (expat) for large parts that should never be held whole: the text
// arrives in pieces and is handed to a handler element by element. Names are local names
// (any namespace prefix removed). Documents with a DOCTYPE are refused, so no entity
// declarations are ever expanded.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "core/result.h"

namespace ostrel::core {

// The longest stretch of markup read whole (a tag with its attributes, a comment): spreadsheet
// writers' tags are a few hundred bytes, so anything near this bound is not a real workbook.
inline constexpr size_t kMaxXmlTagBytes = size_t{1} << 20;
// The error past that bound.
Error xml_tag_too_long();

class XmlStreamHandler {
 public:
  virtual ~XmlStreamHandler() = default;
  // `attrs` holds name/value pairs ending with a null name, as expat gives them (names as written).
  virtual Status start(const char* local, const char** attrs) = 0;
  virtual Status end(const char* local) = 0;
  // An error ends the document (a text past the handler's bound).
  virtual Status text(const char* data, size_t size) = 0;
  // Forgets what it was handed, before the document is read again from its start.
  virtual void restart() = 0;
};

// Local part of a name: "x:c" -> "c".
const char* xml_local_name(const char* qualified);
// Value of the attribute with this local name and no prefix, or "".
const char* xml_attribute(const char** attrs, const char* local);

class XmlStream {
 public:
  // `part` names the document in error texts.
  XmlStream(std::string part, XmlStreamHandler& handler);
  ~XmlStream();
  XmlStream(const XmlStream&) = delete;
  XmlStream& operator=(const XmlStream&) = delete;

  // Parses the next piece. The first error (malformed XML or a handler's) ends the stream.
  Status feed(const char* data, size_t size);
  // Checks that the document ended properly.
  Status finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ostrel::core

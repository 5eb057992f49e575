/*
 * Wraps expat so a document can be parsed piece by piece: the constructor registers static
 * callbacks that pass each start tag, end tag and run of text to the handler under its local name,
 * and a DOCTYPE stops the parse. Impl keeps the first failure, whether it came from expat, from
 * the handler or from the markup bound, and once one is set every later feed or finish returns it
 * without parsing. feed passes input on in int-sized pieces and, after each piece, compares the
 * bytes fed so far with where the last event began. finish is called once, after the last feed.
 */
#include "core/xml_stream.h"

#include <expat.h>
#include <fmt/format.h>

#include "core/byte_size_text.h"

#include <cstring>
#include <limits>
#include <optional>

namespace ostrel::core {

Error xml_tag_too_long() {
  return make_error(fmt::format("тег XML длиннее {} — в книге Excel таких не бывает; файл повреждён",
                                byte_size_text(kMaxXmlTagBytes)));
}

// The last colon counts, so "a:b:c" gives "c"; a name without a colon comes back unchanged.
const char* xml_local_name(const char* qualified) {
  const char* colon = std::strrchr(qualified, ':');
  return colon ? colon + 1 : qualified;
}

// The whole written name is compared, so a prefixed "r:id" never matches "id"; an absent attribute
// and an empty one both give "".
const char* xml_attribute(const char** attrs, const char* local) {
  for (; attrs[0]; attrs += 2) {
    if (std::strcmp(attrs[0], local) == 0) return attrs[1];
  }
  return "";
}

struct XmlStream::Impl {
  std::string part;
  XmlStreamHandler& handler;
  XML_Parser parser = nullptr;
  std::optional<Error> failure;
  // Bytes fed so far, and where the last element or text began: the distance between them is
  // markup that expat holds until it ends.
  uint64_t fed = 0;
  uint64_t last_event = 0;

  // The offset is counted from the start of the whole document, not the current piece, so it can
  // be compared with `fed`.
  void mark_event() { last_event = static_cast<uint64_t>(XML_GetCurrentByteIndex(parser)); }

  Impl(std::string p, XmlStreamHandler& h) : part(std::move(p)), handler(h) {}

  Error xml_error(const std::string& what) const {
    return make_error(fmt::format("ошибка XML в {} (позиция {}): {}", part,
                                  static_cast<long long>(XML_GetCurrentByteIndex(parser)), what));
  }

  // XML_StopParser makes the running XML_Parse return an error; check() then reports this stored
  // error in place of expat's abort message.
  void fail(Error e) {
    if (!failure) failure = std::move(e);
    XML_StopParser(parser, XML_FALSE);
  }

  static void on_start(void* self, const XML_Char* name, const XML_Char** attrs) {
    auto* impl = static_cast<Impl*>(self);
    impl->mark_event();
    Status s = impl->handler.start(xml_local_name(name), attrs);
    if (!s.ok()) impl->fail(std::move(s).error());
  }
  static void on_end(void* self, const XML_Char* name) {
    auto* impl = static_cast<Impl*>(self);
    impl->mark_event();
    Status s = impl->handler.end(xml_local_name(name));
    if (!s.ok()) impl->fail(std::move(s).error());
  }
  static void on_text(void* self, const XML_Char* data, int len) {
    auto* impl = static_cast<Impl*>(self);
    impl->mark_event();
    Status s = impl->handler.text(data, static_cast<size_t>(len));
    if (!s.ok()) impl->fail(std::move(s).error());
  }
  static void on_doctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto* impl = static_cast<Impl*>(self);
    impl->fail(impl->xml_error("объявление DOCTYPE не допускается"));
  }

  // The stored failure is tested first, so a handler's or DOCTYPE error wins over the error status
  // that stopping the parser causes.
  Status check(XML_Status status) {
    if (failure) return *failure;
    if (status == XML_STATUS_ERROR) {
      Error e = xml_error(XML_ErrorString(XML_GetErrorCode(parser)));
      failure = e;
      return e;
    }
    return {};
  }
};

XmlStream::XmlStream(std::string part, XmlStreamHandler& handler)
    : impl_(std::make_unique<Impl>(std::move(part), handler)) {
  // If creation fails, the failure is stored, so feed and finish return it and the destructor
  // skips freeing.
  impl_->parser = XML_ParserCreate(nullptr);
  if (!impl_->parser) {
    impl_->failure = make_error("не хватает памяти для разбора XML");
    return;
  }
  XML_SetUserData(impl_->parser, impl_.get());
  XML_SetElementHandler(impl_->parser, &Impl::on_start, &Impl::on_end);
  XML_SetCharacterDataHandler(impl_->parser, &Impl::on_text);
  XML_SetStartDoctypeDeclHandler(impl_->parser, &Impl::on_doctype);
}

XmlStream::~XmlStream() {
  if (impl_->parser) XML_ParserFree(impl_->parser);
}

Status XmlStream::feed(const char* data, size_t size) {
  if (impl_->failure) return *impl_->failure;
  while (size > 0) {
    // XML_Parse takes an int length, so input is split: a 3 GiB buffer goes in three pieces of
    // about 1 GiB.
    const int piece = static_cast<int>(std::min<size_t>(size, std::numeric_limits<int>::max() / 2));
    OSTREL_TRY_STATUS(impl_->check(XML_Parse(impl_->parser, data, piece, XML_FALSE)));
    impl_->fed += static_cast<uint64_t>(piece);
    // With the last event at byte 100, passing byte 100 + 2^20 with no new event gives the
    // too-long error.
    if (impl_->fed - impl_->last_event > kMaxXmlTagBytes) {
      impl_->failure = xml_tag_too_long();
      return *impl_->failure;
    }
    data += piece;
    size -= static_cast<size_t>(piece);
  }
  return {};
}

Status XmlStream::finish() {
  if (impl_->failure) return *impl_->failure;
  // An empty final call makes expat report unclosed elements or a missing root.
  return impl_->check(XML_Parse(impl_->parser, "", 0, XML_TRUE));
}

}  // namespace ostrel::core

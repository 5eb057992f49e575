/*
 * Builds zip archives entirely in memory with libarchive, and a write callback appends every
 * output byte to a std::string. build opens the writer, lets a callback add the entries, then
 * closes it so the trailing directory gets written. Each entry is a header that carries its exact
 * size, followed by its data. The filler variant streams one large entry in 1 MiB pieces, so the
 * test never holds the unpacked content. minimal_workbook supplies the fixed package parts of a
 * one-sheet workbook for tests to change.
 */
#include "support/files/zip_builder.h"

#include <archive.h>
#include <archive_entry.h>

#include <stdexcept>

namespace ostrel::test {
namespace {

// Receives each block libarchive emits and reports the whole length as written, so the library
// never retries a partial write.
la_ssize_t append_to_string(archive*, void* client, const void* buffer, size_t length) {
  static_cast<std::string*>(client)->append(static_cast<const char*>(buffer), length);
  return static_cast<la_ssize_t>(length);
}

template <typename Fill>
std::string build(Fill fill) {
  std::string out;
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  // A value of 1 stops libarchive from padding the final block, so the string ends exactly where
  // the archive ends.
  archive_write_set_bytes_in_last_block(a, 1);
  // The callback gets &out as client data, so out must outlive the writer, which it does because
  // both live in this function.
  if (archive_write_open2(a, &out, nullptr, append_to_string, nullptr, nullptr) != ARCHIVE_OK) {
    throw std::runtime_error(archive_error_string(a));
  }
  fill(a);
  // Closing is what writes the zip central directory; without it the bytes would not form a
  // readable archive.
  archive_write_close(a);
  archive_write_free(a);
  return out;
}

// Declares a regular 0644 file of the given size. The size must equal the bytes written
// afterwards, which is why callers pass the exact data length.
void add_header(archive* a, const std::string& name, size_t size) {
  archive_entry* e = archive_entry_new();
  archive_entry_set_pathname(e, name.c_str());
  archive_entry_set_filetype(e, AE_IFREG);
  archive_entry_set_perm(e, 0644);
  archive_entry_set_size(e, static_cast<la_int64_t>(size));
  if (archive_write_header(a, e) != ARCHIVE_OK) throw std::runtime_error(archive_error_string(a));
  archive_entry_free(e);
}

}  // namespace

std::string make_zip(const std::vector<ZipEntry>& entries) {
  return build([&](archive* a) {
    for (const auto& entry : entries) {
      add_header(a, entry.name, entry.data.size());
      archive_write_data(a, entry.data.data(), entry.data.size());
    }
  });
}

// Same as the filler variant with no head or tail and NUL bytes as the filler.
std::string make_zip_with_zeros(const std::vector<ZipEntry>& entries, const std::string& name, size_t size) {
  return make_zip_with_filler(entries, name, {}, '\0', size, {});
}

std::string make_zip_with_filler(const std::vector<ZipEntry>& entries, const std::string& name, const std::string& head,
                                 char filler, size_t size, const std::string& tail) {
  return build([&](archive* a) {
    for (const auto& entry : entries) {
      add_header(a, entry.name, entry.data.size());
      archive_write_data(a, entry.data.data(), entry.data.size());
    }
    // The declared size counts head, filler and tail together. For example, head "<c>", size 10
    // and tail "</c>" declare 17 bytes.
    add_header(a, name, head.size() + size + tail.size());
    archive_write_data(a, head.data(), head.size());
    // One 1 MiB buffer is reused for every write. With size = 3 MiB + 5 the loop writes three full
    // chunks and then one of 5 bytes.
    const std::string chunk(1 << 20, filler);
    for (size_t done = 0; done < size;) {
      const size_t n = std::min(chunk.size(), size - done);
      archive_write_data(a, chunk.data(), n);
      done += n;
    }
    archive_write_data(a, tail.data(), tail.size());
  });
}

// Returns the parts in a fixed order: content types, package relationships, workbook, workbook
// relationships, then the sheet. Callers such as workbook_without_sheets rely on that order by
// index.
std::vector<ZipEntry> minimal_workbook(const std::string& sheet_data, const std::string& sst_items) {
  const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::vector<ZipEntry> parts = {
      {"[Content_Types].xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)"},
      {"_rels/.rels",
       R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type=")" +
           rel + R"(/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
      {"xl/workbook.xml", R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns=")" + ns + R"(" xmlns:r=")" + rel +
                              R"("><sheets><sheet name="Лист1" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type=")" +
           rel +
           R"(/worksheet" Target="worksheets/sheet1.xml"/>)"
           R"(<Relationship Id="rId2" Type=")" +
           rel + R"(/sharedStrings" Target="sharedStrings.xml"/></Relationships>)"},
      {"xl/worksheets/sheet1.xml", R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns=")" + ns +
                                       R"("><sheetData>)" + sheet_data + "</sheetData></worksheet>"},
  };
  // An empty sst_items adds no shared strings part at all.
  if (!sst_items.empty()) {
    parts.push_back({"xl/sharedStrings.xml",
                     R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns=")" + ns + R"(">)" + sst_items + "</sst>"});
  }
  return parts;
}

std::vector<ZipEntry> workbook_without_sheets() {
  auto parts = minimal_workbook("");
  // Index 2 is xl/workbook.xml in the order above. The new text lists an empty <sheets> and leaves
  // every other part, the worksheet included, as it was.
  parts[2].data = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets/></workbook>";
  return parts;
}

}  // namespace ostrel::test

#include "support/files/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "core/fs_path.h"

namespace ostrel::test {

TempDir::TempDir() {
#ifdef _WIN32
  // No mkdtemp: a random name, created only if it was not there.
  std::random_device random;
  for (int attempt = 0; path_.empty(); ++attempt) {
    if (attempt == 100) throw std::runtime_error("cannot create a temporary folder");
    auto p = std::filesystem::temp_directory_path() / ("ostrel-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(p)) path_ = p;
  }
#else
  std::string tmpl = (std::filesystem::temp_directory_path() / "ostrel-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
#endif
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path utf8_path(std::string_view text) { return core::path_from_utf8(text).make_preferred(); }

std::filesystem::path name_not_text() {
#ifdef _WIN32
  return std::wstring(1, wchar_t(0xD800));
#else
  return std::string("\xFF\xFE");
#endif
}

std::filesystem::path TempDir::operator/(std::string_view name) const { return path_ / utf8_path(name); }

std::filesystem::path TempDir::write(std::string_view name, std::string_view bytes) const {
  return write_file(*this / name, bytes);
}

std::filesystem::path write_file(const std::filesystem::path& p, std::string_view bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return p;
}

std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace ostrel::test

#include "support/files/temp_dir.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "core/fs_path.h"
#include "support/processes/wait_until.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace ostrel::test {
namespace {

namespace fs = std::filesystem;

// Not std::filesystem::remove_all: on Windows libstdc++'s remove_all retries for ever a name that
// is listed but not found by its path (one that vanished since the listing, or one the path rules
// change, like a trailing dot), spinning the processor.
#ifdef _WIN32
// The extended form reaches the name as listed: no trailing dots or spaces dropped.
std::wstring extended(const fs::path& p) {
  return L"\\\\?\\" + fs::path(p).make_preferred().lexically_normal().wstring();
}

bool gone_already() {
  const DWORD e = GetLastError();
  return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND;
}

// A folder of its own, not a link to one.
bool is_real_folder(const fs::path& p) {
  const DWORD attributes = GetFileAttributesW(extended(p).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The entries of a folder, by the names it lists (the C runtime's listing drops trailing dots).
std::vector<fs::path> entries_of(const fs::path& dir) {
  std::vector<fs::path> entries;
  WIN32_FIND_DATAW found;
  const HANDLE h = FindFirstFileW((extended(dir) + L"\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return entries;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") entries.push_back(dir / name);
  } while (FindNextFileW(h, &found));
  FindClose(h);
  return entries;
}

bool remove_entry(const fs::path& p) {
  const std::wstring name = extended(p);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return gone_already();
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(name.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  const bool ok = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(name.c_str()) : DeleteFileW(name.c_str());
  return ok || gone_already();
}
#else
std::vector<fs::path> entries_of(const fs::path& dir) {
  std::vector<fs::path> entries;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  return entries;
}

bool is_real_folder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(fs::symlink_status(p, ec));
}

bool remove_entry(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
  return !ec;
}
#endif

// One pass over the tree; true once `dir` is gone. A name that vanished since its listing counts
// as removed.
bool remove_tree(const fs::path& dir, int depth) {
  if (depth > 64) return false;
  for (const fs::path& entry : entries_of(dir)) {
    if (is_real_folder(entry)) {
      remove_tree(entry, depth + 1);
    } else {
      remove_entry(entry);
    }
  }
  return remove_entry(dir);
}

}  // namespace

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
#ifdef _WIN32
  // Windows keeps a deleted file's name until its last handle closes: a file that a process which
  // has just ended held open can stay listed a moment.
  if (!wait_until([&] { return remove_tree(path_, 0); }, std::chrono::seconds(10))) {
    std::fprintf(stderr, "the temporary folder %s was not removed within 10 s: a file in it stays open\n",
                 core::path_to_utf8(path_).c_str());
  }
#else
  remove_tree(path_, 0);
#endif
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

// libsodium secretbox with a random per-user key in the user's configuration folder.
#include <fcntl.h>
#include <pwd.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "core/fs_path.h"
#include "core/platform/secret_protector.h"

namespace ostrel::core::platform {
namespace {

namespace fs = std::filesystem;

// Folder and file name of the key under the user's configuration base, joined by
// user_secret_key_path.
constexpr const char* kAppFolder = "velisto";
constexpr const char* kKeyFileName = "secret.key";

// The key, wiped from memory when it goes out of scope.
struct Key {
  std::array<unsigned char, crypto_secretbox_KEYBYTES> bytes{};
  Key() = default;
  // Each copy wipes itself in its own destructor, so every copy of the key is zeroed when it dies.
  Key(const Key&) = default;
  Key& operator=(const Key&) = default;
  ~Key() { sodium_memzero(bytes.data(), bytes.size()); }
};

Error path_error(const fs::path& p, int err) {
  return make_error(fmt::format("{}: {}", path_display(p), std::strerror(err)));
}

// Runs at the start of every protect and unprotect. sodium_init returns 1 when already
// initialised, which is not treated as a failure.
Status init_sodium() {
  if (sodium_init() < 0) return make_error("libsodium cannot be initialised");
  return {};
}

std::string home_folder() {
  // An empty HOME counts as unset and falls through to the password database.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir) {
    return found->pw_dir;
  }
  // Empty when neither source gives a folder; user_secret_key_path turns that into an error.
  return {};
}

// Creates the folder and its missing ancestors, each new one readable by this user only.
Status make_private_dirs(const fs::path& dir) {
  std::error_code ec;
  // An existing folder is left as it is, whatever its permissions; only folders made here get
  // 0700.
  if (dir.empty() || fs::is_directory(dir, ec)) return {};
  const fs::path parent = dir.parent_path();
  // Parents are made first by recursion; the parent != dir test stops at the root.
  if (!parent.empty() && parent != dir) OSTREL_TRY_STATUS(make_private_dirs(parent));
  // EEXIST is tolerated because another process may create the folder between the check and mkdir.
  // The next check then confirms it is a folder.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return path_error(dir, errno);
  if (!fs::is_directory(dir, ec)) return path_error(dir, ENOTDIR);
  return {};
}

Status read_exact(int fd, unsigned char* out, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, out + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return make_error(std::strerror(errno));
    if (n == 0) return make_error("file is shorter than a key");
    done += static_cast<size_t>(n);
  }
  return {};
}

Status write_all(int fd, const unsigned char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return make_error(std::strerror(errno));
    done += static_cast<size_t>(n);
  }
  return {};
}

// The key in the file, or nullopt when there is no file yet.
Result<std::optional<Key>> read_key(const fs::path& path) {
  // O_NOFOLLOW refuses a symbolic link in place of the key file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<Key>();
    return path_error(path, errno);
  }
  struct stat st {};
  Key key;
  // The outcome of the checks is collected here so the descriptor is closed in one place on every
  // branch.
  Status status;
  if (::fstat(fd, &st) != 0) {
    status = make_error(std::strerror(errno));
  } else if (!S_ISREG(st.st_mode) || st.st_size != static_cast<off_t>(key.bytes.size())) {
    status = make_error("not a secret key file");
  } else {
    status = read_exact(fd, key.bytes.data(), key.bytes.size());
  }
  ::close(fd);
  if (!status.ok()) return make_error(fmt::format("{}: {}", path_display(path), status.error().display()));
  return std::optional<Key>(key);
}

// Writes a fresh random key to a private temporary file and links it into place, so the
// key file appears whole or not at all. When another process got there first, its key wins.
Result<Key> create_key(const fs::path& path) {
  OSTREL_TRY_STATUS(make_private_dirs(path.parent_path()));
  Key key;
  randombytes_buf(key.bytes.data(), key.bytes.size());

  fs::path tmp = path;
  // The pid and a random number keep the temporary names of concurrent processes apart; O_EXCL
  // fails rather than reuse an existing file.
  tmp += fmt::format(".tmp{}_{}", static_cast<long>(::getpid()), randombytes_random());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return path_error(tmp, errno);
  // fchmod sets 0600 again because the umask may have reduced the mode given to open.
  Status written = ::fchmod(fd, 0600) == 0 ? write_all(fd, key.bytes.data(), key.bytes.size())
                                           : Status(make_error(std::strerror(errno)));
  // fsync before linking, so the key's bytes are on disk before its name appears.
  if (written.ok() && ::fsync(fd) != 0) written = make_error(std::strerror(errno));
  if (::close(fd) != 0 && written.ok()) written = make_error(std::strerror(errno));
  if (!written.ok()) {
    ::unlink(tmp.c_str());
    return make_error(fmt::format("{}: {}", path_display(path), written.error().display()));
  }

  // link fails with EEXIST instead of replacing an existing key file, which is how a key made by
  // another process is detected.
  int linked = ::link(tmp.c_str(), path.c_str());
  int link_errno = linked == 0 ? 0 : errno;
  if (link_errno == EPERM || link_errno == ENOTSUP || link_errno == ENOSYS) {
    // A file system without hard links: rename instead.
    if (::rename(tmp.c_str(), path.c_str()) == 0) return key;
    link_errno = errno;
  }
  ::unlink(tmp.c_str());
  // The other process's key is read and returned so both use one key; the temporary file is
  // already removed.
  if (link_errno == EEXIST) {
    OSTREL_TRY(std::optional<Key> existing, read_key(path));
    if (existing) return *existing;
    // The file existed at link time but was gone when read, so it is reported as missing.
    return path_error(path, ENOENT);
  }
  if (link_errno != 0) return path_error(path, link_errno);
  return key;
}

class SodiumSecretProtector final : public SecretProtector {
 public:
  Result<std::string> protect(std::string_view plain) override {
    OSTREL_TRY_STATUS(init_sodium());
    OSTREL_TRY(const fs::path path, user_secret_key_path());
    // Only protect creates a missing key file; unprotect reports it as an error instead.
    OSTREL_TRY(std::optional<Key> existing, read_key(path));
    Key key;
    if (existing) {
      key = *existing;
    } else {
      OSTREL_TRY(Key created, create_key(path));
      key = created;
    }
    // Blob layout is the random nonce, then the MAC, then ciphertext as long as the plain text.
    std::string out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                          plain.size(), nonce, key.bytes.data());
    return out;
  }

  Result<std::string> unprotect(std::string_view blob) override {
    OSTREL_TRY_STATUS(init_sodium());
    constexpr size_t kOverhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Anything shorter than nonce plus MAC cannot come from protect. An empty secret still gives a
    // blob of exactly that size.
    if (blob.size() < kOverhead) return make_error("protected secret is damaged");
    OSTREL_TRY(const fs::path path, user_secret_key_path());
    OSTREL_TRY(std::optional<Key> key, read_key(path));
    if (!key) return make_error(fmt::format("{}: no secret key", path_display(path)));
    std::string plain(blob.size() - kOverhead, '\0');
    const auto* nonce = reinterpret_cast<const unsigned char*>(blob.data());
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   blob.size() - crypto_secretbox_NONCEBYTES, nonce, key->bytes.data()) != 0) {
      return make_error("protected secret does not open with this user's key");
    }
    return plain;
  }
};

}  // namespace

Result<std::filesystem::path> user_secret_key_path() {
  fs::path base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
    base = xdg;  // a relative value is to be ignored
  } else {
    const std::string home = home_folder();
    if (home.empty()) return make_error("no home folder for the secret key");
    base = fs::path(home) / ".config";
  }
  return base / kAppFolder / kKeyFileName;
}

SecretProtector& user_secret_protector() {
  // A function-local static, so every caller shares one protector and it is built on first use.
  static SodiumSecretProtector protector;
  return protector;
}

}  // namespace ostrel::core::platform

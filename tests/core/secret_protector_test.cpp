/*
 * Tests the per-user secret protector. It keeps a 32-byte key file under XDG_CONFIG_HOME, or under
 * HOME/.config when that variable is unset, empty or not absolute. The key file is made on the
 * first protect, with mode 0600 in a 0700 folder, and turns text into blobs that only the same key
 * opens. The fixture points HOME and XDG_CONFIG_HOME into a temporary folder and restores both
 * after each test, so no test touches the real user's key. Further tests cover altered, cut and
 * empty blobs, a damaged or missing key, and AppConfig saving the SMTP password protected and
 * dropping it when loaded under another key.
 */
#include "core/platform/secret_protector.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include "core/config.h"
#include "support/files/temp_dir.h"

namespace ostrel::core::platform {
namespace {

namespace fs = std::filesystem;

// Runs each test with HOME and XDG_CONFIG_HOME inside a temporary folder, restoring them after.
class UserSecretProtector : public ::testing::Test {
 protected:
  // The current values are saved before being overwritten so TearDown can put them back. A
  // variable that was unset is kept as nullopt and unset again.
  void SetUp() override {
    saved_home_ = get("HOME");
    saved_xdg_ = get("XDG_CONFIG_HOME");
    set("HOME", (dir_ / "home").string());
    set("XDG_CONFIG_HOME", (dir_ / "xdg").string());
  }
  void TearDown() override {
    restore("HOME", saved_home_);
    restore("XDG_CONFIG_HOME", saved_xdg_);
  }

  static std::optional<std::string> get(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  // setenv with overwrite 1 replaces any existing value. setenv and unsetenv are POSIX calls.
  static void set(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }
  static void restore(const char* name, const std::optional<std::string>& value) {
    if (value)
      set(name, *value);
    else
      unsetenv(name);
  }
  static unsigned mode_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    // Keeps only the permission, setuid, setgid and sticky bits, dropping the file-type bits, so
    // the result can be compared with 0600 or 0700.
    return st.st_mode & 07777;
  }

  // Each test gets a fresh temporary folder, and both variables point inside it.
  test::TempDir dir_;
  std::optional<std::string> saved_home_, saved_xdg_;
};

TEST_F(UserSecretProtector, KeyFileIsMadeOnFirstUseAndKeptPrivate) {
  const fs::path key_path = dir_ / "xdg/velisto/secret.key";
  ASSERT_EQ(*user_secret_key_path(), key_path);
  // The path is known before any key exists, and asking for it must not create the file.
  EXPECT_FALSE(fs::exists(key_path));

  SecretProtector& p = user_secret_protector();
  const std::string plain = "пароль \"smtp\"\n";
  auto blob = p.protect(plain);
  ASSERT_TRUE(blob.ok()) << blob.error().full();
  // The plain text must not appear in the blob.
  EXPECT_EQ(blob->find("пароль"), std::string::npos);

  ASSERT_TRUE(fs::is_regular_file(key_path));
  EXPECT_EQ(mode_of(key_path), 0600u);
  EXPECT_EQ(mode_of(key_path.parent_path()), 0700u);
  // The key file holds exactly 32 bytes.
  EXPECT_EQ(fs::file_size(key_path), 32u);
  const std::string key = test::read_all(key_path);

  auto back = p.unprotect(*blob);
  ASSERT_TRUE(back.ok()) << back.error().full();
  EXPECT_EQ(*back, plain);

  // Later uses keep the key; each blob has its own nonce.
  auto second = p.protect(plain);
  ASSERT_TRUE(second.ok());
  // The same text gives a different blob, both open, and the key file keeps the bytes read before.
  EXPECT_NE(*second, *blob);
  EXPECT_EQ(*p.unprotect(*second), plain);
  EXPECT_EQ(test::read_all(key_path), key);
  // An empty string makes the round trip too.
  EXPECT_EQ(*p.unprotect(*p.protect("")), "");

  // Counts the entries in the key folder; the key file itself should be the only one.
  size_t entries = 0;
  for (const auto& e : fs::directory_iterator(key_path.parent_path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1u);  // no temporary file left behind
}

TEST_F(UserSecretProtector, KeyFolderFollowsTheEnvironment) {
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(*user_secret_key_path(), dir_ / "home/.config/velisto/secret.key");
  set("XDG_CONFIG_HOME", "relative/config");  // not absolute: ignored
  EXPECT_EQ(*user_secret_key_path(), dir_ / "home/.config/velisto/secret.key");
  set("XDG_CONFIG_HOME", "");
  // An empty XDG_CONFIG_HOME also falls back to HOME/.config, shown by where the key file appears.
  ASSERT_TRUE(user_secret_protector().protect("x").ok());
  EXPECT_EQ(mode_of(dir_ / "home/.config/velisto/secret.key"), 0600u);
}

TEST_F(UserSecretProtector, BlobOpensOnlyWithTheSameKey) {
  SecretProtector& p = user_secret_protector();
  const fs::path key_path = *user_secret_key_path();
  const std::string blob = *p.protect("secret");

  std::string tampered = blob;
  // Flipping one bit of the last byte must make unprotect fail, as must a blob cut to 10 bytes and
  // an empty one.
  tampered.back() ^= 1;
  EXPECT_FALSE(p.unprotect(tampered).ok());
  EXPECT_FALSE(p.unprotect(blob.substr(0, 10)).ok());
  EXPECT_FALSE(p.unprotect("").ok());

  // Without the key nothing opens, and no new key is made by trying.
  fs::remove(key_path);
  EXPECT_FALSE(p.unprotect(blob).ok());
  EXPECT_FALSE(fs::exists(key_path));

  // Another key (another user or machine) does not open it either.
  ASSERT_TRUE(p.protect("other").ok());
  // protect("other") made a fresh key in place of the removed one, and the old blob still does not
  // open with it.
  EXPECT_FALSE(p.unprotect(blob).ok());
}

TEST_F(UserSecretProtector, DamagedKeyFileIsRefusedAndKept) {
  const fs::path key_path = *user_secret_key_path();
  fs::create_directories(key_path.parent_path());
  dir_.write("xdg/velisto/secret.key", "short");
  // A key file of the wrong length is refused, not replaced: its content stays "short".
  EXPECT_FALSE(user_secret_protector().protect("secret").ok());
  EXPECT_EQ(test::read_all(key_path), "short");

  fs::remove(key_path);
  // A folder standing at the key path also makes protect fail.
  fs::create_directories(key_path);  // a folder in its place
  EXPECT_FALSE(user_secret_protector().protect("secret").ok());
}

TEST_F(UserSecretProtector, ConfigKeepsThePasswordProtected) {
  AppConfig config;
  config.smtp_password = "p@ss \"w\\ord\"";
  config.smtp_host = "smtp.example.ru";
  const fs::path path = dir_ / "data/config.toml";
  ASSERT_TRUE(config.save_to_file(path).ok());
  const std::string text = test::read_all(path);
  EXPECT_EQ(text.find("p@ss"), std::string::npos);
  // The saved file holds only a "protected:" value for the password, never its plain text.
  EXPECT_NE(text.find("smtp_password = \"protected:"), std::string::npos);

  auto loaded = AppConfig::load_from_file(path);
  ASSERT_TRUE(loaded.ok()) << loaded.error().full();
  // Loading undoes the protection, so the whole config compares equal to the one saved.
  EXPECT_EQ(*loaded, config);

  // The same file under another user's key: the password is lost, the rest loads.
  set("XDG_CONFIG_HOME", (dir_ / "other-user").string());
  ASSERT_TRUE(user_secret_protector().protect("x").ok());  // that user has a key of their own
  // Loading under a different key still succeeds. Only smtp_password comes back empty, and every
  // other field is as saved.
  auto foreign = AppConfig::load_from_file(path);
  ASSERT_TRUE(foreign.ok()) << foreign.error().full();
  AppConfig expected = config;
  expected.smtp_password.clear();
  EXPECT_EQ(*foreign, expected);
}

}  // namespace
}  // namespace ostrel::core::platform

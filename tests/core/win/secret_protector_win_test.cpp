/*
 * Round-trips secrets of several shapes through the current user's protector: empty, long,
 * non-ASCII and with an embedded zero byte. Each blob must not contain its plain text. A blob with
 * one altered byte, or arbitrary text, must be refused.
 */
#include "core/platform/secret_protector.h"

#include <gtest/gtest.h>

namespace ostrel::core::platform {
namespace {

TEST(WindowsDpapi, SecretsRoundTripAndTheBlobHidesThem) {
  SecretProtector& protector = user_secret_protector();
  for (const std::string plain : {std::string("secret"), std::string("пароль 🎉"), std::string(), std::string(5000, 'x'),
                                  std::string("a\0b", 3)}) {
    auto blob = protector.protect(plain);
    ASSERT_TRUE(blob.ok()) << blob.error().full();
    if (!plain.empty()) EXPECT_EQ(blob->find(plain), std::string::npos);
    auto back = protector.unprotect(*blob);
    ASSERT_TRUE(back.ok()) << back.error().full();
    EXPECT_EQ(*back, plain);
  }
}

TEST(WindowsDpapi, DamagedBlobsAreRefused) {
  SecretProtector& protector = user_secret_protector();
  auto blob = protector.protect("secret");
  ASSERT_TRUE(blob.ok());
  std::string damaged = *blob;
  // XOR with 0x55 flips four bits of the middle byte.
  damaged[damaged.size() / 2] ^= 0x55;
  EXPECT_FALSE(protector.unprotect(damaged).ok());
  EXPECT_FALSE(protector.unprotect("not a blob").ok());
}

}  // namespace
}  // namespace ostrel::core::platform

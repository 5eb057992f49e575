// Percent-encoding of URL components.
#include <gtest/gtest.h>

#include "core/percent_encoding.h"

namespace ostrel::test {
namespace {

// Letters, digits and - . _ ~ pass unchanged. Every other byte becomes % and two uppercase hex
// digits, including each byte of a multibyte UTF-8 character and a lone 0xFF.
TEST(PercentEncodingTest, UnreservedStayOthersAreEncoded) {
  const struct {
    const char* text;
    const char* encoded;
  } cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"Привет, мир", "%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82%2C%20%D0%BC%D0%B8%D1%80"},
      {"tg://resolve?domain=abc_shop", "tg%3A%2F%2Fresolve%3Fdomain%3Dabc_shop"},
      {"a+b&c=d#e/%", "a%2Bb%26c%3Dd%23e%2F%25"},
      {"\n\xFF", "%0A%FF"},
  };
  for (const auto& c : cases) EXPECT_EQ(core::percent_encode(c.text), c.encoded) << c.text;
}

}  // namespace
}  // namespace ostrel::test

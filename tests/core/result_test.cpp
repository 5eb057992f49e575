/*
 * Exercises Result and Status as a failure passes up through OSTREL_TRY and OSTREL_TRY_STATUS,
 * each adding its context text. The error keeps the outermost context as display, the first
 * message as cause, and the whole chain joined by ": " as full.
 */
#include "core/result.h"

#include <gtest/gtest.h>

namespace ostrel::core {
namespace {

Result<int> parse_positive(int v) {
  if (v <= 0) return make_error("not positive");
  return v;
}

Result<int> doubled(int v) {
  OSTREL_TRY(int x, parse_positive(v).context("разбор"));
  return x * 2;
}

Status check(int v) {
  OSTREL_TRY_STATUS(doubled(v).context("шаблон a.xlsx"));
  return {};
}

TEST(Result, ValueAndChainedContext) {
  EXPECT_EQ(*doubled(4), 8);
  const Status s = check(-1);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().display(), "шаблон a.xlsx");
  EXPECT_EQ(s.error().cause(), "not positive");
  EXPECT_EQ(s.error().full(), "шаблон a.xlsx: разбор: not positive");
  EXPECT_TRUE(check(2).ok());
}

TEST(Result, SingleMessageIsItsOwnDisplay) {
  const Result<std::string> r = make_error("ошибка: нет файла");
  EXPECT_EQ(r.error().display(), "ошибка: нет файла");
  // value_or returns the fallback because r holds an error.
  EXPECT_EQ(r.value_or("x"), "x");
}

}  // namespace
}  // namespace ostrel::core

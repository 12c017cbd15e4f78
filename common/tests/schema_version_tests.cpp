/*
 * Checks that SchemaVersionNumber reads the number at the start of a version text as a double, or
 * gives nothing when no number starts it.
 */
#include "common/schema_version.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(SchemaVersionNumber, ReadsTheNumberAtTheStart) {
  const struct {
    const wchar_t* text;
    std::optional<double> number;
  } cases[] = {
      {L"3.02", 3.02},        {L"3.020", 3.02},
      {L"3.02.29", 3.02},     {L"10", 10.0},
      {L"3.1beta", 3.1},      {L" 3.1", 3.1},
      {L"\t\n 3.1", 3.1},     {L"  3.02 beta", 3.02},
      {L".5", 0.5},           {L"5.", 5.0},
      {L"+4", 4.0},           {L"-1.5", -1.5},
      {L"1e1", 10.0},         {L"2.5E-1x", 0.25},
      {L"3e", 3.0},           {L"3e+", 3.0},
      {L"", std::nullopt},    {L"   ", std::nullopt},
      {L"new", std::nullopt}, {L".", std::nullopt},
      {L"+", std::nullopt},   {L"-.e1", std::nullopt},
      {L"e1", std::nullopt},
  };
  // Leading white space is skipped and the longest numeric prefix is read, so "3.02.29" gives 3.02
  // and "3e" gives 3. Text that is empty, blank, a lone sign or point, or that starts with "e"
  // gives nullopt.
  for (const auto& c : cases) EXPECT_EQ(SchemaVersionNumber(c.text), c.number) << c.text;
}

}  // namespace

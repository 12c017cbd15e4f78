/*
 * Runs the built reg program as a separate process for each command and checks its exit status and
 * text. Each test uses a fresh TempRoot, and values written by reg are read back directly through
 * the registry library. The first test covers writing and listing, the second covers the /f rule
 * for existing values, and the third is a table of refused command lines and missing keys or
 * values.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "testing/process/command_run.h"
#include "testing/temp_root.h"

namespace {

using ::testing::HasSubstr;
using tolmira::registry::HKEY_LOCAL_MACHINE;

using tolmira::testing::CommandOutcome;

// Each call starts a new process, so every change must persist between calls within one test.
CommandOutcome run_reg(const std::vector<std::string>& args) { return tolmira::testing::run_command(REG_FILE, args); }

class Reg : public ::testing::Test {
 protected:
  tolmira::testing::TempRoot root_;
};

TEST_F(Reg, AddsValuesThatTheRegistryReadsBack) {
  EXPECT_EQ(run_reg({"add", "HKLM\\SOFTWARE\\Tolmira", "/v", "BaseDir", "/t", "REG_SZ", "/d", "/opt/t m"}).status, 0);
  EXPECT_EQ(run_reg({"add", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Tolmira", "/v", "UseMGT", "/t", "REG_DWORD", "/d", "0x1f"}).status, 0);
  // Uses a lower-case root and a subkey with a space, with no /v, so only the key is created.
  EXPECT_EQ(run_reg({"add", "hklm\\SOFTWARE\\Tolmira\\Client Communications"}).status, 0);

  std::wstring text;
  DWORD number = 0;
  EXPECT_EQ(tolmira::registry::read_string(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira", L"BaseDir", text), ERROR_SUCCESS);
  EXPECT_EQ(text, L"/opt/t m");
  EXPECT_EQ(tolmira::registry::read_dword(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira", L"UseMGT", number), ERROR_SUCCESS);
  // "0x1f" was parsed as hexadecimal: 1·16 + 15 = 31.
  EXPECT_EQ(number, 31u);
  tolmira::registry::Key key;
  EXPECT_EQ(key.open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira\\Client Communications"), ERROR_SUCCESS);

  const CommandOutcome listed = run_reg({"query", "HKLM\\SOFTWARE\\Tolmira"});
  EXPECT_EQ(listed.status, 0);
  // The listing holds only values, in enumeration order. The subkey Client Communications does not
  // appear, and the DWORD is shown in hex.
  EXPECT_EQ(listed.output,
            "HKEY_LOCAL_MACHINE\\SOFTWARE\\Tolmira\n"
            "    BaseDir    REG_SZ    /opt/t m\n"
            "    UseMGT    REG_DWORD    0x1f\n");
  const CommandOutcome one = run_reg({"query", "HKLM\\SOFTWARE\\Tolmira", "/v", "BaseDir"});
  EXPECT_EQ(one.status, 0);
  EXPECT_THAT(one.output, HasSubstr("    BaseDir    REG_SZ    /opt/t m\n"));
}

TEST_F(Reg, ReplacesAnExistingValueOnlyWhenForced) {
  ASSERT_EQ(run_reg({"add", "HKLM\\SOFTWARE\\Tolmira", "/v", "BaseDir", "/d", "first"}).status, 0);
  const CommandOutcome kept = run_reg({"add", "HKLM\\SOFTWARE\\Tolmira", "/v", "BaseDir", "/d", "second"});
  // Without /f the second add fails with status 1, and the value read back below is still "first".
  EXPECT_EQ(kept.status, 1);
  EXPECT_THAT(kept.output, HasSubstr("exists"));
  std::wstring text;
  tolmira::registry::read_string(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira", L"BaseDir", text);
  EXPECT_EQ(text, L"first");

  EXPECT_EQ(run_reg({"add", "HKLM\\SOFTWARE\\Tolmira", "/v", "BaseDir", "/d", "second", "/f"}).status, 0);
  tolmira::registry::read_string(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira", L"BaseDir", text);
  EXPECT_EQ(text, L"second");
}

TEST_F(Reg, RefusesBadCommandLinesAndReportsMissingValues) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string text;
  };
  // Status 2 marks a command line that parse or parse_dword refuses. Status 1 marks a registry
  // failure, such as a key that cannot be opened or a missing value.
  const Case cases[] = {
      {{}, 2, "usage: reg add KEY"},
      {{"delete", "HKLM\\SOFTWARE"}, 2, "usage:"},
      {{"add", "HKXX\\SOFTWARE"}, 2, "usage:"},
      {{"add", "HKLM\\SOFTWARE", "/v"}, 2, "usage:"},
      {{"add", "HKLM\\SOFTWARE", "/v", "a", "/v", "b"}, 2, "usage:"},
      {{"add", "HKLM\\SOFTWARE", "/v", "a", "/t", "REG_BINARY", "/d", "1"}, 2, "usage:"},
      {{"add", "HKLM\\SOFTWARE", "/d", "1"}, 2, "usage:"},
      {{"add", "HKLM\\SOFTWARE", "/v", "a", "/t", "REG_DWORD", "/d", "-1"}, 2, "32 bits"},
      {{"add", "HKLM\\SOFTWARE", "/v", "a", "/t", "REG_DWORD", "/d", "4294967296"}, 2, "32 bits"},
      {{"add", "HKLM\\SOFTWARE", "/v", "a", "/t", "REG_DWORD", "/d", "12x"}, 2, "32 bits"},
      {{"query", "HKLM\\SOFTWARE", "/f"}, 2, "usage:"},
      {{"query", "HKLM\\SOFTWARE\\Missing"}, 1, "cannot open HKEY_LOCAL_MACHINE\\SOFTWARE\\Missing"},
      {{"query", "HKLM", "/v", "missing"}, 1, "no value missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CommandOutcome outcome = run_reg(c.args);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_THAT(outcome.output, HasSubstr(c.text));
  }
}

}  // namespace

// The syntax of script lines: arguments, the line head, quotes, messages and
// repository paths, and the version comparison of CV lines.

#include <gtest/gtest.h>

#include <string>

#include "platform/text/text.h"
#include "services/ipclient/script/file_version_compare.h"
#include "services/ipclient/script/script_line_parser.h"
#include "testing/fuzz_corpus.h"

namespace {

// The script path most rows use. The fileName form turns "<regroot>" into its name without
// extension, Pkg1. The wholePath form turns it into its folder plus that name, D:\repo\Pkg1.
constexpr const wchar_t* kPackage = L"D:\\repo\\Pkg1.tsp";

// One row of the argument table. It holds the text at the cursor, the script whose name
// "<regroot>" is taken from, the expected return code, the expected value, and how far the cursor
// must move.
struct ArgumentCase {
  const wchar_t* text;
  const wchar_t* scriptPath;
  RegrootForm form;
  int result;
  const wchar_t* value;
  std::size_t consumed;  // characters the cursor moved
};

TEST(ScriptArguments, TableOfArguments) {
  // longest is exactly kScriptArgumentMaxChars characters, the largest value accepted. tooLong
  // quotes one character more, so it gives kArgumentTooLong and moves the cursor 0.
  const std::wstring longest(kScriptArgumentMaxChars, L'a');
  const std::wstring tooLong = L"\"" + std::wstring(kScriptArgumentMaxChars + 1, L'a') + L"\"";
  const std::wstring exact = L"\"" + longest + L"\"";
  // Consumed counts are in input characters and include skipped whitespace, both quotes and an
  // unclosed argument's line break. For example, "\"c:\\a b.txt\" \"x\"" stops after the first
  // closing quote at 1+10+1 = 12, and "\"open\nnext" stops at 6, past the break. "<regroot>" rows
  // count the 24 input characters, not the longer output. "<REGROOT>" matches too, and Job.SCR is
  // accepted. An .ini script, a name without extension and a name holding a quote are refused.
  const ArgumentCase cases[] = {
      {L"\"c:\\a b.txt\" \"x\"", kPackage, RegrootForm::fileName, kArgumentParsed, L"c:\\a b.txt", 12},
      {L" \t\r\n\"x\"", kPackage, RegrootForm::fileName, kArgumentParsed, L"x", 7},
      // No closing quote: the argument runs to the end or to a line break.
      {L"\"open", kPackage, RegrootForm::fileName, kArgumentParsed, L"open", 5},
      {L"\"open\nnext", kPackage, RegrootForm::fileName, kArgumentParsed, L"open", 6},
      {L"\"\"", kPackage, RegrootForm::fileName, kArgumentParsed, L"", 2},
      {L"", kPackage, RegrootForm::fileName, kArgumentAbsent, L"", 0},
      {L"  \t ", kPackage, RegrootForm::fileName, kArgumentAbsent, L"", 0},
      {L"bare \"x\"", kPackage, RegrootForm::fileName, kArgumentNotQuoted, L"", 0},
      {L"*\"x\"", kPackage, RegrootForm::fileName, kArgumentNotQuoted, L"", 0},
      {exact.c_str(), kPackage, RegrootForm::fileName, kArgumentParsed, longest.c_str(), exact.size()},
      {tooLong.c_str(), kPackage, RegrootForm::fileName, kArgumentTooLong, L"", 0},
      // "<regroot>": the package's name without extension, by agent version.
      {L"\"<regroot>\\settings.reg\"", kPackage, RegrootForm::fileName, kArgumentParsed, L"Pkg1\\settings.reg", 24},
      {L"\"<REGROOT>\\settings.reg\"", kPackage, RegrootForm::wholePath, kArgumentParsed,
       L"D:\\repo\\Pkg1\\settings.reg", 24},
      {L"\"<regroot>\"", L"D:\\rt\\Job.SCR", RegrootForm::fileName, kArgumentParsed, L"Job", 11},
      {L"\"<regroot>\\settings.reg\"", L"D:\\repo\\Pkg1.ini", RegrootForm::fileName, kArgumentRegrootRefused, L"", 0},
      {L"\"<regroot>\"", L"D:\\repo.tsp\\Pkg1", RegrootForm::fileName, kArgumentRegrootRefused, L"", 0},
      {L"\"<regroot>\"", L"D:\\repo\\Pk\"g1.tsp", RegrootForm::fileName, kArgumentRegrootRefused, L"", 0},
      // Only at the start.
      {L"\"x<regroot>\"", L"D:\\repo\\Pkg1.ini", RegrootForm::fileName, kArgumentParsed, L"x<regroot>", 12},
  };
  for (const ArgumentCase& c : cases) {
    // Only the first 40 characters are traced, so the rows of thousands of 'a's stay readable in
    // failure output.
    SCOPED_TRACE(std::wstring(c.text).substr(0, 40).c_str());
    const wchar_t* cursor = c.text;
    // out starts as "previous" so that rows expecting "" prove ParseArgument empties it on every
    // failed result rather than leaving it alone.
    std::wstring out = L"previous";
    EXPECT_EQ(ParseArgument(cursor, out, c.scriptPath, c.form), c.result);
    EXPECT_EQ(out, c.value);
    // Failure rows expect 0, even for "  \t ", so a call that parses nothing leaves the cursor
    // before any whitespace it looked past.
    EXPECT_EQ(static_cast<std::size_t>(cursor - c.text), c.consumed);
  }
}

TEST(ScriptArguments, RegrootAndLimitTogether) {
  // The replacement counts towards the longest argument.
  const std::wstring text = L"\"<regroot>" + std::wstring(kScriptArgumentMaxChars - 4, L'b') + L"\"";
  const wchar_t* cursor = text.c_str();
  std::wstring out;
  // fileName form: "<regroot>" becomes Pkg1, 4 characters, plus the Max-4 'b's gives exactly the
  // maximum.
  EXPECT_EQ(ParseArgument(cursor, out, kPackage, RegrootForm::fileName), kArgumentParsed);
  EXPECT_EQ(out.size(), kScriptArgumentMaxChars);
  // The first call moved the cursor past the closing quote, so it is set back to the start.
  cursor = text.c_str();
  // wholePath form: D:\repo\Pkg1 is 12 characters, so 12 + Max-4 exceeds the maximum, and the
  // cursor must stay at the opening quote.
  EXPECT_EQ(ParseArgument(cursor, out, kPackage, RegrootForm::wholePath), kArgumentTooLong);
  EXPECT_EQ(cursor, text.c_str());
}

TEST(ScriptArguments, RegrootFormFollowsTheProtocolVersion) {
  // Only these two protocol versions are pinned: 0x03000000 gives the bare name and 0x02000000 the
  // whole path.
  EXPECT_EQ(RegrootFormFor(0x03000000), RegrootForm::fileName);
  EXPECT_EQ(RegrootFormFor(0x02000000), RegrootForm::wholePath);
}

// A line's head as SplitScriptLine returns it. command is the upper-cased code, marked is whether
// a '*' follows the code directly, and afterCommand is the text right after the code.
struct HeadCase {
  const wchar_t* line;
  const wchar_t* command;
  bool marked;
  const wchar_t* afterCommand;
};

TEST(ScriptLines, HeadOfALine) {
  const HeadCase cases[] = {
      {L"DF \"x\"", L"DF", false, L" \"x\""},
      {L"df*\"x\"", L"DF", true, L"*\"x\""},
      {L"  \tDf * \"x\"", L"DF", false, L" * \"x\""},
      {L"\nWL", L"WL", false, L""},
      {L"Q", L"Q", false, L""},
      {L"", L"", false, L""},
  };
  for (const HeadCase& c : cases) {
    SCOPED_TRACE(c.line);
    const ScriptLineHead head = SplitScriptLine(c.line);
    EXPECT_EQ(head.command, c.command);
    EXPECT_EQ(head.marked, c.marked);
    EXPECT_STREQ(head.afterCommand, c.afterCommand);
    // When marked, afterMark is one character past afterCommand, just past the '*'. A '*' after a
    // space ("Df * ") is not a mark, and leading spaces, tabs and line breaks are skipped before
    // the code.
    EXPECT_STREQ(head.afterMark, c.marked ? c.afterCommand + 1 : c.afterCommand);
  }
  // written keeps the code as typed, while command is upper-cased.
  EXPECT_EQ(SplitScriptLine(L"sf \"a\"").written, L"sf");
}

TEST(ScriptLines, BlankLinesAndQuotes) {
  EXPECT_TRUE(IsBlankScriptLine(L" \t\r\n"));
  EXPECT_TRUE(IsBlankScriptLine(L""));
  EXPECT_FALSE(IsBlankScriptLine(L" WL"));
  // The last call is false because its final quote is never closed. An empty text counts as
  // balanced.
  EXPECT_TRUE(QuotesBalanced(L" \"a\" \"b\""));
  EXPECT_TRUE(QuotesBalanced(L""));
  EXPECT_FALSE(QuotesBalanced(L" \"a\" \"b"));
}

TEST(ScriptLines, FailureMessageOfALine) {
  // The expected texts have two spaces after "Line". "Reboot" gets "failed" while "Confirm Image"
  // gets "Failed", so a change to either text breaks these rows.
  EXPECT_EQ(FormatLineError(L"Reboot", 4, L"Error on Client"), L"On script Line  4 Reboot failed: Error on Client");
  EXPECT_EQ(FormatLineError(L"Confirm Image", 12, L"x"), L"On script Line  12 Confirm Image Failed: x");
}

TEST(ScriptLines, RepositoryRelativePaths) {
  struct Case {
    const wchar_t* path;
    bool accepted;
    const wchar_t* relative;
  };
  // Leading slashes and backslashes are stripped. Drive paths and paths with ".." components are
  // refused, while "..x" is an ordinary name.
  const Case cases[] = {
      {L"\\\\/Pkg1\\file.exe", true, L"Pkg1\\file.exe"},
      {L"Pkg1\\file.exe", true, L"Pkg1\\file.exe"},
      {L"C:\\Pkg1\\file.exe", false, L""},
      {L"Pkg1\\..\\..\\secret", false, L""},
      {L"..", false, L""},
      {L"Pkg1\\..x\\file", true, L"Pkg1\\..x\\file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::wstring path = c.path;
    EXPECT_EQ(MakeRepositoryRelative(path), c.accepted);
    // The path is only compared when accepted, because its content after a refusal is not pinned.
    if (c.accepted) {
      EXPECT_EQ(path, c.relative);
    }
  }
  // The script's folder is taken up to its last separator of either kind and joined to the
  // relative path with a backslash. A script with no folder yields the relative path unchanged.
  EXPECT_EQ(ScriptFolderPath(L"D:\\repo\\Pkg1.tsp", L"Pkg1\\a.exe"), L"D:\\repo\\Pkg1\\a.exe");
  EXPECT_EQ(ScriptFolderPath(L"/srv/repo/Pkg1.tsp", L"a.exe"), L"/srv/repo\\a.exe");
  EXPECT_EQ(ScriptFolderPath(L"Pkg1.tsp", L"a.exe"), L"a.exe");
}

// Whatever a script line holds, its arguments are taken within the line,
// within the longest argument, and never hold a double quote or a line
// break, so that no argument can end a path, an INI line or a registry text
// early.
TEST(ScriptArguments, MalformedLinesGiveBoundedArguments) {
  tolmira::testing::FuzzCorpusPlan plan;
  for (const char* seed : {"SF \"Pkg1\\a.exe\" \"c:\\a.exe\"", "df*\"c:\\x\"\r\nWL",
                           "SP \"<regroot>\\a.ini\" \"S\" \"K\" \"V", "QU \"3\"\t\"30\"", "DR \"a\"b\"c\"\n\"d\""}) {
    plan.seeds.emplace_back(seed, seed + std::char_traits<char>::length(seed));
  }
  plan.random_sizes = {1, 2, 3, 40, 1100, 2100};
  plan.mutations = 400;
  plan.format_mutation = [](tolmira::testing::FuzzInput& input, std::mt19937& random) {
    const char inserts[] = {'"', '\n', '\r', '*', ' ', '<'};
    // The position is drawn from size+1 places so the end can get an insert too. The characters
    // are the ones that open, close or break an argument.
    input.insert(input.begin() + static_cast<long>(random() % (input.size() + 1)), inserts[random() % sizeof inserts]);
  };
  for (const tolmira::testing::FuzzInput& input : tolmira::testing::build_fuzz_corpus(plan)) {
    const std::wstring line = tolmira::text::widen(std::string(input.begin(), input.end()));
    const ScriptLineHead head = SplitScriptLine(line.c_str());
    // Its result is ignored; the call only has to run on any line.
    QuotesBalanced(head.afterCommand);
    const wchar_t* cursor = head.afterMark;
    const wchar_t* const end = line.c_str() + line.size();
    std::wstring argument;
    // At most eight arguments are taken per line.
    for (int i = 0; i < 8; ++i) {
      const wchar_t* before = cursor;
      const int result = ParseArgument(cursor, argument, kPackage, RegrootForm::wholePath);
      // The cursor never moves back or past the line's end, whatever the result.
      ASSERT_TRUE(cursor >= before && cursor <= end);
      // A result other than kArgumentParsed does not move the cursor, so looping on would repeat
      // it.
      if (result != kArgumentParsed) break;
      ASSERT_LE(argument.size(), kScriptArgumentMaxChars);
      ASSERT_EQ(argument.find_first_of(L"\"\r\n"), std::wstring::npos);
    }
  }
}

TEST(ScriptVersions, ComparisonTable) {
  struct Case {
    const wchar_t* terminal;
    const wchar_t* op;
    const wchar_t* wanted;
    bool holds;
  };
  const Case cases[] = {
      {L"5.0.2195.1", L">=", L"5.0.2195.2", false},
      {L"5.0.2195.2", L">=", L"5.0.2195.2", true},
      {L"5.1", L">", L"5.0.9999.9999", true},
      {L"5", L"=", L"5.0.0.0", true},
      {L"5.0.0.1", L"!", L"5", true},
      {L"4.9", L"<", L"5", true},
      {L"5", L"<", L"5", false},
      {L"5", L"<=", L"5", true},
      {L"65536.1", L"=", L"0.1", true},  // parts are 16-bit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::wstring(c.terminal) + L" " + c.op + L" " + c.wanted);
    const auto op = ParseVersionOperator(c.op);
    ASSERT_TRUE(op.has_value());
    EXPECT_EQ(VersionHolds(ParseFileVersion(c.terminal), *op, ParseFileVersion(c.wanted)), c.holds);
  }
  EXPECT_FALSE(ParseVersionOperator(L"~").has_value());
  EXPECT_FALSE(ParseVersionOperator(L"").has_value());
  // The failure format has two %s slots for the two versions.
  EXPECT_STREQ(VersionFailureFormat(*ParseVersionOperator(L">=")),
               L"file version %s is not greater than or equal to %s");
}

}  // namespace

// Messages shown on the terminal's screen.
#include <gtest/gtest.h>

#include <string>

#include "mgmt/termcfg/terminal/TerminalMessage.h"
#include "mgmt/termcfg/tests/nostel_fixture.h"
#include "platform/net/local_address.h"

namespace nostel_testing {
namespace {

using TerminalMessage = NostelTest;

// This is a plain TEST with no fixture, because composing the message needs no terminal.
TEST(TerminalMessageText, HeadedByTheSenderAndCutTo254) {
  const std::string user = "operator";
  const std::string host = "mgmt01";
  EXPECT_EQ(ComposeTerminalMessage(user, host, "Reboot at noon"), "From operator@mgmt01 >>> Reboot at noon");
  // A 16-character user is one over kSenderUserMax, while 15 characters fit.
  EXPECT_EQ(ComposeTerminalMessage(std::string(16, 'u'), host, "hi"), "From ADMIN >>> hi") << "16 characters";
  EXPECT_EQ(ComposeTerminalMessage(std::string(15, 'u'), host, "hi"),
            "From " + std::string(15, 'u') + "@mgmt01 >>> hi");
  EXPECT_EQ(ComposeTerminalMessage(std::nullopt, host, "hi"), "From ADMIN >>> hi");
  EXPECT_EQ(ComposeTerminalMessage(user, std::nullopt, "hi"), "From ADMIN >>> hi");

  const std::string cut = ComposeTerminalMessage(std::nullopt, std::nullopt, std::string(300, 'm'));
  EXPECT_EQ(cut.size(), 254u);
  // The "From ADMIN >>> " header takes 15 characters, leaving 254 - 15 = 239 of the text.
  EXPECT_EQ(cut, "From ADMIN >>> " + std::string(254 - 15, 'm'));
}

TEST_F(TerminalMessage, ArrivesWithTheSenderCutTo254) {
  const std::string text(300, 'm');
  ASSERT_EQ(SendMessageTerminal(&unit_, &init_, text.c_str(), &err_), 1) << err_.text;
  const std::string shown = UnitValue("EntOidAdminMessage");
  EXPECT_EQ(shown.size(), 254u);
  // The expected text is built with the same helper, the process's user name and the local host
  // name, so it matches whatever user runs the test.
  EXPECT_EQ(shown, ComposeTerminalMessage(ProcessUserName(), tolmira::net::local_host_name(), text));
  // The simulated terminal counts each admin message it receives.
  EXPECT_EQ(Counter(kUnitAddress, "messages"), 1u);
  EXPECT_EQ(UnitValue("EntOidTrapServer5"), "127.0.0.1");
}

TEST_F(TerminalMessage, EmptyTextIsRefusedWithoutTouchingTheTerminal) {
  // An empty text and a null text are both refused with type 1 and code 2001 before any request is
  // sent.
  for (const char* text : {"", static_cast<const char*>(nullptr)}) {
    err_ = ErrorStruct{};
    EXPECT_EQ(SendMessageTerminal(&unit_, &init_, text, &err_), 0);
    EXPECT_EQ(err_.type, 1);
    EXPECT_EQ(err_.code, 2001);
    EXPECT_STREQ(err_.text, "LU: empty text message");
  }
  EXPECT_EQ(Requests(), 0u);
}

TEST_F(TerminalMessage, AFailedSetIsTheResult) {
  // A set failure with status 3 on the message variable appears as code 4603.
  FailRequests("EntOidAdminMessage", "set", 3);
  EXPECT_EQ(SendMessageTerminal(&unit_, &init_, "hello", &err_), 0);
  EXPECT_EQ(err_.code, 4603);
}

}  // namespace
}  // namespace nostel_testing

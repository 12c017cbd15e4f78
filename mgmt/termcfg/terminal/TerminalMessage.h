#pragma once
// The text that a message to a terminal carries: the sender, then the text.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The longest message the terminal shows.
inline constexpr std::size_t kTerminalMessageMax = 254;
// The longest user name the sender line takes; a longer one is not used.
inline constexpr std::size_t kSenderUserMax = 15;
// The longest computer name the sender line takes.
inline constexpr std::size_t kSenderComputerMax = 255;

// "From user@computer >>> text" when both names are known and fit, else
// "From ADMIN >>> text"; cut to kTerminalMessageMax.
std::string ComposeTerminalMessage(const std::optional<std::string>& user, const std::optional<std::string>& computer,
                                   std::string_view text);

// The name of the user this process runs as, if it can be read.
std::optional<std::string> ProcessUserName();

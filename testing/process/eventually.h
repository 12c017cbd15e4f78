#pragma once
// The one bounded wait of the tests for a state that nothing announces:
// the condition is looked at again every step until it holds or the limit
// has passed.
#include <chrono>
#include <functional>

namespace tolmira::testing {

// Whether `condition` holds within `limit`; it is looked at once more at
// the end.
bool Eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds limit = std::chrono::seconds(20),
                std::chrono::milliseconds step = std::chrono::milliseconds(10));

}  // namespace tolmira::testing

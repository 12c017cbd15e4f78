#pragma once
// How an operation turns the result of its request into its own code.

#include <climits>

// For `agentError`: the agent's status is returned as it is.
inline constexpr int kAgentStatusAsIs = INT_MIN;

// `result` is the object's result after a request: -1 when no reply came,
// else the agent's status. Gives `noReply` for -1, `agentError` (or the
// status itself) for a non-zero status, and 0 for success.
constexpr int OperationResult(int result, int noReply, int agentError = kAgentStatusAsIs) {
  if (result == -1) return noReply;
  if (result != 0) return agentError == kAgentStatusAsIs ? result : agentError;
  return 0;
}

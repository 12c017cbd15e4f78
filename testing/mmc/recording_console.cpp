/*
 * Records the snap-in's UpdateAllViews calls and shown messages, then hands both on to
 * ConsoleState or to the fixed answer.
 */
#include "testing/mmc/recording_console.h"

#include <algorithm>

namespace tolmira::mmc::testing {

int RecordingConsole::count(const std::string& call) const {
  return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
}

HRESULT RecordingConsole::UpdateAllViews(IDataObject* data_object, LPARAM data, LONG_PTR hint) {
  view_updates_.emplace_back(data, hint);
  return ConsoleState::UpdateAllViews(data_object, data, hint);
}

int RecordingConsole::answer_message(const MessageShown& message) {
  messages_.push_back(message);
  // Each message is recorded. A set answerer decides the button; otherwise the fixed answer, IDOK
  // unless changed, is returned.
  return has_message_box_answerer() ? ConsoleState::answer_message(message) : message_box_answer_;
}

}  // namespace tolmira::mmc::testing

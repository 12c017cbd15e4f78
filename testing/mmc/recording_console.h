#pragma once
// A console for tests: the console's own state (ConsoleState) that also
// records each console call the snap-in makes, by name, the messages it
// asked to show, and its UpdateAllViews calls. A SnapinDriver plays the user.
#include <string>
#include <utility>
#include <vector>

#include "platform/mmc/console/console_state.h"

namespace tolmira::mmc::testing {

// What the console keeps, under the names the tests use.
using console::Column;
using console::ImageStrip;
using console::MenuItem;
using console::MessageShown;
using console::ResultItem;
using console::ScopeItem;
using console::ToolbarButton;
using RecordingImageList = console::ImageList;
using RecordingToolbar = console::Toolbar;
using RecordingMenu = console::MenuCollector;

class RecordingConsole final : public console::ConsoleState {
 public:
  // The console's calls, "Interface::Method", in the order they came.
  const std::vector<std::string>& calls() const { return calls_; }
  // How many times a method was called.
  int count(const std::string& call) const;

  const std::vector<MessageShown>& messages() const { return messages_; }
  // The button MessageBox answers with when no answerer is set; IDOK at
  // first.
  void set_message_box_answer(int answer) { message_box_answer_ = answer; }
  // The data of each UpdateAllViews call: (data, hint).
  const std::vector<std::pair<LPARAM, LONG_PTR>>& view_updates() const { return view_updates_; }

  HRESULT UpdateAllViews(IDataObject* data_object, LPARAM data, LONG_PTR hint) override;

 private:
  ~RecordingConsole() override = default;
  void called(const char* call) override { calls_.emplace_back(call); }
  int answer_message(const MessageShown& message) override;

  std::vector<std::string> calls_;
  std::vector<MessageShown> messages_;
  int message_box_answer_ = IDOK;
  std::vector<std::pair<LPARAM, LONG_PTR>> view_updates_;
};

}  // namespace tolmira::mmc::testing

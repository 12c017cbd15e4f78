#pragma once
// Plays the console's user against a snap-in for its tests: the console's
// own SnapinSession over a RecordingConsole, which also records the calls
// the session makes to the snap-in, in order.
#include <string>
#include <vector>

#include "platform/mmc/console/snapin_session.h"
#include "testing/mmc/recording_console.h"

namespace tolmira::mmc::testing {

class SnapinDriver : public console::SnapinSession {
 public:
  // A snap-in of class `clsid`, created through CoCreateInstance.
  explicit SnapinDriver(REFCLSID clsid);
  // A snap-in object at hand (the driver takes its own reference).
  explicit SnapinDriver(IComponentData* snapin);
  // Destroys the component and the component data, as the console does
  // when it closes, when they were initialised.
  ~SnapinDriver() override;

  RecordingConsole& console() { return static_cast<RecordingConsole&>(SnapinSession::console()); }

  // The calls made to the snap-in, "IComponentData::QueryDataObject",
  // "IComponentData::Notify(MMCN_EXPAND)" and so on, in order.
  const std::vector<std::string>& snapin_calls() const { return snapin_calls_; }
  void clear_snapin_calls() { snapin_calls_.clear(); }

 private:
  void calling(const std::string& call) override { snapin_calls_.push_back(call); }

  std::vector<std::string> snapin_calls_;
};

}  // namespace tolmira::mmc::testing

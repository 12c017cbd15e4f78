#include "testing/mmc/snapin_driver.h"

namespace tolmira::mmc::testing {

SnapinDriver::SnapinDriver(REFCLSID clsid) : SnapinSession(ComRef<console::ConsoleState>(new RecordingConsole), clsid) {}

SnapinDriver::SnapinDriver(IComponentData* snapin)
    : SnapinSession(ComRef<console::ConsoleState>(new RecordingConsole), snapin) {}

// Closing here, while the driver still records, keeps the closing calls.
SnapinDriver::~SnapinDriver() { close(); }

}  // namespace tolmira::mmc::testing

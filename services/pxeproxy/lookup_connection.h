#pragma once
// A database handle kept for the proxy's lookups: opened by the first
// lookup, kept for the next ones, closed when a lookup finds the database
// failing (the next one opens a new handle) and on destruction. Its commits
// do not wait for the disk: a terminal waits on the lookup.
#include "services/dbif/VoskRecords.h"

class LookupConnection {
 public:
  LookupConnection() = default;
  ~LookupConnection();
  LookupConnection(const LookupConnection&) = delete;
  LookupConnection& operator=(const LookupConnection&) = delete;
  // Takes the other's handle over (the other is then closed).
  LookupConnection& operator=(LookupConnection&& other) noexcept;

  // Opens a handle on the database; false (Vosk's last error) on failure.
  bool Open(tag_DBINFO& info);
  void Close();
  // The open handle, 0 when closed.
  long get() const { return handle_; }
  // The handle was opened with these settings (type, server and login).
  bool OpenedWith(const tag_DBINFO& info) const;

 private:
  long handle_ = 0;
  tag_DBINFO opened_{};
};

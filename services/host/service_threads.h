#pragma once
// The service threads of the host: started by the host window, each at
// most once, and waited for by the stop sequence. A thread that does not
// end within its limit is given up on (Linux cannot end one thread of a
// process safely): it is left running and ends with the process.
#include <future>
#include <thread>

#include "platform/base/win_types.h"
#include "services/host/service_entries.h"

enum ServiceThreadIndex : int {
  SERVICE_THREAD_TFTP = 0,
  SERVICE_THREAD_DHCP = 1,
  SERVICE_THREAD_COM = 2,
};

class ServiceThreads {
 public:
  ServiceThreads() = default;
  ~ServiceThreads();
  ServiceThreads(const ServiceThreads&) = delete;
  ServiceThreads& operator=(const ServiceThreads&) = delete;

  bool Exists(ServiceThreadIndex index) const { return m_threads[index].thread.joinable(); }
  // Starts the entry with the window handle; false when it could not be
  // started (the handle stays empty).
  bool Start(ServiceThreadIndex index, ServiceEntries::ThreadEntry entry, tolmira::window::HWND hostWindow);
  // Waits up to `ms`; true when the thread has ended or was never started.
  bool Wait(ServiceThreadIndex index, DWORD ms) const;
  // Waits up to `ms` and gives the thread up when it has not ended by then.
  // True when it ended in time (or never ran).
  bool WaitOrAbandon(ServiceThreadIndex index, DWORD ms);
  // Joins the threads that have ended and lets the others go.
  void CloseAll();

 private:
  struct Slot {
    std::thread thread;
    std::shared_future<unsigned int> done;
  };
  void Close(Slot& slot);

  Slot m_threads[3];
};

/*
 * Runs each service entry on its own std::thread through a packaged_task. The task's shared future
 * lets Wait and Close tell whether the entry has returned. A slot whose thread is not joinable
 * counts as never started.
 */
#include "services/host/service_threads.h"

#include <system_error>

#include "common/waits.h"

ServiceThreads::~ServiceThreads() { CloseAll(); }

bool ServiceThreads::Start(ServiceThreadIndex index, ServiceEntries::ThreadEntry entry,
                           tolmira::window::HWND hostWindow) {
  Slot& slot = m_threads[index];
  // A null entry, or a slot that already holds a thread, is refused, so each slot starts at most
  // once.
  if (entry == nullptr || slot.thread.joinable()) return false;
  std::packaged_task<unsigned int()> task([entry, hostWindow] { return entry(static_cast<void*>(hostWindow)); });
  std::shared_future<unsigned int> done = task.get_future().share();
  try {
    slot.thread = std::thread(std::move(task));
  } catch (const std::system_error&) {
    return false;
  }
  slot.done = std::move(done);
  return true;
}

bool ServiceThreads::Wait(ServiceThreadIndex index, DWORD ms) const {
  const Slot& slot = m_threads[index];
  return !slot.thread.joinable() || WaitHandleDone(&slot.done, ms);
}

bool ServiceThreads::WaitOrAbandon(ServiceThreadIndex index, DWORD ms) {
  if (Wait(index, ms)) return true;
  m_threads[index].thread.detach();
  return false;
}

void ServiceThreads::Close(Slot& slot) {
  if (!slot.thread.joinable()) return;
  // Only a finished thread is joined; a running one is detached, so closing never blocks.
  if (WaitHandleDone(&slot.done, 0)) {
    slot.thread.join();
  } else {
    slot.thread.detach();
  }
}

void ServiceThreads::CloseAll() {
  for (Slot& slot : m_threads) Close(slot);
}

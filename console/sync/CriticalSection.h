#pragma once
// A small lock: Enter blocks until the calling thread holds it, Leave lets
// the next one in.
#include <mutex>

class CriticalSection {
 public:
  CriticalSection() = default;
  virtual ~CriticalSection() = default;
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void Enter() { m_lock.lock(); }
  void Leave() { m_lock.unlock(); }

 private:
  std::mutex m_lock;
};

#pragma once
// Class templates that count and limit the live objects of a class.
#include <atomic>
#include <string>
#include <typeinfo>

// One process-wide count of the live objects of T.
template <typename T>
class ReferenceCount {
 public:
  ReferenceCount() { s_count.fetch_add(1); }
  ReferenceCount(const ReferenceCount&) : ReferenceCount() {}
  ReferenceCount& operator=(const ReferenceCount&) = default;
  virtual ~ReferenceCount() { s_count.fetch_sub(1); }

  static int Count() { return s_count.load(); }

 private:
  static inline std::atomic<int> s_count{0};
};

// Tells the user that too many objects of `type_name` exist and ends the
// process with exit code -1.
[[noreturn]] void TooManyInstances(const char* type_name);
// The readable name of a type from its typeid name.
std::string ReadableTypeName(const char* mangled);

// At most N live objects of T: one more ends the process.
template <typename T, int N>
class LimitedInstance : public ReferenceCount<T> {
 public:
  LimitedInstance() {
    if (ReferenceCount<T>::Count() > N) TooManyInstances(typeid(T).name());
  }
  ~LimitedInstance() override = default;
};

// A single object of T whose address the process can reach.
template <typename T>
class Singleton : public LimitedInstance<T, 1> {
 public:
  Singleton() { s_instance = this; }
  ~Singleton() override {
    if (s_instance == this) s_instance = nullptr;
  }
  // The newest live object, or null.
  static T* Instance() { return static_cast<T*>(s_instance); }

 private:
  // Kept as the base: the object is not yet a T while this constructor runs.
  static inline Singleton* s_instance = nullptr;
};

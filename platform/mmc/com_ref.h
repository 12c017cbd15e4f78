#pragma once
// An owned reference to an interface: released when the holder goes.
//   tolmira::mmc::ComRef<IConsole2> console;
//   unknown->QueryInterface(IID_IConsole2, console.put_void());
#include <utility>

namespace tolmira::mmc {

template <typename Interface>
class ComRef {
 public:
  ComRef() = default;
  // Takes over a reference the caller holds.
  explicit ComRef(Interface* owned) : pointer_(owned) {}
  ComRef(const ComRef& other) : pointer_(other.pointer_) {
    if (pointer_) pointer_->AddRef();
  }
  ComRef(ComRef&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComRef& operator=(ComRef other) noexcept {
    std::swap(pointer_, other.pointer_);
    return *this;
  }
  ~ComRef() { reset(); }

  // A new reference to `pointer` (null allowed).
  static ComRef share(Interface* pointer) {
    if (pointer) pointer->AddRef();
    return ComRef(pointer);
  }

  Interface* get() const { return pointer_; }
  Interface* operator->() const { return pointer_; }
  Interface& operator*() const { return *pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

  void reset() {
    if (pointer_) std::exchange(pointer_, nullptr)->Release();
  }
  // Releases what is held and gives the slot for an out parameter.
  Interface** put() {
    reset();
    return &pointer_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }
  // Gives the reference away.
  Interface* detach() { return std::exchange(pointer_, nullptr); }

 private:
  Interface* pointer_ = nullptr;
};

}  // namespace tolmira::mmc

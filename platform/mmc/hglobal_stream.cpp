/*
 * Puts an IStream over a global block. Read, Write and Seek move a 64-bit position, and a write
 * past the end grows the block to fit. CreateStreamOnHGlobal wraps the given block, or a new empty
 * one, and GetHGlobalFromStream hands back the block of a stream made here. Releasing the stream
 * frees the block only when delete_on_release was set at creation.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/mmc/com_object.h"
#include "platform/mmc/stream.h"

namespace tolmira::mmc {
namespace {

// A stream over a global block; the stream's size is the block's size.
class HGlobalStream final : public ComObject<IStream> {
 public:
  HGlobalStream(HGLOBAL block, bool delete_on_release) : block_(block), delete_on_release_(delete_on_release) {}

  HGLOBAL block() const { return block_; }

  HRESULT Read(void* buffer, ULONG count, ULONG* read) override {
    if (buffer == nullptr && count > 0) return E_POINTER;
    const std::uint64_t size = GlobalSize(block_);
    // Seek may leave the position past the end, so this avoids an unsigned underflow. For example,
    // size 10 at position 12 gives 0 available.
    const std::uint64_t available = position_ < size ? size - position_ : 0;
    const ULONG done = static_cast<ULONG>(std::min<std::uint64_t>(count, available));
    if (done > 0) {
      auto* bytes = static_cast<unsigned char*>(GlobalLock(block_));
      std::memcpy(buffer, bytes + position_, done);
      GlobalUnlock(block_);
      position_ += done;
    }
    if (read) *read = done;
    // A short read is S_FALSE. For example, asking for 8 bytes with 3 left copies 3 and sets *read
    // to 3.
    return done == count ? S_OK : S_FALSE;
  }

  HRESULT Write(const void* buffer, ULONG count, ULONG* written) override {
    if (written) *written = 0;
    if (count == 0) return S_OK;
    if (buffer == nullptr) return E_POINTER;
    const std::uint64_t end = position_ + count;
    // The end is summed in 64 bits and compared with SIZE_T's range before the cast to SIZE_T
    // below.
    if (end > std::numeric_limits<SIZE_T>::max()) return STG_E_MEDIUMFULL;
    // Only a write beyond the end resizes. GlobalReAlloc zero-fills any gap between the old end
    // and a position Seek moved past it.
    if (end > GlobalSize(block_) && GlobalReAlloc(block_, static_cast<SIZE_T>(end), GMEM_MOVEABLE) == nullptr) {
      return STG_E_MEDIUMFULL;
    }
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block_));
    std::memcpy(bytes + position_, buffer, count);
    GlobalUnlock(block_);
    position_ = end;
    if (written) *written = count;
    return S_OK;
  }

  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* new_position) override {
    std::int64_t base = 0;
    switch (origin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = static_cast<std::int64_t>(position_); break;
      case STREAM_SEEK_END: base = static_cast<std::int64_t>(GlobalSize(block_)); break;
      default: return E_INVALIDARG;
    }
    // Only a target before byte 0 is refused. For example, SEEK_CUR at 5 with move -6 gives
    // E_INVALIDARG, while a target past the end is kept.
    if (move.QuadPart < -base) return E_INVALIDARG;
    position_ = static_cast<std::uint64_t>(base + move.QuadPart);
    if (new_position) new_position->QuadPart = position_;
    return S_OK;
  }

  HRESULT SetSize(ULARGE_INTEGER size) override {
    if (size.QuadPart > std::numeric_limits<SIZE_T>::max()) return STG_E_MEDIUMFULL;
    return GlobalReAlloc(block_, static_cast<SIZE_T>(size.QuadPart), GMEM_MOVEABLE) ? S_OK : STG_E_MEDIUMFULL;
  }

 private:
  ~HGlobalStream() override {
    if (delete_on_release_) GlobalFree(block_);
  }

  void* find_interface(REFIID riid) override {
    if (riid == IID_IUnknown || riid == IID_ISequentialStream || riid == IID_IStream) return static_cast<IStream*>(this);
    return nullptr;
  }

  HGLOBAL block_;
  bool delete_on_release_;
  std::uint64_t position_ = 0;
};

}  // namespace
}  // namespace tolmira::mmc

HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL delete_on_release, IStream** stream) {
  if (stream == nullptr) return E_INVALIDARG;
  *stream = nullptr;
  if (block == nullptr) {
    block = GlobalAlloc(GMEM_MOVEABLE, 0);
    if (block == nullptr) return E_OUTOFMEMORY;
  }
  *stream = new tolmira::mmc::HGlobalStream(block, delete_on_release != 0);
  return S_OK;
}

HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* block) {
  if (block == nullptr) return E_INVALIDARG;
  *block = nullptr;
  // Only a stream made by CreateStreamOnHGlobal has a block. Any other stream, or null, gives
  // E_INVALIDARG.
  auto* own = dynamic_cast<tolmira::mmc::HGlobalStream*>(stream);
  if (own == nullptr) return E_INVALIDARG;
  *block = own->block();
  return S_OK;
}

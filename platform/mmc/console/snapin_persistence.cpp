// The snap-in's state in the console file, through its IPersistStream.
#include <cstring>

#include "platform/mmc/console/snapin_session.h"

namespace tolmira::mmc::console {

// The snap-in saves into a memory stream that starts empty and grows. The stream position after
// Save is therefore the count of bytes written. Only that many bytes are copied, since the HGLOBAL
// may be larger. E_NOINTERFACE means there is no snap-in or it lacks IPersistStream.
HRESULT SnapinSession::save_state(std::vector<std::uint8_t>& bytes) {
  ComRef<IPersistStream> persist;
  if (!snapin_ || FAILED(snapin_->QueryInterface(IID_IPersistStream, persist.put_void()))) return E_NOINTERFACE;
  ComRef<IStream> stream;
  HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
  if (FAILED(hr)) return hr;
  calling("IPersistStream::Save");
  hr = persist->Save(stream.get(), TRUE);
  if (FAILED(hr)) return hr;
  ULARGE_INTEGER end;
  stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &end);
  HGLOBAL block = nullptr;
  hr = GetHGlobalFromStream(stream.get(), &block);
  if (FAILED(hr)) return hr;
  const auto* data = static_cast<const std::uint8_t*>(GlobalLock(block));
  bytes.assign(data, data + end.QuadPart);
  GlobalUnlock(block);
  return S_OK;
}

// Copies the bytes into a movable block and hands it to the stream with fDeleteOnRelease TRUE, so
// the stream frees it. It is freed here only when stream creation fails. Empty bytes load from an
// empty stream.
HRESULT SnapinSession::load_state(const std::vector<std::uint8_t>& bytes) {
  ComRef<IPersistStream> persist;
  if (!snapin_ || FAILED(snapin_->QueryInterface(IID_IPersistStream, persist.put_void()))) return E_NOINTERFACE;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (block == nullptr) return E_OUTOFMEMORY;
  if (!bytes.empty()) {
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
  }
  ComRef<IStream> stream;
  const HRESULT hr = CreateStreamOnHGlobal(block, TRUE, stream.put());
  if (FAILED(hr)) {
    GlobalFree(block);
    return hr;
  }
  calling("IPersistStream::Load");
  return persist->Load(stream.get());
}

}  // namespace tolmira::mmc::console

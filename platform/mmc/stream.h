#pragma once
// Byte streams, and the stream over a global memory block that data objects
// write their payloads with and that a snap-in saves its state into.
#include <cstdint>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"
#include "platform/mmc/global_memory.h"

struct LARGE_INTEGER {
  std::int64_t QuadPart = 0;
};
struct ULARGE_INTEGER {
  std::uint64_t QuadPart = 0;
};

// Origins of IStream::Seek.
constexpr DWORD STREAM_SEEK_SET = 0;
constexpr DWORD STREAM_SEEK_CUR = 1;
constexpr DWORD STREAM_SEEK_END = 2;

constexpr IID IID_ISequentialStream = tolmira::com::make_guid("{7B150858-C424-4729-B6FD-A704A8E2997A}");
constexpr IID IID_IStream = tolmira::com::make_guid("{35C3E03E-8376-48B8-A508-BD5B125DB04E}");

struct ISequentialStream : IUnknown {
  // Reads up to `count` bytes at the position, which moves past them; *read
  // (when given) gets the bytes read, fewer at the end. S_OK; S_FALSE when
  // fewer than `count` were read.
  virtual HRESULT Read(void* buffer, ULONG count, ULONG* read) = 0;
  // Writes `count` bytes at the position, growing the stream as needed.
  // S_OK; STG_E_MEDIUMFULL when the stream cannot grow.
  virtual HRESULT Write(const void* buffer, ULONG count, ULONG* written) = 0;

 protected:
  ~ISequentialStream() = default;
};

struct IStream : ISequentialStream {
  // Moves the position; a position before the start is E_INVALIDARG.
  virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* new_position) = 0;
  // Changes the size of the stream.
  virtual HRESULT SetSize(ULARGE_INTEGER size) = 0;

 protected:
  ~IStream() = default;
};

// CreateStreamOnHGlobal: a stream over `block`, positioned at its start, its
// size being the block's. A null block makes a new empty one. With
// `delete_on_release` the block is freed when the stream goes; without it the
// block stays the caller's. E_INVALIDARG for a null result pointer;
// E_OUTOFMEMORY.
HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL delete_on_release, IStream** stream);
// The block under a stream made by CreateStreamOnHGlobal; E_INVALIDARG for
// any other stream.
HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* block);

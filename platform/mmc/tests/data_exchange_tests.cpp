// Clipboard-format registration, global blocks, the stream over a block and
// storage media.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/mmc/mmc.h"

namespace {

TEST(ClipboardFormats, OneNumberPerNameInAnyCase) {
  const UINT node_type = RegisterClipboardFormat(CCF_NODETYPE);
  EXPECT_GE(node_type, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormat(L"ccf_nodetype"), node_type);
  const UINT display_name = RegisterClipboardFormat(CCF_DISPLAY_NAME);
  EXPECT_GE(display_name, 0xC000u);
  EXPECT_NE(display_name, node_type);
  EXPECT_EQ(RegisterClipboardFormat(L""), 0u);
  EXPECT_EQ(RegisterClipboardFormat(nullptr), 0u);
}

// Eight threads register one name at once, and all of them must get the same number.
TEST(ClipboardFormats, ThreadsRegisteringTheSameNameAgree) {
  std::vector<UINT> numbers(8);
  std::vector<std::thread> threads;
  for (auto& number : numbers) threads.emplace_back([&number] { number = RegisterClipboardFormat(L"Shared Format"); });
  for (auto& thread : threads) thread.join();
  for (UINT number : numbers) EXPECT_EQ(number, numbers.front());
}

// A 4-byte block must start zeroed. A byte written there must survive growth to 16 bytes, and the
// added bytes must read as zero.
TEST(GlobalMemory, BlocksAreZeroedGrowAndKeepTheirBytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, 4);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 4u);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[0] | bytes[1] | bytes[2] | bytes[3], 0);
  bytes[0] = 7;
  // GlobalUnlock returns FALSE once the lock count drops to zero, which here means the block is
  // fully unlocked.
  EXPECT_FALSE(GlobalUnlock(block));
  // A moveable block is expected to keep its handle when it grows.
  ASSERT_EQ(GlobalReAlloc(block, 16, GMEM_MOVEABLE), block);
  bytes = static_cast<unsigned char*>(GlobalLock(block));
  EXPECT_EQ(bytes[0], 7);
  EXPECT_EQ(bytes[15], 0);
  GlobalUnlock(block);
  EXPECT_EQ(GlobalFree(block), nullptr);
  // Null handles yield size 0 and no pointer rather than failing.
  EXPECT_EQ(GlobalSize(nullptr), 0u);
  EXPECT_EQ(GlobalLock(nullptr), nullptr);
}

// With fDeleteOnRelease FALSE, releasing the stream must leave the caller's block alive and
// holding the written bytes.
TEST(HGlobalStream, WritesIntoTheCallersBlockAndLeavesItThere) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(block, FALSE, &stream), S_OK);
  const std::uint32_t value = 0x11223344;
  ULONG written = 0;
  EXPECT_EQ(stream->Write(&value, sizeof value, &written), S_OK);
  EXPECT_EQ(written, sizeof value);
  HGLOBAL under = nullptr;
  EXPECT_EQ(GetHGlobalFromStream(stream, &under), S_OK);
  EXPECT_EQ(under, block);
  stream->Release();
  std::uint32_t read_back = 0;
  std::memcpy(&read_back, GlobalLock(block), sizeof read_back);
  GlobalUnlock(block);
  EXPECT_EQ(read_back, value);
  // The 4-byte write fits the 4-byte block, so the block is not grown.
  EXPECT_EQ(GlobalSize(block), 4u);
  GlobalFree(block);
}

TEST(HGlobalStream, GrowsSeeksAndReadsBack) {
  IStream* stream = nullptr;
  // A null handle makes the stream allocate its own block, which TRUE frees on release.
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  const std::wstring text = L"console state";
  ASSERT_EQ(stream->Write(text.data(), static_cast<ULONG>(text.size() * sizeof(wchar_t)), nullptr), S_OK);
  ULARGE_INTEGER position;
  ASSERT_EQ(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, &position), S_OK);
  EXPECT_EQ(position.QuadPart, 0u);
  std::wstring back(text.size(), L'\0');
  ULONG read = 0;
  EXPECT_EQ(stream->Read(back.data(), static_cast<ULONG>(back.size() * sizeof(wchar_t)), &read), S_OK);
  EXPECT_EQ(back, text);
  char more = 0;
  // Reading at the end is expected to return S_FALSE and report 0 bytes read.
  EXPECT_EQ(stream->Read(&more, 1, &read), S_FALSE);
  EXPECT_EQ(read, 0u);
  // A negative absolute position is refused.
  EXPECT_EQ(stream->Seek(LARGE_INTEGER{-1}, STREAM_SEEK_SET, nullptr), E_INVALIDARG);
  // Shrinking to 2 bytes moves the end, so seeking to the end reports position 2.
  EXPECT_EQ(stream->SetSize(ULARGE_INTEGER{2}), S_OK);
  EXPECT_EQ(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_END, &position), S_OK);
  EXPECT_EQ(position.QuadPart, 2u);
  IUnknown* unknown = nullptr;
  EXPECT_EQ(stream->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  unknown->Release();
  IDataObject* wrong = nullptr;
  // A failed QueryInterface must also null the out pointer.
  EXPECT_EQ(stream->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&wrong)), E_NOINTERFACE);
  EXPECT_EQ(wrong, nullptr);
  stream->Release();
  // A null out pointer is refused instead of being written through.
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, nullptr), E_INVALIDARG);
}

TEST(StorageMedium, ReleaseFreesTheBlockAndEmptiesTheMedium) {
  STGMEDIUM medium;
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, 8);
  // After releasing, the medium must be marked TYMED_NULL with no handle, and a null medium is
  // ignored.
  ReleaseStgMedium(&medium);
  EXPECT_EQ(medium.tymed, TYMED_NULL);
  EXPECT_EQ(medium.hGlobal, nullptr);
  ReleaseStgMedium(nullptr);
}

TEST(Pictures, RefuseAPixelCountThatDoesNotMatchTheSize) {
  // The picture is 2 wide and 1 high with exactly two pixels, so the bitmap is built and its
  // pixels read back unchanged.
  tolmira::mmc::Picture strip{2, 1, {RGB(0, 255, 0), RGB(1, 2, 3)}};
  HBITMAP bitmap = CreateBitmapFromPicture(strip);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(GetBitmapPicture(bitmap)->pixels[1], RGB(1, 2, 3));
  EXPECT_EQ(GetGValue(GetBitmapPicture(bitmap)->pixels[0]), 255);
  EXPECT_TRUE(DeleteObject(bitmap));
  // A width of 3 needs 3 pixels but the picture still has 2, so creation must fail.
  strip.width = 3;
  EXPECT_EQ(CreateBitmapFromPicture(strip), nullptr);
  // An empty picture yields no icon.
  EXPECT_EQ(CreateIconFromPicture(tolmira::mmc::Picture{}), nullptr);
}

}  // namespace

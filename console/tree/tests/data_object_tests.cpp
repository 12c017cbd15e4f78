/*
 * Exercises the console's data object the way MMC asks it for clipboard formats: GetDataHere fills
 * a block the caller allocated, and GetData has the object allocate one. The helpers register each
 * format by name, build the medium, copy the block's bytes out and free the medium, so every test
 * compares raw bytes with the byte image of an expected value. Objects are prepared with
 * SetCookie, and a tree node travels as a cookie holding its address. Multiple-selection objects
 * only fill their arrays after SetOwnership, and the extraction helpers are checked against this
 * object, against a foreign one and against null.
 */
#include "console/tree/DataObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "console/app/SnapinIds.h"
#include "console/tree/DataObjectExtract.h"
#include "console/tree/Node.h"
#include "console/tree/NodeTypes.h"
#include "platform/mmc/com_ref.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"
#include "platform/ui/message_box.h"

namespace {

using tolmira::mmc::ComObject;
using tolmira::mmc::ComRef;

// The ComRef takes the new object's only reference, and SetCookie fixes the cookie, pane type and
// node type before any format is asked for.
ComRef<CDataObject> NewDataObject(MMC_COOKIE cookie, DATA_OBJECT_TYPES type, std::int32_t nodeType) {
  ComRef<CDataObject> object(new CDataObject());
  object->SetCookie(cookie, type, nodeType);
  return object;
}

// A node's cookie is its own address, which the pointer format and ExtractNodePointer later return
// as a CNode*.
MMC_COOKIE CookieOf(CNode& node) { return reinterpret_cast<MMC_COOKIE>(&node); }

// Only cfFormat is filled in; RegisterClipboardFormat returns the same id for the same name, so
// the test and the object agree on the format.
FORMATETC Format(const wchar_t* name) {
  FORMATETC format;
  format.cfFormat = static_cast<CLIPFORMAT>(RegisterClipboardFormat(name));
  return format;
}

// The bytes of a medium's block.
std::vector<unsigned char> BlockBytes(HGLOBAL block) {
  // The length comes from GlobalSize, so a block the object grew is read at its new length; a zero
  // size leaves the vector empty and the block is never locked.
  std::vector<unsigned char> bytes(GlobalSize(block));
  if (!bytes.empty()) {
    std::memcpy(bytes.data(), GlobalLock(block), bytes.size());
    GlobalUnlock(block);
  }
  return bytes;
}

// GetDataHere into a fresh block of `size` bytes: the result and the bytes.
struct HereResult {
  HRESULT hr;
  std::vector<unsigned char> bytes;
};
// The block is allocated before the call because GetDataHere writes into a medium the caller owns.
// The bytes are read whatever the result, and ReleaseStgMedium then frees the block. A size of 0
// or 4 lets the name tests show that the object grows the block to fit the text.
HereResult AskHere(IDataObject* object, const wchar_t* name, SIZE_T size) {
  FORMATETC format = Format(name);
  STGMEDIUM medium;
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, size);
  HereResult result{object->GetDataHere(&format, &medium), BlockBytes(medium.hGlobal)};
  ReleaseStgMedium(&medium);
  return result;
}

// GetData: the result, the medium's kind and the bytes.
struct DataResult {
  HRESULT hr;
  DWORD tymed;
  std::vector<unsigned char> bytes;
};
// The object allocates the medium here. The test requires that it names no release owner, so
// ReleaseStgMedium frees the block itself. Bytes are read even on failure, because the static-node
// test expects a zeroed block together with E_INVALIDARG.
DataResult AskData(IDataObject* object, const wchar_t* name) {
  FORMATETC format = Format(name);
  STGMEDIUM medium;
  const HRESULT hr = object->GetData(&format, &medium);
  EXPECT_EQ(medium.pUnkForRelease, nullptr);
  DataResult result{hr, medium.tymed, BlockBytes(medium.hGlobal)};
  ReleaseStgMedium(&medium);
  return result;
}

// This is the byte image used for comparing with a block. For a u"" literal it covers the whole
// array, including its terminating zero: u"Lab-07" is 7 char16_t, which is 14 bytes.
template <typename Value>
std::vector<unsigned char> BytesOf(const Value& value) {
  std::vector<unsigned char> bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

// memcpy reads at any offset without alignment needs, for example a GUID at offset 4 just after a
// 4-byte count.
template <typename Value>
Value ValueAt(const std::vector<unsigned char>& bytes, std::size_t offset) {
  Value value{};
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// Another snap-in's data object: it answers none of the console's formats,
// refusing with `refusal`.
class ForeignDataObject final : public ComObject<IDataObject> {
 public:
  // The refusal defaults to DV_E_FORMATETC. The extraction test passes other codes to reach each
  // warning text.
  explicit ForeignDataObject(HRESULT refusal = DV_E_FORMATETC) : refusal_(refusal) {}
  HRESULT GetData(FORMATETC*, STGMEDIUM*) override { return refusal_; }
  HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return refusal_; }
  HRESULT QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
  HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

 private:
  // The IDataObject base is handed out for IUnknown and IDataObject, and null for any other
  // interface id.
  void* find_interface(REFIID riid) override {
    return riid == IID_IUnknown || riid == IID_IDataObject ? static_cast<IDataObject*>(this) : nullptr;
  }

  HRESULT refusal_;
};

// A fresh object has cookie -1, an uninitialised type and no nodes, and QueryInterface returns the
// same object through its IDataObject base.
TEST(CDataObject, StartsUninitialised) {
  ComRef<CDataObject> object(new CDataObject());
  EXPECT_EQ(object->GetCookie(), -1);
  EXPECT_EQ(object->GetType(), CCT_UNINITIALIZED);
  EXPECT_EQ(object->GetNodeCount(), 0);
  ComRef<IDataObject> asked;
  EXPECT_EQ(object->QueryInterface(IID_IDataObject, asked.put_void()), S_OK);
  EXPECT_EQ(asked.get(), static_cast<IDataObject*>(object.get()));
}

// The root's name is the product in UTF-16 with its terminator. "Tolmira" has 7 characters, so (7
// + 1) × 2 = 16 bytes, though the block was allocated empty. The node type and the snap-in CLSID
// are GUIDs of 16 bytes each.
TEST(CDataObject, StaticNodeAnswersTheProductAndItsNodeType) {
  auto object = NewDataObject(0, CCT_SCOPE, NODETYPE_ROOT);
  const std::u16string product = u"Tolmira";
  const auto name = AskHere(object.get(), CCF_DISPLAY_NAME, 0);
  EXPECT_EQ(name.hr, S_OK);
  EXPECT_EQ(name.bytes.size(), (product.size() + 1) * 2);
  EXPECT_EQ(std::memcmp(name.bytes.data(), product.c_str(), name.bytes.size()), 0);

  const auto type = AskHere(object.get(), CCF_NODETYPE, 16);
  EXPECT_EQ(type.hr, S_OK);
  EXPECT_EQ(type.bytes, BytesOf(cNodeTypeStatic));
  const auto snapin = AskHere(object.get(), CCF_SNAPIN_CLASSID, 16);
  EXPECT_EQ(snapin.hr, S_OK);
  EXPECT_EQ(snapin.bytes, BytesOf(CLSID_ComponentData));
}

// For these non-root types the node-type GUID is the scope-pane one, and the display name is read
// from the node the cookie points at, even for a result-pane object.
TEST(CDataObject, TreeNodesAnswerTheScopePaneNodeTypeAndTheirName) {
  for (const std::int32_t type : {NODETYPE_CLIENT, NODETYPE_SOFTWARE_MANAGER}) {
    CNode node;
    node.m_nNodeType = type;
    tolmira::text::copy_bounded(node.m_szName, L"Lab-07");
    auto object = NewDataObject(CookieOf(node), CCT_RESULT, type);
    EXPECT_EQ(AskHere(object.get(), CCF_NODETYPE, 16).bytes, BytesOf(cNodeTypeScopePane)) << type;
    const auto name = AskHere(object.get(), CCF_DISPLAY_NAME, 4);
    EXPECT_EQ(name.bytes, BytesOf(u"Lab-07")) << type;
  }
}

// Each answer is pointer-sized: the container format carries the data object's own address, and
// the node pointer carries the cookie back as the node.
TEST(CDataObject, PointerFormatsCarryTheObjectAndTheCookie) {
  CNode node;
  auto object = NewDataObject(CookieOf(node), CCT_SCOPE, NODETYPE_CLIENT);
  const auto container = AskHere(object.get(), CF_DATAOBJECT_CONTAINER, sizeof(void*));
  EXPECT_EQ(container.hr, S_OK);
  EXPECT_EQ(ValueAt<CDataObject*>(container.bytes, 0), object.get());
  const auto pointer = AskHere(object.get(), CCF_NODE_POINTER, sizeof(void*));
  EXPECT_EQ(pointer.hr, S_OK);
  EXPECT_EQ(ValueAt<CNode*>(pointer.bytes, 0), &node);
}

// GetData returns a block of exactly sizeof(NODEINFO), with the cookie, type, image and name
// copied from the node the cookie points at.
TEST(CDataObject, NodePropertiesHandOutTheHeader) {
  CNode node;
  node.m_nNodeType = NODETYPE_CLIENT;
  node.m_nImage = 7;
  tolmira::text::copy_bounded(node.m_szName, L"Lab-07");
  node.m_cookie = CookieOf(node);
  auto object = NewDataObject(CookieOf(node), CCT_RESULT, NODETYPE_CLIENT);
  const auto result = AskData(object.get(), CCF_NODE_PROPERTIES);
  EXPECT_EQ(result.hr, S_OK);
  EXPECT_EQ(result.tymed, TYMED_HGLOBAL);
  ASSERT_EQ(result.bytes.size(), sizeof(NODEINFO));
  const auto info = ValueAt<NODEINFO>(result.bytes, 0);
  EXPECT_EQ(info.cookie, CookieOf(node));
  EXPECT_EQ(info.nNodeType, NODETYPE_CLIENT);
  EXPECT_EQ(info.nImage, 7);
  EXPECT_EQ(std::wstring(info.szName), L"Lab-07");
}

// The root's cookie 0 names no node, yet GetData still hands out a zero-filled NODEINFO block,
// alongside E_INVALIDARG.
TEST(CDataObject, NodePropertiesOfTheStaticNodeAreAnEmptyBlockAndInvalidArg) {
  auto object = NewDataObject(0, CCT_SCOPE, NODETYPE_ROOT);
  const auto result = AskData(object.get(), CCF_NODE_PROPERTIES);
  EXPECT_EQ(result.hr, E_INVALIDARG);
  EXPECT_EQ(result.tymed, TYMED_HGLOBAL);
  EXPECT_EQ(result.bytes, std::vector<unsigned char>(sizeof(NODEINFO), 0));
}

// Both lists start with a 4-byte count. The same type added three times is listed once, giving 4 +
// 16 = 20 bytes. The snap-ins list counts all three items and gives their pointers in the order
// they were added. GetNode returns null outside 0 to count − 1.
TEST(CDataObject, MultipleSelectionListsTypesOnceAndEveryItem) {
  CNode clients[3];
  auto selection = NewDataObject(MMC_MULTI_SELECT_COOKIE, CCT_RESULT, NODETYPE_CLIENT);
  // Without this call, AddNode and AddNodeType leave the arrays empty, as the next test shows.
  selection->SetOwnership(true, true, true);
  std::vector<IDataObject*> items;
  for (CNode& client : clients) {
    auto item = NewDataObject(CookieOf(client), CCT_RESULT, NODETYPE_CLIENT);
    items.push_back(item.get());
    // detach hands each item's only reference to the selection, while `items` keeps plain pointers
    // for comparison.
    selection->AddItemDataObject(item.detach());
    selection->AddNode(&client);
    selection->AddNodeType(cNodeTypeScopePane);
  }
  // A reference of the test's own shows that the selection releases its items.
  items[0]->AddRef();

  const auto types = AskData(selection.get(), CCF_OBJECT_TYPES_IN_MULTI_SELECT);
  EXPECT_EQ(types.hr, S_OK);
  ASSERT_EQ(types.bytes.size(), 4u + 16u);
  EXPECT_EQ(ValueAt<std::uint32_t>(types.bytes, 0), 1u);
  EXPECT_EQ(ValueAt<GUID>(types.bytes, 4), cNodeTypeScopePane);

  const auto snapins = AskData(selection.get(), CCF_MULTI_SELECT_SNAPINS);
  EXPECT_EQ(snapins.hr, S_OK);
  ASSERT_EQ(snapins.bytes.size(), 4u + 3 * sizeof(IDataObject*));
  EXPECT_EQ(ValueAt<std::uint32_t>(snapins.bytes, 0), 3u);
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(ValueAt<IDataObject*>(snapins.bytes, 4 + i * sizeof(IDataObject*)), items[i]);
  }
  ASSERT_EQ(selection->GetNodeCount(), 3);
  EXPECT_EQ(selection->GetNode(2), &clients[2]);
  EXPECT_EQ(selection->GetNode(3), nullptr);
  EXPECT_EQ(selection->GetNode(-1), nullptr);

  // Dropping the selection's last reference releases its items. items[0] is then held only by the
  // test's extra reference, so its Release returns 0.
  selection.reset();
  EXPECT_EQ(items[0]->Release(), 0u);
}

// Before SetOwnership, the added node and type are dropped and the count reads 0. With the third
// flag false, types still grow: three additions with one repeat leave two GUIDs (4 + 32 bytes), in
// first-seen order at offsets 4 and 20.
TEST(CDataObject, ArraysGrowOnlyWhenOwnedAndTypesOnlyOnce) {
  CNode node;
  auto object = NewDataObject(MMC_MULTI_SELECT_COOKIE, CCT_RESULT, NODETYPE_CLIENT);
  object->AddNode(&node);
  object->AddNodeType(cNodeTypeScopePane);
  EXPECT_EQ(object->GetNodeCount(), 0);
  EXPECT_EQ(ValueAt<std::uint32_t>(AskData(object.get(), CCF_OBJECT_TYPES_IN_MULTI_SELECT).bytes, 0), 0u);

  object->SetOwnership(true, true, false);
  for (const GUID& type : {cNodeTypeScopePane, cNodeTypeStatic, cNodeTypeScopePane}) object->AddNodeType(type);
  const auto types = AskData(object.get(), CCF_OBJECT_TYPES_IN_MULTI_SELECT);
  ASSERT_EQ(types.bytes.size(), 4u + 32u);
  EXPECT_EQ(ValueAt<GUID>(types.bytes, 4), cNodeTypeScopePane);
  EXPECT_EQ(ValueAt<GUID>(types.bytes, 20), cNodeTypeStatic);
}

// A single object refuses the snap-ins list with E_FAIL. A format asked through the other method
// gets DV_E_FORMATETC, and CCF_SZNODETYPE is refused both ways. Null arguments give E_POINTER, and
// the remaining methods give E_NOTIMPL.
TEST(CDataObject, RefusesWhatItDoesNotAnswer) {
  CNode node;
  auto single = NewDataObject(CookieOf(node), CCT_RESULT, NODETYPE_CLIENT);
  EXPECT_EQ(AskData(single.get(), CCF_MULTI_SELECT_SNAPINS).hr, E_FAIL);
  // Each method answers only its own formats.
  for (const wchar_t* name : {CCF_NODETYPE, CCF_NODE_POINTER, CCF_SZNODETYPE}) {
    EXPECT_EQ(AskData(single.get(), name).hr, DV_E_FORMATETC);
  }
  for (const wchar_t* name : {CCF_NODE_PROPERTIES, CCF_OBJECT_TYPES_IN_MULTI_SELECT, CCF_SZNODETYPE}) {
    EXPECT_EQ(AskHere(single.get(), name, 8).hr, DV_E_FORMATETC);
  }
  FORMATETC format = Format(CCF_NODE_POINTER);
  STGMEDIUM noBlock;
  EXPECT_EQ(single->GetDataHere(&format, &noBlock), E_INVALIDARG);
  EXPECT_EQ(single->GetDataHere(nullptr, &noBlock), E_POINTER);
  EXPECT_EQ(single->GetData(&format, nullptr), E_POINTER);
  EXPECT_EQ(single->QueryGetData(&format), E_NOTIMPL);
  EXPECT_EQ(single->SetData(&format, &noBlock, FALSE), E_NOTIMPL);
  EXPECT_EQ(single->EnumFormatEtc(0, nullptr), E_NOTIMPL);
  EXPECT_EQ(single->DUnadvise(0), E_NOTIMPL);
}

TEST(CDataObject, ReleasesTheInterfaceItHolds) {
  // The held object's reference goes to the holder; the test keeps one more.
  IDataObject* held = NewDataObject(0, CCT_SCOPE, NODETYPE_ROOT).detach();
  held->AddRef();
  auto object = NewDataObject(0, CCT_SCOPE, NODETYPE_ROOT);
  // Destroying the holder releases `held` once, leaving only the test's own reference.
  object->HoldInterface(held);
  object.reset();
  EXPECT_EQ(held->Release(), 0u);
}

// Passing false asks for no message box; both helpers read the values back through the formats
// checked above.
TEST(DataObjectExtract, FindsTheNodeAndTheObjectBack) {
  CNode node;
  auto object = NewDataObject(CookieOf(node), CCT_SCOPE, NODETYPE_CLIENT);
  EXPECT_EQ(ExtractNodePointer(object.get(), false), &node);
  EXPECT_EQ(ExtractDataObjectContainer(object.get(), false), object.get());
}

// Cookie 0 and the multi-select cookie yield no node, but the container format still returns the
// object itself.
TEST(DataObjectExtract, NoNodeForTheStaticNodeOrAMultipleSelection) {
  auto root = NewDataObject(0, CCT_SCOPE, NODETYPE_ROOT);
  EXPECT_EQ(ExtractNodePointer(root.get(), false), nullptr);
  auto selection = NewDataObject(MMC_MULTI_SELECT_COOKIE, CCT_RESULT, NODETYPE_CLIENT);
  EXPECT_EQ(ExtractNodePointer(selection.get(), false), nullptr);
  EXPECT_EQ(ExtractDataObjectContainer(selection.get(), false), selection.get());
}

// A data object that refuses every format, and a null data object, both give null from either
// helper.
TEST(DataObjectExtract, ForeignAndNullDataObjectsGiveNull) {
  ComRef<IDataObject> foreign(new ForeignDataObject());
  EXPECT_EQ(ExtractNodePointer(foreign.get(), false), nullptr);
  EXPECT_EQ(ExtractDataObjectContainer(foreign.get(), false), nullptr);
  EXPECT_EQ(ExtractNodePointer(nullptr, false), nullptr);
  EXPECT_EQ(ExtractDataObjectContainer(nullptr, false), nullptr);
}

TEST(DataObjectExtract, ShowsWhyADataObjectDidNotAnswerWhenAsked) {
  std::vector<tolmira::ui::MessageBoxRequest> shown;
  // The answerer replaces the real message box, so each request is recorded and answered with OK.
  tolmira::ui::SetMessageBoxAnswerer([&](const tolmira::ui::MessageBoxRequest& request) {
    shown.push_back(request);
    return tolmira::ui::IDOK;
  });
  const struct {
    HRESULT refusal;
    const wchar_t* text;
  } cases[] = {
      {DV_E_TYMED, L"ExtractFromDataObject: Invalid tymed value."},
      {DV_E_DVASPECT, L"ExtractFromDataObject: Invalid dwAspect value."},
      {E_OUTOFMEMORY, L"ExtractFromDataObject: E_OUTOFMEMORY"},
      {E_INVALIDARG, L"ExtractFromDataObject: E_INVALIDARG"},
      {DV_E_LINDEX, L"ExtractFromDataObject: Invalid value for lindex; currently, only -1 is supported."},
      {E_UNEXPECTED, L"ExtractFromDataObject: E_UNEXPECTED"},
      {STG_E_MEDIUMFULL,
       L"ExtractFromDataObject: The medium provided by the caller is not large enough to contain the data."},
      {OLE_E_NOTRUNNING, L"ExtractFromDataObject: Object application is not running."},
      {DV_E_FORMATETC, L"ExtractFromDataObject: Invalid value for pFormatetc."},
  };
  for (const auto& c : cases) {
    shown.clear();
    // The foreign object ignores the format and size it is asked for and refuses with the case's
    // code. The block starts as non-null so that the expectation below shows it is reset to null
    // on failure.
    ComRef<IDataObject> foreign(new ForeignDataObject(c.refusal));
    HGLOBAL block = reinterpret_cast<HGLOBAL>(1);
    EXPECT_EQ(ExtractFromDataObject(foreign.get(), 1, 4, &block, true), c.refusal);
    EXPECT_EQ(block, nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, c.text);
    EXPECT_EQ(shown[0].caption, L"Tolmira Warning");
  }
  // Any other refusal names the data object.
  shown.clear();
  ComRef<IDataObject> odd(new ForeignDataObject(E_FAIL));
  EXPECT_EQ(ExtractNodePointer(odd.get(), true), nullptr);
  ASSERT_EQ(shown.size(), 1u);
  // A refusal without its own text shows the data object's address in hex.
  EXPECT_EQ(shown[0].text, tolmira::text::format(L"ExtractFromDataObject: Unknown Error for Data Object: %x",
                                                 reinterpret_cast<std::uintptr_t>(odd.get())));
  // Without the flag nothing is shown.
  shown.clear();
  EXPECT_EQ(ExtractDataObjectContainer(odd.get(), false), nullptr);
  EXPECT_TRUE(shown.empty());
  // Clearing the answerer keeps the lambda, which captures `shown` by reference, from outliving
  // this test.
  tolmira::ui::SetMessageBoxAnswerer(nullptr);
}

// On success the filled block belongs to the caller, who locks it, reads the node pointer from its
// first bytes, then unlocks and frees it.
TEST(DataObjectExtract, HandsTheFilledBlockToTheCaller) {
  CNode node;
  auto object = NewDataObject(CookieOf(node), CCT_SCOPE, NODETYPE_CLIENT);
  HGLOBAL block = nullptr;
  const auto format = static_cast<CLIPFORMAT>(RegisterClipboardFormat(CCF_NODE_POINTER));
  ASSERT_EQ(ExtractFromDataObject(object.get(), format, sizeof(CNode*), &block, true), S_OK);
  ASSERT_NE(block, nullptr);
  CNode* read = nullptr;
  std::memcpy(&read, GlobalLock(block), sizeof read);
  GlobalUnlock(block);
  GlobalFree(block);
  EXPECT_EQ(read, &node);
}

}  // namespace

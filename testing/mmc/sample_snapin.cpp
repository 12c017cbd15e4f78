// The sample snap-in: one module with the component data, the component and
// the data object, served through DllGetClassObject.
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <cwchar>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/com/servers/server_exports.h"
#include "platform/com/task_memory.h"
#include "platform/mmc/com_object.h"
#include "platform/mmc/com_ref.h"
#include "platform/mmc/mmc.h"
#include "platform/mmc/property_sheet_interfaces.h"
#include "testing/mmc/sample_snapin.h"

#include "platform/text/text.h"
#include "platform/ui/page_handle.h"
#include "platform/ui/property_sheet.h"

namespace {

using tolmira::mmc::ComObject;
using tolmira::mmc::ComRef;

// Live Counted objects in the module; DllCanUnloadNow answers S_OK only when this is zero.
std::atomic<LONG> g_objects{0};

// A tree of the snap-in's items. Each parent owns its children through unique_ptr, and raw node
// addresses serve as cookies and as the contents of data objects, so removing a node leaves those
// values pointing at freed memory.
struct Node {
  std::wstring name;
  std::wstring address;
  bool is_folder = false;
  std::wstring web_page;  // shown instead of a list when set
  // Null only for the root, which is owned by ComponentData.
  Node* parent = nullptr;
  std::vector<std::unique_ptr<Node>> children;
  // Set when expand inserts the node into the scope pane; Command and remove pass it back to the
  // console.
  HSCOPEITEM scope_item = 0;

  // The returned pointer stays valid while the parent keeps the child.
  Node* add(std::wstring child_name, std::wstring child_address = {}) {
    auto child = std::make_unique<Node>();
    child->name = std::move(child_name);
    child->address = std::move(child_address);
    child->parent = this;
    children.push_back(std::move(child));
    return children.back().get();
  }
};

// Counts the module's live objects so that the library can be unloaded.
class Counted {
 public:
  Counted() { ++g_objects; }
  ~Counted() { --g_objects; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
};

class DataObject final : public ComObject<IDataObject>, Counted {
 public:
  // The node is not owned here and may be null, as Component::QueryDataObject does for special
  // cookies.
  explicit DataObject(Node* node) : node_(node) {}

  // The node pointer in the sample's own format; the name in
  // CCF_DISPLAY_NAME, as a terminated text.
  HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) override {
    if (format == nullptr || medium == nullptr) return E_POINTER;
    // RegisterClipboardFormat returns the same id for the same name, so the ids can be compared
    // directly.
    const bool node_pointer = format->cfFormat == RegisterClipboardFormat(kSampleNodeFormat);
    // A null node serves only the node-pointer format, writing a null pointer that node_of reads
    // as no node.
    const bool display_name = format->cfFormat == RegisterClipboardFormat(CCF_DISPLAY_NAME) && node_ != nullptr;
    if (!node_pointer && !display_name) return DV_E_FORMATETC;
    ComRef<IStream> stream;
    // FALSE keeps the caller's HGLOBAL alive when the stream is released.
    const HRESULT hr = CreateStreamOnHGlobal(medium->hGlobal, FALSE, stream.put());
    if (FAILED(hr)) return hr;
    // The pointer's own bytes are written, which means something only inside this process.
    if (node_pointer) return stream->Write(&node_, sizeof node_, nullptr);
    const std::u16string name = tolmira::text::to_utf16(node_->name);
    // The terminator is included: "alpha" is 6 char16_t, 12 bytes.
    return stream->Write(name.c_str(), static_cast<ULONG>((name.size() + 1) * sizeof(char16_t)), nullptr);
  }
  // Only GetDataHere answers, so a reader must supply its own medium, as node_of does.
  HRESULT GetData(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
  HRESULT QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
  HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

 private:
  void* find_interface(REFIID riid) override {
    return riid == IID_IUnknown || riid == IID_IDataObject ? static_cast<IDataObject*>(this) : nullptr;
  }

  Node* node_;
};

// The node a data object of this snap-in stands for; null for another's.
Node* node_of(IDataObject* data_object) {
  if (data_object == nullptr) return nullptr;
  FORMATETC format;
  // Asks for the sample's node-pointer format, which data objects of other snap-ins reject.
  format.cfFormat = static_cast<CLIPFORMAT>(RegisterClipboardFormat(kSampleNodeFormat));
  STGMEDIUM medium;
  medium.tymed = TYMED_HGLOBAL;
  // Pointer-sized: exactly what the node-pointer format writes.
  medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, sizeof(Node*));
  Node* node = nullptr;
  // On failure node stays null, which callers treat as a data object that is not this snap-in's.
  if (SUCCEEDED(data_object->GetDataHere(&format, &medium))) {
    std::memcpy(&node, GlobalLock(medium.hGlobal), sizeof node);
    GlobalUnlock(medium.hGlobal);
  }
  ReleaseStgMedium(&medium);
  return node;
}

HRESULT new_data_object(Node* node, IDataObject** data_object) {
  if (data_object == nullptr) return E_POINTER;
  *data_object = new (std::nothrow) DataObject(node);
  return *data_object ? S_OK : E_OUTOFMEMORY;
}

HRESULT add_menu_item(IContextMenuCallback* callback, const wchar_t* name, const wchar_t* status_text, LONG command,
                      LONG place) {
  CONTEXTMENUITEM item;
  item.strName = const_cast<LPWSTR>(name);
  item.strStatusBarText = const_cast<LPWSTR>(status_text);
  item.lCommandID = command;
  item.lInsertionPointID = place;
  // The menu item is handed to the console's callback, and its result is returned unchanged.
  return callback->AddItem(&item);
}

// Hands an image list a small and a large strip from index 0, green being
// transparent.
HRESULT set_strip(IImageList* images, const tolmira::mmc::Picture& small, const tolmira::mmc::Picture& large) {
  HBITMAP small_strip = CreateBitmapFromPicture(small);
  HBITMAP large_strip = CreateBitmapFromPicture(large);
  // Pure green is the mask colour, and the strip starts at image index 0.
  const HRESULT hr = images->ImageListSetStrip(small_strip, large_strip, 0, RGB(0, 255, 0));
  // The bitmaps are deleted right after the call, so nothing here holds them afterwards.
  DeleteObject(small_strip);
  DeleteObject(large_strip);
  return hr;
}

// A cookie is the node's address. ComponentData::QueryDataObject reads cookie 0 as the root.
MMC_COOKIE cookie_of(Node* node) { return reinterpret_cast<MMC_COOKIE>(node); }
Node* node_at(MMC_COOKIE cookie) { return reinterpret_cast<Node*>(cookie); }

class Component;

class ComponentData final : public ComObject<IComponentData, IExtendContextMenu>, Counted {
 public:
  ComponentData() {
    // The root "Sample" has two folders. Machines holds the machines alpha and beta, and Status
    // has a web page instead of a list.
    Node* machines = root_.add(L"Machines");
    machines->is_folder = true;
    machines->add(L"alpha", L"10.0.0.1");
    machines->add(L"beta", L"10.0.0.2");
    Node* status = root_.add(L"Status");
    status->is_folder = true;
    status->web_page = L"http://127.0.0.1:5800/";
    root_.name = L"Sample";
  }

  Node& root() { return root_; }
  IConsole2* console() const { return console_.get(); }

  // Gets IConsole2, then IConsoleNameSpace2, then the scope image list. The first failure stops
  // the chain and is returned.
  HRESULT Initialize(IUnknown* console) override {
    if (console == nullptr) return E_POINTER;
    HRESULT hr = console->QueryInterface(IID_IConsole2, console_.put_void());
    if (SUCCEEDED(hr)) hr = console->QueryInterface(IID_IConsoleNameSpace2, name_space_.put_void());
    ComRef<IImageList> images;
    if (SUCCEEDED(hr)) hr = console_->QueryScopeImageList(images.put());
    return SUCCEEDED(hr) ? add_scope_images(images.get()) : hr;
  }
  HRESULT CreateComponent(IComponent** component) override;
  HRESULT Notify(IDataObject* data_object, MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM param) override {
    Node* node = node_of(data_object);
    // Data objects that are null or belong to another snap-in are refused with E_UNEXPECTED.
    if (node == nullptr) return E_UNEXPECTED;
    switch (event) {
      // arg is nonzero when expanding; a collapse is answered with S_FALSE.
      case MMCN_EXPAND: return arg ? expand(node, static_cast<HSCOPEITEM>(param)) : S_FALSE;
      case MMCN_RENAME: return rename(node, reinterpret_cast<const wchar_t*>(param));
      case MMCN_DELETE: return remove(node);
      // Removal of children is acknowledged without changing the tree.
      case MMCN_REMOVE_CHILDREN: return S_OK;
      default: return S_FALSE;
    }
  }
  HRESULT expand(Node* node, HSCOPEITEM scope_item) {
    // The root learns its scope item only here, when it is first expanded.
    if (node == &root_) root_.scope_item = scope_item;
    for (auto& child : node->children) {
      // Only folders go into the scope pane; machines are listed in the result pane by
      // Component::show.
      if (!child->is_folder) continue;
      SCOPEDATAITEM item;
      item.mask = SDI_STR | SDI_IMAGE | SDI_OPENIMAGE | SDI_PARAM | SDI_CHILDREN;
      // MMC_CALLBACK makes the console ask GetDisplayInfo for the name, so a rename shows without
      // inserting the item again.
      item.displayname = MMC_CALLBACK;
      // Images 1 and 2 are the folder and open-folder images of add_scope_images, and a zero child
      // count gives no expand button.
      item.nImage = 1;
      item.nOpenImage = 2;
      item.cChildren = 0;
      item.lParam = cookie_of(child.get());
      item.relativeID = scope_item;
      const HRESULT hr = name_space_->InsertItem(&item);
      // A failed insert stops the loop. Children inserted before it keep their IDs.
      if (FAILED(hr)) return hr;
      // The console sets the ID during InsertItem; remove and Command use it later.
      child->scope_item = item.ID;
    }
    return S_OK;
  }
  // Folders take any name without a '|'.
  HRESULT rename(Node* node, const wchar_t* name) {
    // The root cannot be renamed, and a null, empty or '|'-containing name such as "a|b" is
    // refused with S_FALSE.
    if (node == &root_ || name == nullptr || *name == L'\0' || std::wcschr(name, L'|') != nullptr) return S_FALSE;
    node->name = name;
    return S_OK;
  }
  // The Status folder can be deleted.
  HRESULT remove(Node* node) {
    // The check is by current name, so once Status is renamed it can no longer be deleted.
    if (node->name != L"Status") return S_FALSE;
    // TRUE deletes the scope item itself as well as its children.
    const HRESULT hr = name_space_->DeleteItem(node->scope_item, TRUE);
    // Only the root's children are searched; erasing destroys the node.
    std::erase_if(root_.children, [node](const auto& child) { return child.get() == node; });
    return hr;
  }
  // Releases the console interfaces; the node tree lives on with the object.
  HRESULT Destroy() override {
    console_.reset();
    name_space_.reset();
    return S_OK;
  }
  HRESULT QueryDataObject(MMC_COOKIE cookie, DATA_OBJECT_TYPES, IDataObject** data_object) override {
    // Cookie 0 stands for the root.
    return new_data_object(cookie == 0 ? &root_ : node_at(cookie), data_object);
  }
  HRESULT GetDisplayInfo(SCOPEDATAITEM* item) override {
    if (item == nullptr || !(item->mask & SDI_STR)) return S_FALSE;
    // The pointer into the node's name stays valid until that name is changed or the node is
    // removed.
    item->displayname = node_at(item->lParam)->name.data();
    return S_OK;
  }
  HRESULT CompareObjects(IDataObject* first, IDataObject* second) override {
    // Two data objects that are not this snap-in's both map to null and so compare as S_OK.
    return node_of(first) == node_of(second) ? S_OK : S_FALSE;
  }
  HRESULT AddMenuItems(IDataObject* data_object, IContextMenuCallback* callback, long* allowed) override {
    Node* node = node_of(data_object);
    // Only the Machines folder gets the item, and only when the console allows New items.
    if (node == nullptr || node->name != L"Machines" || !(*allowed & CCM_INSERTIONALLOWED_NEW)) return S_FALSE;
    return add_menu_item(callback, L"New Machine", L"Adds a machine", kCommandNewMachine, CCM_INSERTIONPOINTID_PRIMARY_NEW);
  }
  HRESULT Command(long command_id, IDataObject* data_object) override {
    Node* node = node_of(data_object);
    if (node == nullptr || command_id != kCommandNewMachine) return S_FALSE;
    // The number comes from the child count: with alpha and beta present, the first new machine is
    // "machine 3".
    node->add(L"machine " + std::to_wstring(node->children.size() + 1), L"10.0.0.99");
    // The console turns this into MMCN_VIEW_CHANGE for each component, which shows its folder
    // again.
    console_->UpdateAllViews(data_object, 0, 0);
    return console_->SelectScopeItem(node->scope_item);
  }

 private:
  void* find_interface(REFIID riid) override {
    if (riid == IID_IUnknown || riid == IID_IComponentData) return static_cast<IComponentData*>(this);
    if (riid == IID_IExtendContextMenu) return static_cast<IExtendContextMenu*>(this);
    return nullptr;
  }

  // Four scope images: the static node, a folder, an open folder, a spare.
  static HRESULT add_scope_images(IImageList* images) {
    // Colours in strip order: the static node, the folder, the open folder, the spare.
    const COLORREF colours[] = {RGB(128, 0, 0), RGB(0, 0, 128), RGB(0, 128, 128), RGB(128, 128, 0)};
    tolmira::mmc::Picture small{64, 16, {}};
    for (int y = 0; y < 16; ++y) {
      for (const COLORREF colour : colours) {
        // Rows are built left to right across the four 16-pixel images, so a 64-pixel row holds
        // four image rows. The green leftmost column of each image is transparent.
        for (int x = 0; x < 16; ++x) small.pixels.push_back(x == 0 ? RGB(0, 255, 0) : colour);
      }
    }
    // The large strip is 128 by 32, four 32-pixel images of a single colour.
    return set_strip(images, small, {128, 32, std::vector<COLORREF>(128 * 32, RGB(0, 0, 128))});
  }

  Node root_;
  ComRef<IConsole2> console_;
  ComRef<IConsoleNameSpace2> name_space_;
};

class Component final : public ComObject<IComponent, IExtendContextMenu, IExtendControlbar, IExtendPropertySheet>,
                        Counted {
 public:
  // Sharing a reference keeps the ComponentData alive at least as long as this component.
  explicit Component(ComponentData* data) : data_(ComRef<ComponentData>::share(data)) {}

  HRESULT Initialize(IConsole* console) override {
    if (console == nullptr) return E_POINTER;
    HRESULT hr = console->QueryInterface(IID_IResultData, result_.put_void());
    if (SUCCEEDED(hr)) hr = console->QueryInterface(IID_IHeaderCtrl2, header_.put_void());
    if (SUCCEEDED(hr)) hr = console->QueryConsoleVerb(verbs_.put());
    // SetHeader runs last and registers header_ with the console. Any earlier failure skips it.
    if (SUCCEEDED(hr)) hr = console->SetHeader(header_.get());
    return hr;
  }
  HRESULT Notify(IDataObject* data_object, MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM param) override {
    switch (event) {
      case MMCN_ACTIVATE: return S_OK;
      // arg carries the result pane's image list.
      case MMCN_ADD_IMAGES: return add_images(reinterpret_cast<IImageList*>(arg));
      // arg is nonzero when the item is being shown. Hiding does nothing and keeps shown_.
      case MMCN_SHOW: return arg ? show(node_of(data_object)) : S_OK;
      // LOWORD(arg) marks a scope item and HIWORD(arg) marks selection.
      case MMCN_SELECT: return select(node_of(data_object), LOWORD(arg) != 0, HIWORD(arg) != 0);
      // Before anything has been shown, a view change does nothing.
      case MMCN_VIEW_CHANGE: return shown_ ? show(shown_) : S_OK;
      case MMCN_DELETE: return remove(node_of(data_object));
      // arg is the data object being pasted and data_object is the target; paste uses the same
      // order.
      case MMCN_QUERY_PASTE: return can_move(node_of(reinterpret_cast<IDataObject*>(arg)), node_of(data_object));
      case MMCN_PASTE: return move(node_of(reinterpret_cast<IDataObject*>(arg)), node_of(data_object));
      case MMCN_REFRESH: return refresh(node_of(data_object));
      default: (void)param; return S_FALSE;
    }
  }
  HRESULT Destroy(MMC_COOKIE) override {
    // The header is detached from the console first, but only while ComponentData still holds a
    // console.
    if (data_->console()) data_->console()->SetHeader(nullptr);
    result_.reset();
    header_.reset();
    verbs_.reset();
    toolbar_.reset();
    controlbar_.reset();
    return S_OK;
  }
  HRESULT QueryDataObject(MMC_COOKIE cookie, DATA_OBJECT_TYPES, IDataObject** data_object) override {
    // Special cookies get a data object without a node, which node_of reads as null.
    return new_data_object(IsSpecialCookie(cookie) ? nullptr : node_at(cookie), data_object);
  }
  HRESULT GetResultViewType(MMC_COOKIE cookie, LPOLESTR* view_type, long* options) override {
    *view_type = nullptr;
    *options = MMC_VIEW_OPTIONS_NONE;
    const Node* node = cookie ? node_at(cookie) : nullptr;
    // The root (cookie 0) and nodes without a web page get the default list view.
    if (node == nullptr || node->web_page.empty()) return S_FALSE;
    // The terminator is included: the Status page's 22 characters take 23 wide characters.
    const std::size_t bytes = (node->web_page.size() + 1) * sizeof(wchar_t);
    *view_type = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    // The string is allocated in task memory, which the caller frees; allocation failure returns
    // E_OUTOFMEMORY.
    if (*view_type == nullptr) return E_OUTOFMEMORY;
    std::memcpy(*view_type, node->web_page.c_str(), bytes);
    *options = MMC_VIEW_OPTIONS_NOLISTVIEWS;
    return S_OK;
  }
  HRESULT GetDisplayInfo(RESULTDATAITEM* item) override {
    if (item == nullptr || !(item->mask & RDI_STR)) return S_FALSE;
    Node* node = node_at(item->lParam);
    // Column 0 shows the name and any other column shows the address.
    item->str = item->nCol == 0 ? node->name.data() : node->address.data();
    return S_OK;
  }
  HRESULT CompareObjects(IDataObject* first, IDataObject* second) override {
    // Uses ComponentData's node-identity comparison.
    return data_->CompareObjects(first, second);
  }

  HRESULT AddMenuItems(IDataObject* data_object, IContextMenuCallback* callback, long* allowed) override {
    Node* node = node_of(data_object);
    // Only machines get Ping, and only at the top insertion point.
    if (node == nullptr || node->is_folder || !(*allowed & CCM_INSERTIONALLOWED_TOP)) return S_FALSE;
    return add_menu_item(callback, L"Ping", L"Pings the machine", kCommandPing, CCM_INSERTIONPOINTID_PRIMARY_TOP);
  }
  HRESULT Command(long command_id, IDataObject* data_object) override {
    Node* node = node_of(data_object);
    if (node == nullptr || command_id != kCommandPing) return S_FALSE;
    const std::wstring text = L"Pinged " + node->name;
    // The answer is that of the console's MessageBox.
    return data_->console()->MessageBox(text.c_str(), L"Sample", MB_OK | MB_ICONINFORMATION, nullptr);
  }

  // A machine has one page, with its address.
  HRESULT QueryPagesFor(IDataObject* data_object) override {
    const Node* node = node_of(data_object);
    // Folders and foreign data objects get no pages.
    return node != nullptr && !node->is_folder ? S_OK : S_FALSE;
  }
  HRESULT CreatePropertyPages(IPropertySheetCallback* callback, IDataObject* data_object) override {
    const Node* node = node_of(data_object);
    // Folders are refused with E_INVALIDARG here, unlike the S_FALSE from QueryPagesFor.
    if (callback == nullptr || node == nullptr || node->is_folder) return E_INVALIDARG;
    auto* page = new tolmira::ui::PropertyPage(L"General");
    // The object names let the page and its address label be found by name.
    page->setObjectName(QStringLiteral("machinePage"));
    auto* address = new QLabel(QString::fromStdWString(node->address), page);
    address->setObjectName(QStringLiteral("address"));
    (new QVBoxLayout(page))->addWidget(address);
    const HPROPSHEETPAGE handle = tolmira::ui::CreatePropertySheetPage(page);
    const HRESULT hr = callback->AddPage(handle);
    // The handle is destroyed here only when AddPage fails.
    if (FAILED(hr)) tolmira::ui::DestroyPropertySheetPage(handle);
    return hr;
  }

  HRESULT SetControlbar(IControlbar* controlbar) override {
    if (controlbar == nullptr) return E_INVALIDARG;
    // The controlbar is replaced on every call, while the toolbar is created once.
    controlbar_ = ComRef<IControlbar>::share(controlbar);
    if (toolbar_) return S_OK;
    ComRef<IUnknown> control;
    // this is passed as the owner, so the console routes button events to ControlbarNotify.
    HRESULT hr = controlbar->Create(TOOLBAR, this, control.put());
    if (SUCCEEDED(hr)) hr = control->QueryInterface(IID_IToolbar, toolbar_.put_void());
    if (FAILED(hr)) return hr;
    // One 16 by 16 image, entirely in the transparent colour.
    HBITMAP strip = CreateBitmapFromPicture(tolmira::mmc::Picture{16, 16, std::vector<COLORREF>(256, RGB(0, 255, 0))});
    hr = toolbar_->AddBitmap(1, strip, 16, 16, RGB(0, 255, 0));
    DeleteObject(strip);
    MMCBUTTON button;
    button.idCommand = kButtonRefresh;
    button.fsState = TBSTATE_ENABLED;
    button.fsType = TBSTYLE_BUTTON;
    button.lpButtonText = const_cast<LPWSTR>(L"Refresh the machines");
    button.lpTooltipText = button.lpButtonText;
    // A failed AddBitmap skips adding the button and its error is returned.
    return SUCCEEDED(hr) ? toolbar_->AddButtons(1, &button) : hr;
  }
  HRESULT ControlbarNotify(MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM param) override {
    if (event == MMCN_SELECT) {
      Node* node = node_of(reinterpret_cast<IDataObject*>(param));
      // Deselection and foreign data objects leave the toolbar as it is.
      if (node == nullptr || !HIWORD(arg)) return S_OK;
      // The Machines folder or a machine shows the toolbar; any other folder detaches it.
      const bool shows_machines = node->name == L"Machines" || !node->is_folder;
      if (!shows_machines) return controlbar_->Detach(toolbar_.get());
      return controlbar_->Attach(TOOLBAR, toolbar_.get());
    }
    // A refresh-button click shows a fixed message through the console.
    if (event == MMCN_BTN_CLICK && param == kButtonRefresh) {
      return data_->console()->MessageBox(L"Refreshed", L"Sample", MB_OK, nullptr);
    }
    return S_FALSE;
  }

 private:
  void* find_interface(REFIID riid) override {
    if (riid == IID_IUnknown || riid == IID_IComponent) return static_cast<IComponent*>(this);
    if (riid == IID_IExtendContextMenu) return static_cast<IExtendContextMenu*>(this);
    if (riid == IID_IExtendControlbar) return static_cast<IExtendControlbar*>(this);
    if (riid == IID_IExtendPropertySheet) return static_cast<IExtendPropertySheet*>(this);
    return nullptr;
  }

  HRESULT add_images(IImageList* images) {
    if (images == nullptr) return E_INVALIDARG;
    // Two 16-pixel and two 32-pixel images, all blue; show uses image 0.
    return set_strip(images, {32, 16, std::vector<COLORREF>(32 * 16, RGB(0, 0, 255))},
                     {64, 32, std::vector<COLORREF>(64 * 32, RGB(0, 0, 255))});
  }

  // shown_ remembers the node so that MMCN_VIEW_CHANGE can redraw it.
  HRESULT show(Node* node) {
    if (node == nullptr) return S_FALSE;
    shown_ = node;
    result_->DeleteAllRsltItems();
    // Column 0 is deleted until deletion fails, which removes every column whatever their number.
    while (SUCCEEDED(header_->DeleteColumn(0))) {
    }
    header_->InsertColumn(0, L"Name", LVCFMT_LEFT, 120);
    // Narrower than its texts: the console widens it to them.
    header_->InsertColumn(1, L"Address", LVCFMT_LEFT, 20);
    int machines = 0;
    for (auto& child : node->children) {
      if (child->is_folder) continue;
      RESULTDATAITEM item;
      item.mask = RDI_STR | RDI_IMAGE | RDI_PARAM;
      // Names come back through GetDisplayInfo, so renamed machines show current names.
      item.str = MMC_CALLBACK;
      item.nImage = 0;
      item.lParam = cookie_of(child.get());
      const HRESULT hr = result_->InsertItem(&item);
      // If an insert fails, the items already inserted stay and the count texts are not set.
      if (FAILED(hr)) return hr;
      ++machines;
    }
    // Machines with alpha and beta gives "2 machines". The root, holding only folders, gives "0
    // machines".
    std::wstring count = std::to_wstring(machines) + L" machines";
    result_->SetDescBarText(count.data());
    return data_->console()->SetStatusText(count.data());
  }

  // A folder can be renamed; the Status folder deleted too.
  HRESULT select(Node* node, bool scope_item, bool selected) {
    // Deselection changes no verbs.
    if (!selected) return S_OK;
    verbs_->SetVerbState(MMC_VERB_REFRESH, ENABLED, TRUE);
    if (scope_item) {
      const bool folder = node != nullptr && node->is_folder;
      verbs_->SetVerbState(MMC_VERB_RENAME, ENABLED, folder);
      // Delete is enabled only for a folder currently named Status.
      return verbs_->SetVerbState(MMC_VERB_DELETE, ENABLED, folder && node->name == L"Status");
    }
    verbs_->SetVerbState(MMC_VERB_DELETE, ENABLED, TRUE);
    verbs_->SetVerbState(MMC_VERB_DELETE, HIDDEN, FALSE);
    verbs_->SetVerbState(MMC_VERB_PROPERTIES, ENABLED, TRUE);
    // For machines, properties becomes the default verb, so the default action opens the machine's
    // page.
    return verbs_->SetDefaultVerb(MMC_VERB_PROPERTIES);
  }

  // The refresh verb names the folder or machine it reached.
  HRESULT refresh(const Node* node) {
    if (node == nullptr) return S_FALSE;
    const std::wstring text = L"Refreshed " + node->name;
    return data_->console()->MessageBox(text.c_str(), L"Sample", MB_OK, nullptr);
  }

  HRESULT remove(Node* node) {
    // Folders, the root and foreign data objects are refused.
    if (node == nullptr || node->is_folder || node->parent == nullptr) return S_FALSE;
    HRESULTITEM item = 0;
    // The node is removed even when the view has no matching item; hr reports the view's result.
    HRESULT hr = result_->FindItemByLParam(cookie_of(node), &item);
    if (SUCCEEDED(hr)) hr = result_->DeleteItem(item, 0);
    auto& siblings = node->parent->children;
    std::erase_if(siblings, [node](const auto& child) { return child.get() == node; });
    return hr;
  }

  // A machine moves onto another folder.
  static HRESULT can_move(const Node* machine, const Node* folder) {
    // Alpha onto Status is allowed. Alpha onto Machines, its current parent, is refused, and so is
    // a folder onto any folder.
    const bool movable = machine != nullptr && !machine->is_folder && folder != nullptr && folder->is_folder &&
                         machine->parent != folder;
    return movable ? S_OK : S_FALSE;
  }
  HRESULT move(Node* machine, Node* folder) {
    if (can_move(machine, folder) != S_OK) return S_FALSE;
    HRESULTITEM item = 0;
    // A view without the item is not an error here.
    if (SUCCEEDED(result_->FindItemByLParam(cookie_of(machine), &item))) result_->DeleteItem(item, 0);
    auto& siblings = machine->parent->children;
    auto found =
        std::find_if(siblings.begin(), siblings.end(), [machine](const auto& child) { return child.get() == machine; });
    // Ownership leaves the old parent before erase, so the node survives and its cookie stays the
    // same.
    std::unique_ptr<Node> moved = std::move(*found);
    siblings.erase(found);
    moved->parent = folder;
    folder->children.push_back(std::move(moved));
    return S_OK;
  }

  ComRef<ComponentData> data_;
  // The last node shown, redrawn on MMCN_VIEW_CHANGE.
  Node* shown_ = nullptr;
  ComRef<IResultData> result_;
  ComRef<IHeaderCtrl2> header_;
  ComRef<IConsoleVerb> verbs_;
  ComRef<IControlbar> controlbar_;
  ComRef<IToolbar> toolbar_;
};

HRESULT ComponentData::CreateComponent(IComponent** component) {
  if (component == nullptr) return E_POINTER;
  *component = new (std::nothrow) Component(this);
  return *component ? S_OK : E_OUTOFMEMORY;
}

class Factory final : public ComObject<IClassFactory> {
 public:
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    // Aggregation is refused.
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    ComRef<ComponentData> snapin(new (std::nothrow) ComponentData);
    if (!snapin) return E_OUTOFMEMORY;
    // The answer is QueryInterface's result for riid on the new object.
    return snapin->QueryInterface(riid, ppv);
  }
  // Locking is ignored; unloading depends on the counted objects alone.
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  void* find_interface(REFIID riid) override {
    return riid == IID_IUnknown || riid == IID_IClassFactory ? static_cast<IClassFactory*>(this) : nullptr;
  }
};

}  // namespace

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  // Only the sample's class id is served; any other gets CLASS_E_CLASSNOTAVAILABLE.
  if (clsid != CLSID_SampleSnapin) return CLASS_E_CLASSNOTAVAILABLE;
  ComRef<Factory> factory(new (std::nothrow) Factory);
  if (!factory) return E_OUTOFMEMORY;
  return factory->QueryInterface(riid, ppv);
}

// S_OK only while no Counted object is alive.
extern "C" HRESULT DllCanUnloadNow() { return g_objects == 0 ? S_OK : S_FALSE; }

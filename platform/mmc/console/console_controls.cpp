/*
 * Implements the objects a snap-in hands items to: an image list, a toolbar, a context-menu
 * collector and a property-page collector. Each records what it is given in its own vectors,
 * turning null text into empty strings so the caller's structures need not outlive the call. Each
 * find_interface gives the object as IUnknown or its one interface. Image lookups prefer strips
 * over icons, newest first, and toolbar calls that name a command act on the first button carrying
 * it.
 */
#include "platform/mmc/console/console_controls.h"

#include <algorithm>

namespace tolmira::mmc::console {
namespace {

std::wstring text_of(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }

// The number of square images side by side in a strip.
int images_in(HBITMAP strip) {
  // A 64 by 16 strip holds 4 images; a missing picture or zero height gives 0.
  const Picture* picture = GetBitmapPicture(strip);
  return picture && picture->height > 0 ? picture->width / picture->height : 0;
}

ToolbarButton button_from(const MMCBUTTON& button) {
  ToolbarButton recorded;
  recorded.bitmap = button.nBitmap;
  recorded.command = button.idCommand;
  recorded.type = button.fsType;
  recorded.text = text_of(button.lpButtonText);
  recorded.tooltip = text_of(button.lpTooltipText);
  // The three flags are read from the state bits separately; any other bits of fsState are
  // dropped.
  recorded.enabled = (button.fsState & TBSTATE_ENABLED) != 0;
  recorded.hidden = (button.fsState & TBSTATE_HIDDEN) != 0;
  recorded.checked = (button.fsState & TBSTATE_CHECKED) != 0;
  return recorded;
}

// Null for any state other than these three, which both state calls turn into E_INVALIDARG.
bool* state_field(ToolbarButton& button, MMC_BUTTON_STATE state) {
  switch (state) {
    case ENABLED: return &button.enabled;
    case HIDDEN: return &button.hidden;
    case CHECKED: return &button.checked;
    default: return nullptr;
  }
}

// Image `index` of a strip of square images.
Picture cut(const Picture& strip, int index) {
  const int side = strip.height;
  Picture image{side, side, {}};
  image.pixels.reserve(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
  for (int y = 0; y < side; ++y) {
    // Pixels run row by row, so row y of an image starts y strip rows in plus index images across:
    // in a 64-wide strip of 16-high images, row 1 of image 2 starts at 64 + 32 = 96.
    const auto row = strip.pixels.begin() + static_cast<std::ptrdiff_t>(y) * strip.width + index * side;
    image.pixels.insert(image.pixels.end(), row, row + side);
  }
  return image;
}

}  // namespace

HRESULT ImageList::ImageListSetIcon(HICON icon, long index) {
  const Picture* picture = GetIconPicture(icon);
  if (picture == nullptr) return E_INVALIDARG;
  // Index and picture go into parallel vectors, which stay the same length.
  icons_.push_back(index);
  icon_pictures_.push_back(*picture);
  return S_OK;
}

HRESULT ImageList::ImageListSetStrip(HBITMAP small_strip, HBITMAP large_strip, long start, COLORREF mask) {
  const Picture* small = GetBitmapPicture(small_strip);
  if (small == nullptr || large_strip == nullptr) return E_INVALIDARG;
  // Only the small strip is kept, as a copy; the large one need only be non-null.
  strips_.push_back(ImageStrip{start, images_in(small_strip), mask, *small});
  return S_OK;
}

std::optional<ImageList::Image> ImageList::image(long index) const {
  // Strips are searched newest first, then icons newest first, so a strip covering an index hides
  // any icon set for it, and later registrations hide earlier ones.
  for (auto strip = strips_.rbegin(); strip != strips_.rend(); ++strip) {
    if (index >= strip->start && index < strip->start + strip->count) {
      return Image{cut(strip->small, static_cast<int>(index - strip->start)), strip->mask};
    }
  }
  for (std::size_t i = icons_.size(); i-- > 0;) {
    if (icons_[i] == index) return Image{icon_pictures_[i], std::nullopt};
  }
  return std::nullopt;
}

void* ImageList::find_interface(REFIID riid) {
  return riid == IID_IUnknown || riid == IID_IImageList ? static_cast<IImageList*>(this) : nullptr;
}

HRESULT Toolbar::AddBitmap(int count, HBITMAP strip, int width, int height, COLORREF mask) {
  if (strip == nullptr || count <= 0 || width <= 0 || height <= 0) return E_INVALIDARG;
  // The bitmap's own dimensions are stored; width and height are only checked to be positive.
  bitmaps_.push_back(ImageStrip{0, count, mask, *GetBitmapPicture(strip)});
  return S_OK;
}

HRESULT Toolbar::AddButtons(int count, MMCBUTTON* buttons) {
  if (buttons == nullptr || count <= 0) return E_INVALIDARG;
  for (int i = 0; i < count; ++i) buttons_.push_back(button_from(buttons[i]));
  return S_OK;
}

HRESULT Toolbar::InsertButton(int index, MMCBUTTON* button) {
  // An index equal to the button count appends.
  if (button == nullptr || index < 0 || index > static_cast<int>(buttons_.size())) return E_INVALIDARG;
  buttons_.insert(buttons_.begin() + index, button_from(*button));
  return S_OK;
}

HRESULT Toolbar::DeleteButton(int index) {
  if (index < 0 || index >= static_cast<int>(buttons_.size())) return E_INVALIDARG;
  buttons_.erase(buttons_.begin() + index);
  return S_OK;
}

HRESULT Toolbar::GetButtonState(int command, MMC_BUTTON_STATE state, BOOL* value) {
  ToolbarButton* button = find(command);
  if (button == nullptr || value == nullptr) return E_INVALIDARG;
  bool* field = state_field(*button, state);
  if (field == nullptr) return E_INVALIDARG;
  *value = *field ? 1 : 0;
  return S_OK;
}

HRESULT Toolbar::SetButtonState(int command, MMC_BUTTON_STATE state, BOOL value) {
  ToolbarButton* button = find(command);
  if (button == nullptr) return E_INVALIDARG;
  bool* field = state_field(*button, state);
  if (field == nullptr) return E_INVALIDARG;
  *field = value != 0;
  return S_OK;
}

const ToolbarButton* Toolbar::button(int command) const {
  auto found = std::find_if(buttons_.begin(), buttons_.end(), [command](const auto& b) { return b.command == command; });
  return found == buttons_.end() ? nullptr : &*found;
}

// button does the search; casting away const here is sound because this call is on a non-const
// Toolbar.
ToolbarButton* Toolbar::find(int command) { return const_cast<ToolbarButton*>(button(command)); }

void* Toolbar::find_interface(REFIID riid) {
  return riid == IID_IUnknown || riid == IID_IToolbar ? static_cast<IToolbar*>(this) : nullptr;
}

HRESULT MenuCollector::AddItem(CONTEXTMENUITEM* item) {
  if (item == nullptr) return E_INVALIDARG;
  switch (item->lInsertionPointID) {
    case CCM_INSERTIONPOINTID_PRIMARY_TOP:
    case CCM_INSERTIONPOINTID_PRIMARY_NEW:
    case CCM_INSERTIONPOINTID_PRIMARY_TASK:
    case CCM_INSERTIONPOINTID_PRIMARY_VIEW:
      break;
    default:
      return E_INVALIDARG;
  }
  items_.push_back(MenuItem{text_of(item->strName), text_of(item->strStatusBarText), item->lCommandID,
                            item->lInsertionPointID, item->fFlags, item->fSpecialFlags});
  return S_OK;
}

void* MenuCollector::find_interface(REFIID riid) {
  return riid == IID_IUnknown || riid == IID_IContextMenuCallback ? static_cast<IContextMenuCallback*>(this) : nullptr;
}

HRESULT PageCollector::AddPage(HPROPSHEETPAGE page) {
  if (page == nullptr) return E_INVALIDARG;
  pages_.push_back(page);
  return S_OK;
}

void* PageCollector::find_interface(REFIID riid) {
  return riid == IID_IUnknown || riid == IID_IPropertySheetCallback ? static_cast<IPropertySheetCallback*>(this)
                                                                     : nullptr;
}

}  // namespace tolmira::mmc::console

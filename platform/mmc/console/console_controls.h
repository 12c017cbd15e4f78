#pragma once
// The small console objects a snap-in is handed: image lists, a toolbar and
// the context-menu callback. Each keeps what it is given.
#include <optional>
#include <vector>

#include "platform/mmc/com_object.h"
#include "platform/mmc/mmc.h"
#include "platform/mmc/console/console_items.h"
#include "platform/mmc/property_sheet_interfaces.h"

namespace tolmira::mmc::console {

class ImageList final : public ComObject<IImageList> {
 public:
  HRESULT ImageListSetIcon(HICON icon, long index) override;
  HRESULT ImageListSetStrip(HBITMAP small_strip, HBITMAP large_strip, long start, COLORREF mask) override;

  const std::vector<ImageStrip>& strips() const { return strips_; }
  const std::vector<long>& icons() const { return icons_; }
  // The picture at `index`, cut from the strip (the last one set wins) or
  // the icon that holds it, with the strip's mask colour; none when no
  // strip or icon covers the index.
  struct Image {
    Picture picture;
    std::optional<COLORREF> mask;
  };
  std::optional<Image> image(long index) const;

 private:
  void* find_interface(REFIID riid) override;

  std::vector<ImageStrip> strips_;
  std::vector<long> icons_;
  std::vector<Picture> icon_pictures_;
};

class Toolbar final : public ComObject<IToolbar> {
 public:
  explicit Toolbar(IExtendControlbar* extension) : extension_(extension) {}

  HRESULT AddBitmap(int count, HBITMAP strip, int width, int height, COLORREF mask) override;
  HRESULT AddButtons(int count, MMCBUTTON* buttons) override;
  HRESULT InsertButton(int index, MMCBUTTON* button) override;
  HRESULT DeleteButton(int index) override;
  HRESULT GetButtonState(int command, MMC_BUTTON_STATE state, BOOL* value) override;
  HRESULT SetButtonState(int command, MMC_BUTTON_STATE state, BOOL value) override;

  // The snap-in object whose events this toolbar sends (no reference).
  IExtendControlbar* extension() const { return extension_; }
  const std::vector<ToolbarButton>& buttons() const { return buttons_; }
  const std::vector<ImageStrip>& bitmaps() const { return bitmaps_; }
  // The button with `command`, or null.
  const ToolbarButton* button(int command) const;

 private:
  void* find_interface(REFIID riid) override;
  ToolbarButton* find(int command);

  IExtendControlbar* extension_;
  std::vector<ToolbarButton> buttons_;
  std::vector<ImageStrip> bitmaps_;
};

// Collects the items of one context menu.
class MenuCollector final : public ComObject<IContextMenuCallback> {
 public:
  HRESULT AddItem(CONTEXTMENUITEM* item) override;

  const std::vector<MenuItem>& items() const { return items_; }

 private:
  void* find_interface(REFIID riid) override;

  std::vector<MenuItem> items_;
};

// Collects the pages a snap-in adds for the properties verb; whoever takes
// pages() owns them.
class PageCollector final : public ComObject<IPropertySheetCallback> {
 public:
  HRESULT AddPage(HPROPSHEETPAGE page) override;

  std::vector<HPROPSHEETPAGE>& pages() { return pages_; }

 private:
  void* find_interface(REFIID riid) override;

  std::vector<HPROPSHEETPAGE> pages_;
};

}  // namespace tolmira::mmc::console

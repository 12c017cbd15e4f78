#pragma once
// The small console objects a snap-in is handed: image lists, a toolbar and
// the context-menu callback. Each records what it is given.
#include <vector>

#include "platform/mmc/com_object.h"
#include "platform/mmc/mmc.h"
#include "platform/mmc/testing/recorded_items.h"

namespace tolmira::mmc::testing {

class RecordingImageList final : public ComObject<IImageList> {
 public:
  HRESULT ImageListSetIcon(HICON icon, long index) override;
  HRESULT ImageListSetStrip(HBITMAP small_strip, HBITMAP large_strip, long start, COLORREF mask) override;

  const std::vector<ImageStrip>& strips() const { return strips_; }
  const std::vector<long>& icons() const { return icons_; }

 private:
  void* find_interface(REFIID riid) override;

  std::vector<ImageStrip> strips_;
  std::vector<long> icons_;
};

class RecordingToolbar final : public ComObject<IToolbar> {
 public:
  explicit RecordingToolbar(IExtendControlbar* extension) : extension_(extension) {}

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
class RecordingMenu final : public ComObject<IContextMenuCallback> {
 public:
  HRESULT AddItem(CONTEXTMENUITEM* item) override;

  const std::vector<MenuItem>& items() const { return items_; }

 private:
  void* find_interface(REFIID riid) override;

  std::vector<MenuItem> items_;
};

}  // namespace tolmira::mmc::testing

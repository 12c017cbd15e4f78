#pragma once
// A property sheet whose window can be resized: its tab control, pages and
// buttons follow the new size. CDlgItemResizer moves and stretches
// registered child controls by anchor flags when their parent changes size;
// sheets and pages use it for their own controls too.
#include <QPointer>
#include <QRect>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/ui/property_sheet.h"

class QWidget;

inline constexpr UINT ANCHOR_LEFT = 1;
inline constexpr UINT ANCHOR_RIGHT = 2;
inline constexpr UINT ANCHOR_TOP = 4;
inline constexpr UINT ANCHOR_BOTTOM = 8;
inline constexpr UINT ANCHOR_HIDE_OUTSIDE = 16;

class CDlgItemResizer {
 public:
  virtual ~CDlgItemResizer() = default;

  // Registers a control with its current rectangle in its parent; flags 0
  // register nothing. The first registration takes the parent's size as
  // the reference size.
  void Add(QWidget* control, UINT flags);
  // Re-lays every registered control for the parent's current size;
  // nothing while the parent is minimised or before the first Add.
  void Resize(QWidget* parent);

 private:
  struct Item {
    UINT flags;
    QPointer<QWidget> control;
    int left, top, right, bottom;
  };
  std::vector<std::unique_ptr<Item>> m_items;
  int m_referenceWidth = 0;
  int m_referenceHeight = 0;
};

class CResizablePropertySheet : public tolmira::ui::PropertySheet {
 public:
  explicit CResizablePropertySheet(std::wstring_view caption, QWidget* parent = nullptr);

  // The opening page rectangle, its right and bottom edges moved by the
  // change of the client area since the initialisation.
  QRect GetPageRect() const;
  // Where the size grip is drawn: the client area's bottom-right corner.
  QRect GetGripRect() const;

 protected:
  // Registers the standard controls and makes the opening size the
  // minimum.
  bool OnInitDialog() override;
  // Re-lays the sheet after a size change; a derived sheet calls this
  // first, then re-lays its own controls.
  virtual void OnSize();
  void resizeEvent(QResizeEvent* event) override;

  CDlgItemResizer& Resizer() { return m_resizer; }

 private:
  bool m_initialised = false;
  CDlgItemResizer m_resizer;
  QRect m_initialPageRect;
  QRect m_initialClientRect;
};

/*
 * Keeps a resizable sheet's controls laid out relative to its size. OnInitDialog records the
 * opening client and page rectangles and registers the standard controls it finds with
 * CDlgItemResizer. The resizer stores each control's rectangle and takes the parent's size at the
 * first registration as its reference. On every resize event after initialisation, Resize moves
 * each control from its recorded edges by the change from that reference, per axis and by anchor
 * flags.
 */
#include "platform/ui/resizable_property_sheet.h"

#include <QStyle>
#include <QTabWidget>
#include <QWidget>

#include "platform/ui/control_id.h"

namespace {

struct StandardControl {
  int id;
  UINT flags;
};

// Buttons keep their distance to the right and bottom edges; the tab control grows on both axes;
// the lines follow the width and stay at their distance from the bottom.
constexpr UINT kMovesWithCorner = ANCHOR_RIGHT | ANCHOR_BOTTOM;
constexpr UINT kStretches = ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_TOP | ANCHOR_BOTTOM;
constexpr UINT kStretchesInWidth = ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_BOTTOM;

// Apply; the wizard's Back, Next and Finish; OK, Help, Cancel; the tab
// control; the separator lines.
constexpr StandardControl kStandardControls[] = {
    {12321, kMovesWithCorner}, {12323, kMovesWithCorner}, {12324, kMovesWithCorner}, {12325, kMovesWithCorner},
    {1, kMovesWithCorner},     {9, kMovesWithCorner},     {2, kMovesWithCorner},     {12320, kStretches},
    {12326, kStretchesInWidth}, {12327, kStretchesInWidth},
};

// One axis: the new low and high edges.
std::pair<int, int> Edges(bool low_anchor, bool high_anchor, int registered_low, int registered_high,
                          int current_low, int current_high, int delta) {
  // Example: a control registered at 500..575 with delta 40 and current size 75 gets 500..615 with
  // both anchors, 540..615 with the high one only, and 500..575 with the low one only; with no
  // anchor it keeps its current edges.
  const int size = current_high - current_low;
  if (low_anchor && high_anchor) return {registered_low, registered_high + delta};
  if (high_anchor) return {registered_high + delta - size, registered_high + delta};
  if (low_anchor) return {registered_low, registered_low + size};
  return {current_low, current_high};
}

}  // namespace

void CDlgItemResizer::Add(QWidget* control, UINT flags) {
  // Flags 0 or a null control register nothing, so neither can set the reference size.
  if (flags == 0 || control == nullptr) return;
  const QRect rect = control->geometry();
  // Only the first registration of a control with a parent sets the reference; later ones keep it.
  if (m_referenceWidth == 0 && m_referenceHeight == 0 && control->parentWidget() != nullptr) {
    m_referenceWidth = control->parentWidget()->width();
    m_referenceHeight = control->parentWidget()->height();
  }
  m_items.push_back(std::make_unique<Item>(
      Item{flags, control, rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()}));
}

void CDlgItemResizer::Resize(QWidget* parent) {
  // A zero reference means nothing was registered with a parent; while the window is minimised the
  // controls keep their places.
  if (m_referenceWidth == 0 || m_referenceHeight == 0 || parent->isMinimized()) return;
  const QRect client = parent->rect();
  const int dx = client.width() - m_referenceWidth;
  const int dy = client.height() - m_referenceHeight;
  for (const std::unique_ptr<Item>& item : m_items) {
    QWidget* control = item->control;
    if (control == nullptr) continue;
    const QRect current = control->geometry();
    // Repaints the area the control is about to leave.
    parent->update(current);
    const auto [left, right] = Edges((item->flags & ANCHOR_LEFT) != 0, (item->flags & ANCHOR_RIGHT) != 0, item->left,
                                     item->right, current.left(), current.left() + current.width(), dx);
    const auto [top, bottom] = Edges((item->flags & ANCHOR_TOP) != 0, (item->flags & ANCHOR_BOTTOM) != 0, item->top,
                                     item->bottom, current.top(), current.top() + current.height(), dy);
    const QRect wanted(left, top, right - left, bottom - top);
    // A hide-outside control is hidden while its wanted rectangle leaves the client area and shown
    // again once it fits; it is not moved while hidden.
    if ((item->flags & ANCHOR_HIDE_OUTSIDE) != 0) {
      if (!client.contains(wanted)) {
        control->hide();
        continue;
      }
      if (control->isHidden()) control->show();
    }
    control->setGeometry(wanted);
    control->update();
  }
}

CResizablePropertySheet::CResizablePropertySheet(std::wstring_view caption, QWidget* parent)
    : tolmira::ui::PropertySheet(caption, parent) {}

bool CResizablePropertySheet::OnInitDialog() {
  // The base's result is discarded, so Create on this sheet returns true.
  tolmira::ui::PropertySheet::OnInitDialog();
  m_initialClientRect = rect();
  // Maps the active page's origin into sheet coordinates; with no page the rectangle stays empty.
  if (QWidget* page = ActivePage()) m_initialPageRect = QRect(page->mapTo(this, QPoint(0, 0)), page->size());
  for (const StandardControl& standard : kStandardControls) {
    // Ids with no matching control, such as the wizard buttons on a tabbed sheet, are skipped.
    if (QWidget* control = tolmira::ui::FindControl(this, standard.id)) m_resizer.Add(control, standard.flags);
  }
  setSizeGripEnabled(true);
  // The controls were registered at this size, so the sheet cannot shrink below its reference
  // size.
  setMinimumSize(size());
  m_initialised = true;
  return true;
}

QRect CResizablePropertySheet::GetPageRect() const {
  const QRect client = rect();
  // Example: if the client grew from 600x420 to 700x470, the page rectangle gains 100 in width and
  // 50 in height while its top-left stays.
  return m_initialPageRect.adjusted(0, 0, client.right() - m_initialClientRect.right(),
                                    client.bottom() - m_initialClientRect.bottom());
}

QRect CResizablePropertySheet::GetGripRect() const {
  const int width = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int height = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // right() + 1 is the client width, so the square sits flush in the bottom-right corner.
  return QRect(rect().right() + 1 - width, rect().bottom() + 1 - height, width, height);
}

void CResizablePropertySheet::OnSize() {
  // Resize events before OnInitDialog do nothing, since nothing is registered yet.
  if (!m_initialised || TabControl() == nullptr) return;
  m_resizer.Resize(this);
}

void CResizablePropertySheet::resizeEvent(QResizeEvent* event) {
  // The base handles the event first; only then are the controls re-laid.
  tolmira::ui::PropertySheet::resizeEvent(event);
  OnSize();
}

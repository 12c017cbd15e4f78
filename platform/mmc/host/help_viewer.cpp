/*
 * Shows one help page in a dialog: the topic is split at its first separator into a folder and a
 * page path under it, both are checked on disk, and only then is a browser window opened on the
 * page.
 */
#include "platform/mmc/host/help_viewer.h"

#include <QDialog>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

namespace tolmira::mmc::host {

namespace {

constexpr std::wstring_view kTopicSeparator = L"::/";

}  // namespace

QWidget* show_help_topic(QWidget* parent, const std::wstring& topic) {
  const std::size_t separator = topic.find(kTopicSeparator);
  // No separator, or one at the very start (an empty folder part), yields no window.
  if (separator == std::wstring::npos || separator == 0) return nullptr;
  const std::filesystem::path folder(topic.substr(0, separator));
  const std::filesystem::path page = folder / topic.substr(separator + kTopicSeparator.size());
  std::error_code error;
  // The error_code overloads make an unreadable path count as missing rather than throwing.
  if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_regular_file(page, error)) return nullptr;

  auto* window = new QDialog(parent);
  window->setObjectName(QStringLiteral("helpWindow"));
  // The dialog frees itself when closed, so the returned pointer is not valid after that.
  window->setAttribute(Qt::WA_DeleteOnClose);
  auto* browser = new QTextBrowser(window);
  browser->setObjectName(QStringLiteral("helpViewer"));
  browser->setOpenLinks(true);
  browser->setSource(QUrl::fromLocalFile(QString::fromStdWString(page.wstring())));
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(browser);
  // The title is read after setSource has loaded the page; an untitled page falls back to "Help".
  window->setWindowTitle(browser->documentTitle().isEmpty() ? QStringLiteral("Help") : browser->documentTitle());
  window->resize(640, 480);
  window->show();
  return window;
}

}  // namespace tolmira::mmc::host

#pragma once
// The page the result pane shows when a snap-in asks for a web address
// instead of its list. The console program shows the page itself through
// Qt WebEngine (web_engine_page.cpp, built when Qt WebEngine is there); the
// library's own page, which the tests use, shows the address as a link that
// opens in the desktop's browser. Either widget is named "webView".
#include <QString>
#include <memory>

class QWidget;

namespace tolmira::mmc::host {

class WebPage {
 public:
  virtual ~WebPage() = default;
  // The widget, owned by whoever it is given to.
  virtual QWidget* widget() = 0;
  virtual void show_address(const QString& address) = 0;
};

std::unique_ptr<WebPage> make_link_page();

}  // namespace tolmira::mmc::host

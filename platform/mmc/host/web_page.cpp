/*
 * Shows a web address as a single link in a QTextBrowser, which opens the link in the desktop's
 * browser; make_link_page returns it as a WebPage.
 */
#include "platform/mmc/host/web_page.h"

#include <QTextBrowser>

namespace tolmira::mmc::host {
namespace {

class LinkPage final : public WebPage {
 public:
  LinkPage() : browser_(new QTextBrowser) {
    browser_->setObjectName(QStringLiteral("webView"));
    browser_->setOpenExternalLinks(true);
  }
  QWidget* widget() override { return browser_; }
  void show_address(const QString& address) override {
    // Escaping keeps the address's characters as text, both in the href and in the shown link.
    const QString escaped = address.toHtmlEscaped();
    browser_->setHtml(QStringLiteral("<a href=\"%1\">%1</a>").arg(escaped));
  }

 private:
  QTextBrowser* browser_;
};

}  // namespace

std::unique_ptr<WebPage> make_link_page() { return std::make_unique<LinkPage>(); }

}  // namespace tolmira::mmc::host

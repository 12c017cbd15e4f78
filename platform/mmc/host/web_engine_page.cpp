/*
 * Shows a snap-in's web address in a Qt WebEngine view. make_web_engine_page returns it as a
 * WebPage, and its widget is handed on to the caller that owns it.
 */
#include "platform/mmc/host/web_engine_page.h"

#include <QUrl>
#include <QWebEngineView>

namespace tolmira::mmc::host {
namespace {

class WebEnginePage final : public WebPage {
 public:
  WebEnginePage() : view_(new QWebEngineView) { view_->setObjectName(QStringLiteral("webView")); }
  QWidget* widget() override { return view_; }
  // fromUserInput also accepts addresses written without a scheme.
  void show_address(const QString& address) override { view_->load(QUrl::fromUserInput(address)); }

 private:
  QWebEngineView* view_;
};

}  // namespace

std::unique_ptr<WebPage> make_web_engine_page() { return std::make_unique<WebEnginePage>(); }

}  // namespace tolmira::mmc::host

#pragma once
// The three log pages of the host window. They differ only in their
// caption, edit control and the service that enables them.
#include "platform/ui/log_page.h"

class CServiceLogPage : public tolmira::ui::LogPage {
 public:
  CServiceLogPage(int dialogId, const wchar_t* caption, int editControlId);

  int DialogId() const { return m_dialogId; }
  // Set when the page's service was started.
  void SetServiceEnabled(bool enabled) { m_serviceEnabled = enabled; }
  bool ServiceEnabled() const { return m_serviceEnabled; }

  // The log is enabled with the service; the selection goes and the last
  // line is shown.
  void OnSetActive() override;

 private:
  int m_dialogId;
  bool m_serviceEnabled = false;
};

class CPageDHCP : public CServiceLogPage {
 public:
  CPageDHCP() : CServiceLogPage(140, L"&DHCP Proxy Server", 1019) {}
};

class CPageTFTP : public CServiceLogPage {
 public:
  CPageTFTP() : CServiceLogPage(141, L"&TFTP Server", 1020) {}
};

class CPageClientComm : public CServiceLogPage {
 public:
  CPageClientComm() : CServiceLogPage(142, L"&Client Communications", 1021) {}
};

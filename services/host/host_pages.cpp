/*
 * Builds each log page from its dialog id, caption and edit control, and ties the log to its
 * service's flag.
 */
#include "services/host/host_pages.h"

CServiceLogPage::CServiceLogPage(int dialogId, const wchar_t* caption, int editControlId)
    : tolmira::ui::LogPage(caption, editControlId), m_dialogId(dialogId) {}

void CServiceLogPage::OnSetActive() { SetLogEnabled(m_serviceEnabled); }

#pragma once
// The temporary client script (".scr") that the console leaves on the MASTER
// share for the client-communications service: a [Version] section whose
// Number, Description and Category are "Temporary", then the [Script] lines.
#include <string>
#include <string_view>
#include <vector>

#include "dbserver/operations/Records.h"

namespace quillane {

// The bytes of the script file: 8-bit text (the system code page) with
// every line break written as carriage return and line feed, as a file
// opened in text mode writes it; a break already written as "\r\n" stays
// one break. The lines are not followed by a final line break.
std::string ComposeTempScript(std::wstring_view version, std::wstring_view lines);

// The "SC" line that sets the client's computer name, contact, location and
// custom 1 to 3 from the record, with a second line "RB" when `reboot`.
std::wstring SetClientLine(const CLIENTINFO& client, bool reboot);
// Whether every value of the "SC" line can stand inside its quotes (no line
// break, no double quote).
bool SetClientValuesFit(const CLIENTINFO& client);

// The text of a saved report: one line per row, its fields separated by a
// tab, every line ended by carriage return and line feed, 8-bit text.
std::string ReportLine(const std::vector<std::wstring>& fields);

}  // namespace quillane

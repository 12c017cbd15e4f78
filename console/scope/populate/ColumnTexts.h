#pragma once
// The texts of the result columns that several folders share: dates,
// flags, and the 21 columns of a client.
#include <string>
#include <string_view>

#include "console/tree/Node.h"
#include "platform/time/datetime.h"

// "%m/%d/%Y %I:%M %p"; the zero date (or none) is "Not Available".
std::wstring DateColumnText(const tolmira::time::DateTime& date);
// "Yes" or "No".
std::wstring FlagColumnText(BOOL flag);
// A default configuration's group: "< Unassigned >" when empty, "< All >"
// for "*", else as stored.
std::wstring DefaultGroupColumnText(std::wstring_view group);
// Columns 0 to 20 of a client item, the vendor's name last.
void SetClientColumns(CNode& node, const CLIENTINFO& client);

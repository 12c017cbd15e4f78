#pragma once
// The mark of a deliverable's API. Deliverable libraries are built with
// hidden visibility (tolmira_deliverable_library in cmake/), so that two of
// them loaded in one process never bind each other's internal functions;
// only the declarations marked TOLMIRA_API leave the library.
#define TOLMIRA_API [[gnu::visibility("default")]]

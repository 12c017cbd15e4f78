#pragma once
// Component: the server's one COM class, implementing IDatabaseComponent.
// It keeps nothing but its reference count; every database slot forwards to
// the application object's CDatabaseIF. Each live Component is counted in
// g_cComponents.
#include "dbserver/com/IDatabaseComponent.h"
#include "platform/base/export.h"

// A new Component holding one reference, or nullptr when memory is short.
IDatabaseComponent* NewComponent();

// The export that hands out a Component without COM. The object comes with
// two references: a caller that wants it freed, and the library unloadable,
// releases it twice.
extern "C" TOLMIRA_API IDatabaseComponent* CreateInstance();

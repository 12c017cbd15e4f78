#pragma once
// CGorvantrelApp: the library's application object. It holds the one
// CDatabaseIF that every Component of the process works on, so that all
// components share one last-error text, one current user and one set of
// result lists. It is made on its first use after the library is loaded
// (after the result lists it empties) and destroyed when the library is
// unloaded. Connections opened through it are not closed by that: the
// caller closes them with CloseDatabase.
#include "dbserver/operations/DatabaseIF.h"

class CGorvantrelApp {
 public:
  CDatabaseIF m_databaseIF;
};

// The library's application object.
CGorvantrelApp& GetGorvantrelApp();

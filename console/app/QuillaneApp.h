#pragma once
// The application object: one per process, holding the one database object
// of Gorvantrel that every snap-in instance of the process shares.
//
// The object is created by the first snap-in instance that initialises and
// lives until the last initialised one goes:
//   - m_pDatabaseObject holds the creation reference, m_pDatabase a second
//     one obtained with QueryInterface; every console object calls the
//     database through m_pDatabase;
//   - each further instance adds one reference to m_pDatabase;
//   - each instance that goes takes one away, and the last one (the count
//     left is the creation reference alone) releases both and clears them.
// Everything here runs on the console's user-interface thread.

#include "dbserver/com/IDatabaseComponent.h"
#include "platform/com/hresult.h"

class CQuillaneApp {
 public:
  CQuillaneApp() = default;
  CQuillaneApp(const CQuillaneApp&) = delete;
  CQuillaneApp& operator=(const CQuillaneApp&) = delete;

  // Called when the library is loaded: initialises COM on this thread.
  void InitInstance();
  // Called when the library is unloaded: ends that initialisation.
  void ExitInstance();

  // CoCreateInstance of Gorvantrel's Component for IDatabaseComponent into
  // m_pDatabaseObject.
  HRESULT CreateDatabaseObject();
  // Clears m_pDatabase, then asks m_pDatabaseObject for IDatabaseComponent
  // into it.
  HRESULT QueryDatabaseInterface();
  // One snap-in instance's share of the object: creates it (and the second
  // pointer) when there is none yet, else adds a reference. A failure shows
  // "Failed to load DB snap in" (creation) or "Failed to open DB snap in"
  // (the interface), leaves both pointers null and returns the failure, so
  // that the instance does not initialise.
  HRESULT AttachDatabaseObject();
  // Gives back one instance's share (see above). Does nothing while the
  // object does not exist.
  void ReleaseDatabaseObject();

  IDatabaseComponent* m_pDatabaseObject = nullptr;
  IDatabaseComponent* m_pDatabase = nullptr;

 private:
  bool m_comInitialized = false;
};

// The process's one application object.
CQuillaneApp& GetQuillaneApp();

#include "dbserver/com/GorvantrelApp.h"

CGorvantrelApp& GetGorvantrelApp() {
  // Made on first use rather than at load: its CDatabaseIF empties the
  // module-global result lists, which are built with the library's other
  // statics in an order no file controls.
  static CGorvantrelApp app;
  return app;
}

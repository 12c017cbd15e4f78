/*
 * Frees the storage a medium holds and then empties the medium.
 */
#include "platform/mmc/data_object.h"

void ReleaseStgMedium(STGMEDIUM* medium) {
  if (medium == nullptr) return;
  // A release object, when given, owns the storage, so the block or stream itself is not freed
  // here.
  if (medium->pUnkForRelease != nullptr) {
    medium->pUnkForRelease->Release();
  } else if (medium->tymed == TYMED_HGLOBAL) {
    GlobalFree(medium->hGlobal);
  } else if (medium->tymed == TYMED_ISTREAM && medium->pstm != nullptr) {
    medium->pstm->Release();
  }
  *medium = STGMEDIUM{};
}

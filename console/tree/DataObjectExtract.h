#pragma once
// Reading the console's own values back from a data object that MMC hands
// in. A null result means the data object is null or not the console's.
//
// With `showErrors`, a data object that does not answer is reported in a
// warning box (no owner) that names the reason, "ExtractFromDataObject: ...".
#include <cstddef>

#include "platform/mmc/data_object.h"

class CDataObject;
class CNode;

// Asks `dataObject` to write `format` into a new shared block of `size`
// bytes (GetDataHere, content aspect, index -1, global memory). On success
// the block is the caller's, in *block. On failure the block is freed,
// *block is null and the result is the data object's; a block that cannot
// be made gives E_OUTOFMEMORY (told to the debug output). A null data object
// gives E_POINTER without a warning: MMC sends some notifications without one.
HRESULT ExtractFromDataObject(IDataObject* dataObject, CLIPFORMAT format, std::size_t size, HGLOBAL* block,
                              bool showErrors);

// The node of "CCF_NODE_POINTER"; null also for the static node and for a
// multiple selection (whose cookie is a special value, not a node).
CNode* ExtractNodePointer(IDataObject* dataObject, bool showErrors);
// The console data object itself ("CF_DATAOBJECT_CONTAINER"); no reference
// is added.
CDataObject* ExtractDataObjectContainer(IDataObject* dataObject, bool showErrors);

#pragma once
// Reading the console's own values back from a data object that MMC hands
// in. A null result means the data object is null or not the console's.
#include "platform/mmc/data_object.h"

class CDataObject;
class CNode;

// The node of "CCF_NODE_POINTER"; null also for the static node and for a
// multiple selection (whose cookie is a special value, not a node).
CNode* ExtractNodePointer(IDataObject* dataObject);
// The console data object itself ("CF_DATAOBJECT_CONTAINER"); no reference
// is added.
CDataObject* ExtractDataObjectContainer(IDataObject* dataObject);

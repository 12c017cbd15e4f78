#pragma once
// A package item of the tree (node type 10) as its package row reads from
// the database server (GetPackageList, GetPackageInfo): the row carries the
// package's script path in the MASTER repository and, for a settings
// package, its client's name, which the distribution wizard and the
// columns read from the item. Every package item is filled here, from
// whichever way it comes into the tree.
#include "console/tree/Node.h"

// The item's record, name, description and image ("Active" or "Inactive"),
// and its five columns: name, description, "Active" or "Inactive", the
// creation date and the client's name. False when a column could not be set.
bool FillPackageItem(CNode& item, const SWPKGINFO& row);

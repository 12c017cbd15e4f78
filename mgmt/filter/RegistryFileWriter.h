#pragma once
// The output file of the filter, written in one piece from the result.
#include <string>

#include "mgmt/filter/RegEntry.h"

// The bytes of the output file: the file header, the registry editor's
// signature line, then section [HKEY_LOCAL_MACHINE\ImageUpgrade] opening
// with its value "BuildVer" (empty unless the result gives it one), then
// every other entry in key order, each section under one header. Each
// value is written as stored, the default value as @.
std::string FormatRegistryFile(const EntryMap& result);

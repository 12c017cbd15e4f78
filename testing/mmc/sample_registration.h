#pragma once
// Registers the sample snap-in's library under its class id in the current
// $TOLMIRA_ROOT, so that CoCreateInstance finds it.
#include "platform/com/hresult.h"

HRESULT register_sample_snapin();

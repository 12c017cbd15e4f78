#pragma once
// The COM layer in one include: identifiers, result codes, the root
// interfaces, activation, the task allocator and the class registration.
#include "platform/com/activation/activation.h"
#include "platform/com/activation/apartment.h"
#include "platform/com/activation/class_lookup.h"
#include "platform/com/servers/class_registration.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/task_memory.h"
#include "platform/com/unknown.h"

#pragma once
// The management-console interfaces in one include: data objects and their
// clipboard formats, streams, global memory, pictures, the console's
// interfaces and the snap-in's.
#include "platform/mmc/console_interfaces.h"
#include "platform/mmc/data_object.h"
#include "platform/mmc/global_memory.h"
#include "platform/mmc/mmc_types.h"
#include "platform/mmc/pictures.h"
#include "platform/mmc/snapin_interfaces.h"
#include "platform/mmc/stream.h"

#pragma once
// A snap-in's picture as a Qt icon: the pixels as they are, those of the
// mask colour (when there is one) transparent.
#include <QIcon>
#include <optional>

#include "platform/mmc/pictures.h"

namespace tolmira::mmc::host {

QIcon icon_of(const Picture& picture, std::optional<COLORREF> mask);

}  // namespace tolmira::mmc::host

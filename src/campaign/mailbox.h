// Interface-side lookup of letters in the snapshot's copy of the Mailbox. Main thread (works on any copy).
#pragma once

#include <cstdint>
#include <vector>

#include "campaign/letter.h"

namespace campaign {

namespace Mailbox {

// The first letter whose sequence bits equal `sequence`, or null. Valid while `letters` is unchanged.
const Letter* FindLetter(const std::vector<Letter>& letters, uint32_t sequence);

} // namespace Mailbox

} // namespace campaign

// Interface-side lookup of letters in the snapshot's copy of the Mailbox (its letter words, oldest first). Main
// thread (works on any copy).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "campaign/letter.h"

namespace campaign {

namespace Mailbox {

// The first letter whose sequence bits equal `sequence`; none when no letter has them.
std::optional<Letter> FindLetter(const std::vector<uint64_t>& letterWords, uint32_t sequence);

} // namespace Mailbox

} // namespace campaign

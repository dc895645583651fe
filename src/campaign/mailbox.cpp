// Interface-side letter lookup in a copy of the Mailbox. Any thread, on its own copy.
#include "campaign/mailbox.h"

namespace campaign {

std::optional<Letter> Mailbox::FindLetter(const std::vector<uint64_t>& letterWords, uint32_t sequence) {
    for (uint64_t word : letterWords) {
        const Letter letter(word);
        if (letter.Sequence() == sequence) {
            return letter;
        }
    }
    return std::nullopt;
}

} // namespace campaign

// Interface-side letter lookup in a copy of the Mailbox. Any thread, on its own copy.
#include "campaign/mailbox.h"

namespace campaign {

const Letter* Mailbox::FindLetter(const std::vector<Letter>& letters, uint32_t sequence) {
    for (const Letter& letter : letters) {
        if (letter.Sequence() == sequence) {
            return &letter;
        }
    }
    return nullptr;
}

} // namespace campaign

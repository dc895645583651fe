// Letters of the anonymous sender who signs with question marks: short, cryptic warnings slipped under the
// plant's door. Static data; any thread.
#include "campaign_ui/letter_contents.h"
#include "campaign_ui/letter_table.h"

namespace campaign_ui::letters {

namespace {

// clang-format off
constexpr LetterRow kAnonymousRows[] = {
    {4096, kResponseNone, {{
        {"Get out",
         "Get out of Cogsbury while you still can.\n\n"
         "The mayor smiles and promises you everything. He is a liar. Ask him what became of the last one who "
         "sat in your chair."},
    }}},
    {4097, kResponseNone, {{
        {"I see him",
         "At night there is a glow past the old fence. It moves between the trees.\n\n"
         "I see him out there. He sees the plant, too."},
        {"Look what you've done",
         "My childhood home stood where your new street runs now. Nothing is left of it but a cellar full of "
         "rainwater.\n\n"
         "Look what you've done."},
        {"The last operator",
         "The last operator did not leave. He did not retire and he did not move away.\n\n"
         "One night he went to check on the boiler and he never came back. Nobody looked very hard."},
        {"Beware of dog",
         "There is a dog on the road to the compound. It does not bark. It only watches.\n\n"
         "Beware of the dog. And beware of the mayor, who is a bigger mutt than any dog."},
    }}},
};
// clang-format on

} // namespace

std::span<const LetterRow> AnonymousLetters() {
    return kAnonymousRows;
}

} // namespace campaign_ui::letters

// Letters of the parts dealer, Oily Oswin: loud, cheerful sales talk about what just came into his shop.
// Static data; any thread.
#include "campaign_ui/letter_contents.h"
#include "campaign_ui/letter_table.h"

namespace campaign_ui::letters {

namespace {

// clang-format off
constexpr LetterRow kDealerRows[] = {
    {2560, kResponseNone, {{
        {"New parts in stock",
         "Allow me to introduce myself! I am OILY OSWIN, proprietor of the finest engine parts emporium this side "
         "of the lake. Bearings, burners, boilers, you name it, I have it or I know a fellow who does.\n\n"
         "Word is you run the steam plant now. A plant like that is hungry for quality parts, and quality parts are "
         "my whole life. Have a look at my wares in the MARKETPLACE whenever you like. My door is always open, and "
         "my prices are always fair. Mostly."},
    }}},
    {2561, kResponseNone, {{
        {"New parts in stock",
         "Fresh off the wagon this morning: ADVANCED PISTON RINGS and a handsome selection of EXHAUSTS! These are "
         "not your grandfather's parts. Tighter tolerances, smoother flow, less steam whistling off into the sky "
         "where it earns you nothing.\n\n"
         "Stock is limited and my other customers are already sniffing around. Pop into the MARKETPLACE before "
         "somebody else walks off with your upgrades."},
    }}},
    {2562, kResponseNone, {{
        {"New exhaust in stock",
         "Listen closely. Hear that? That is the sound of an engine breathing freely through one of my NEW EXHAUST "
         "SYSTEMS. Wider bore, polished bends, a finish you could shave in.\n\n"
         "A choked exhaust is money up the chimney, my friend. These beauties are waiting for you in the "
         "MARKETPLACE right now."},
    }}},
    {2563, kResponseNone, {{
        {"It's a bonanza!",
         "It's a BONANZA down at the shop! Insulation, seals, exhausts, burners, all of it stacked to the rafters. "
         "I have not had shelves this full since the great gasket glut.\n\n"
         "I am practically tripping over stock, which means you get your pick of the lot. Come and see the "
         "MARKETPLACE before I run out of floor to stand on."},
    }}},
    {2564, kResponseNone, {{
        {"High tech boiler insulation!",
         "Feast your eyes on the future: HIGH TECH BOILER INSULATION! Wrap your boiler in this marvel and the heat "
         "stays in the water where it belongs, not in the air around your shed.\n\n"
         "For a limited time only I am offering it at a discount that frankly hurts me to print. Do not tell the "
         "other customers. Find it in the MARKETPLACE while the offer lasts."},
    }}},
    {2565, kResponseNone, {{
        {"WHAT IS THIS THING MADE OF?",
         "I need to be honest with you, friend. A crate arrived at the shop last night with no sender and no "
         "invoice. Inside is a part so heavy that two of my boys could not lift it, and it is warm to the touch "
         "even though the stove has been out for hours.\n\n"
         "It hums at night. The cat will not go near it. I want it OUT of my shop, so it is yours at a price you "
         "will not believe. Look for it in the MARKETPLACE. Please."},
    }}},
    {2566, kResponseNone, {{
        {"Our friendship",
         "I have sold parts to a great many engineers in my day, but none have kept my shop as busy as you. You "
         "are, without a doubt, my best customer.\n\n"
         "So I want you to know that whatever happens in this town, OILY OSWIN is your friend. If you ever need a "
         "part, a favour or just someone to talk valves with, my door is open. No charge for the talking."},
    }}},
};
// clang-format on

} // namespace

// FindRow calls this for sender 5, whose ids start at 5 * 512 = 2560. The rows run from 2560 to
// 2566, and the place of each is its id minus 2560: "Our friendship", id 2566, sits at index 6.
// Letters 2560 and 2561 share the title "New parts in stock" but have different bodies, so a title
// does not identify a letter; only the id does. Each row holds one wording, which every variant
// selects.
std::span<const LetterRow> DealerLetters() {
    // The span gets its length from the array, so the lookup's bound follows the number of rows by
    // itself. New letters belong at the end with the next id, here 2567. A row put in the middle
    // would push the later ones off their index, and FindRow would then report those letters as
    // not held. The rows are constant data with static storage, so the span and the text pointers
    // reached through it outlive the call.
    return kDealerRows;
}

} // namespace campaign_ui::letters

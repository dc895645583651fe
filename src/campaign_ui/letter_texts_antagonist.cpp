// Letters of Feodor, the recluse on the edge of town who wants Cogsbury to stop growing. Static data; any thread.
#include "campaign_ui/letter_contents.h"
#include "campaign_ui/letter_table.h"

namespace campaign_ui::letters {

namespace {

// clang-format off
constexpr LetterRow kAntagonistRows[] = {
    {2048, kResponseNone, {{
        {"I told you to stay away",
         "Your wires run past my fence now. I did not ask for them and I do not want them.\n\n"
         "Understand this, engineer: my land is not part of your town. I pay none of its bills, I keep none of "
         "its rules and I will not be counted among its people. Keep your power and your mayor on your side of "
         "the hill."},
    }}},
    {2049, kResponseNone, {{
        {"The noise...",
         "Day and night your engine pounds and your town hammers and builds. Every week there are more roofs, "
         "more lamps, more noise.\n\n"
         "It stops now. Tell your mayor that Cogsbury has grown enough. If he will not listen, perhaps he will "
         "listen to me in another way."},
    }}},
    {2050, kResponseNone, {{
        {"Prepare to pay the price",
         "I warned you. I warned all of you, and you kept building.\n\n"
         "So be it. Your town will burn. The sky will turn to fire and your little engine will not save you. "
         "Enjoy your last quiet nights."},
    }}},
    {2051, kResponseNone, {{
        {"Okay, you win...",
         "Well. I did not think a town of pipe fitters and shopkeepers could beat me, but here we are.\n\n"
         "I have spoken with Oberic. We have agreed to leave the past behind us, and I find I do not mind the "
         "lights as much as I thought. Perhaps I could even open a small business in town. Do you think anyone "
         "would buy from me?"},
    }}},
};
// clang-format on

} // namespace

// FindRow calls this for sender 4, whose ids start at 4 * 512 = 2048. The rows run from 2048 to
// 2051 without a gap, so 2050 is found at index 2, while 2052 gives index 4, past the end, and
// counts as not held. Each row has a single wording, so the variant changes nothing in these
// letters.
std::span<const LetterRow> AntagonistLetters() {
    // The array converts to a span that takes its length from the array, so a row appended at the
    // end as 2052 is found without any count to update. The span only refers to the rows; they
    // have static storage, so it stays valid after the return.
    return kAntagonistRows;
}

} // namespace campaign_ui::letters

// Letters of the welcome sender, who greets the player at the start of the campaign and at its end. Static data;
// any thread.
#include "campaign_ui/letter_contents.h"
#include "campaign_ui/letter_table.h"

namespace campaign_ui::letters {

namespace {

// clang-format off
constexpr LetterRow kWelcomeRows[] = {
    {3584, kResponseDifficulty, {{
        {"Welcome traveller!",
         "Welcome to Cogsbury, a small town with a big steam engine and an even bigger need for electricity. "
         "Before you get your hands dirty, tell me what kind of experience you are looking for.\n\n"
         "EASY is relaxing: the town is forgiving and mistakes are cheap. NORMAL is somewhat challenging and a "
         "good place to start. HARD is challenging and asks for care with every valve. EXPERT is arduous and "
         "meant for those who already know their way around a boiler.\n\n"
         "Choose with one of the buttons below. Good luck, and enjoy the steam!"},
    }}},
    {3585, kResponseNone, {{
        {"Game complete",
         "You did it! The sky over Cogsbury is clear, the lights are on and the town owes its future to your "
         "engine. The campaign is won.\n\n"
         "Here is how your time at the plant added up:"},
    }}},
};
// clang-format on

} // namespace

std::span<const LetterRow> WelcomeLetters() {
    return kWelcomeRows;
}

} // namespace campaign_ui::letters

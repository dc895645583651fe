// Letters of Tobiah, the resident who organises the town's concerts, celebrations and games: cheerful, chatty
// and quick to tell the plant how the town feels. Static data; any thread.
#include "campaign_ui/letter_contents.h"
#include "campaign_ui/letter_table.h"

namespace campaign_ui::letters {

namespace {

// clang-format off
constexpr LetterRow kOrganiserRows[] = {
    {1536, kResponseNone, {{
        {"Hi there!",
         "Hi! You don't know me, but I live over on Piston Street and I have been watching the smoke from your "
         "chimney every evening. It's the most exciting thing to happen here in years!\n\n"
         "I have enclosed a small tip. It isn't much, but I wanted you to know that some of us really admire "
         "what you are doing up there."},
    }}},
    {1537, kResponseNone, {{
        {"Keeping things affordable",
         "A few of us were talking at the coffee shop about our electricity bills. Most folks here don't have a "
         "lot to spare.\n\n"
         "If you could keep the price at or below the fair market price, it would mean a lot to the town. People "
         "remember who treated them fairly!"},
    }}},
    {1538, kResponseNone, {{
        {"Concert tomorrow night",
         "Big news! the Flywheel Five are playing in the square tomorrow night at 10 PM. I finally talked them "
         "into coming to Cogsbury!\n\n"
         "Their amplifiers and lights need a LOT of power, so please make sure the plant is ready for it. The "
         "whole town will be there."},
    }}},
    {1539, kResponseNone, {{
        {"The concert was a disaster!",
         "The power went out right in the middle of the first song. The band stood around in the dark for an "
         "hour and then packed up and left.\n\n"
         "I'm not angry, just really disappointed. I don't think they will ever come back."},
    }}},
    {1540, kResponseNone, {{
        {"The concert was a success!",
         "What a night! The lights, the sound, the crowd, everything went perfectly from the first note to the "
         "last.\n\n"
         "The mayor danced (badly) and the band says they want to come back next year. Thank you for keeping the "
         "power flowing. You and the mayor are the talk of the town!"},
    }}},
    {1541, kResponseNone, {{
        {"Today is New Year's Eve!",
         "Happy New Year's Eve! Tonight the whole town gathers in the square to watch the fireworks.\n\n"
         "We need a signal to start them at midnight, and there is nothing louder in town than your whistle. Give "
         "us a good long blast at midnight, and please keep the power on so we can celebrate!"},
    }}},
    {1542, kResponseNone, {{
        {"New Year's was disappointing",
         "Well, the celebration didn't quite go as planned. The fireworks went off late and half the square was "
         "in the dark.\n\n"
         "We still had a good time, though. Hot cider makes up for a lot. There's always next year!"},
    }}},
    {1543, kResponseNone, {{
        {"New Year's was incredible!",
         "That was the best New Year's Eve Cogsbury has ever had! Right at midnight your whistle sounded and the "
         "whole sky lit up.\n\n"
         "The neighbouring towns must be so jealous. Thank you for making it happen!"},
    }}},
    {1544, kResponseNone, {{
        {"Sporting event tomorrow afternoon",
         "Tomorrow at 1 PM the Cogsbury Crankshafts take on the Dieseltown Dynamos in the big match of the "
         "season!\n\n"
         "The floodlights, the scoreboard and the concession stands will all be running. Please keep the power "
         "up, we can't lose to Dieseltown in the dark!"},
        {"Sporting event tomorrow afternoon",
         "Tomorrow at 1 PM our Crankshafts play the Tinmouth Mudlarks at the sports ground. It's the rematch "
         "everyone has been waiting for!\n\n"
         "The whole stadium runs on your power, so please be ready. Go Crankshafts!"},
        {"Sporting event tomorrow afternoon",
         "Tomorrow at 1 PM Cogsbury hosts the regional weightlifting contest! The strongest folks from three "
         "towns are coming to lift things that should not be lifted.\n\n"
         "The lights, the hot food stands and the big electric scoreboard will all need power. Don't let us "
         "down!"},
    }}},
    {1545, kResponseNone, {{
        {"The sporting event was a success!",
         "What a game! The power held the whole afternoon, the crowd was roaring and nobody missed a moment of "
         "it.\n\n"
         "Three cheers for the operator of the Cogsbury power plant! Everyone in the stands knew who kept the "
         "lights on."},
    }}},
    {1546, kResponseNone, {{
        {"Sporting event was a mess",
         "I had no idea how much of a power hog a sporting event could be. The scoreboard went dark before "
         "halftime and the floodlights followed.\n\n"
         "We kept playing by lantern light anyway. Honestly, it was pretty fun in the dark. Nobody could tell "
         "who won."},
    }}},
    {1547, kResponseNone, {{
        {"I have so much extra money",
         "I compared notes with my cousin in the next town over, and Cogsbury has the best electricity prices in "
         "the region by far.\n\n"
         "I have so much left over at the end of the month that I didn't know what to do with it. So I enclosed "
         "a little token of thanks. Keep up the great work!"},
    }}},
    {1548, kResponseNone, {{
        {"These prices are outrageous",
         "Have you seen the electricity bills lately? Nobody on my street can afford them anymore.\n\n"
         "People are talking about simply not paying. I don't want it to come to that, but something has to "
         "change, and soon."},
    }}},
    {1549, kResponseNone, {{
        {"Electricity service has been great!",
         "I just wanted to say that the electricity service in Cogsbury has been wonderful. Not a single flicker "
         "all month!\n\n"
         "My cousin says their power goes out every other day. I told her we have the most reliable service in "
         "the region, and I meant it."},
    }}},
    {1550, kResponseNone, {{
        {"Cogsbury is in the dark ages!",
         "The power has gone out again. That's the third time this week! I had to finish dinner by candlelight "
         "and my radio is useless.\n\n"
         "Cogsbury is back in the dark ages. Please, whatever is going on up there, fix it!"},
    }}},
    {1551, kResponseNone, {{
        {"We're freezing here!",
         "It's so cold that the milk froze on my doorstep this morning. My whole street is huddled around our "
         "electric heaters.\n\n"
         "Please keep the electricity coming. We need it just to stay warm!"},
    }}},
    {1552, kResponseNone, {{
        {"It's so hot!",
         "It's so hot that the pavement is soft under my shoes. Everyone has their fans and air conditioners "
         "running day and night.\n\n"
         "We really need the electricity to keep cool. Please keep the power on!"},
    }}},
};
// clang-format on

} // namespace

// Hands out the rows by view, and since the array sits in the unnamed namespace, this function is
// the only way other files can reach them. Ids rise by one from 1536 to 1552, so in the present
// order row i holds id 1536 + i: the sporting event invitation, 1544, is at index 8. Inserting or
// moving a row breaks that relation, though each row still carries its own id. Row 1544 has three
// title and body pairs and the others have one, so a variant number that suits 1544 need not suit
// its neighbours. Its three titles are identical; only the bodies tell the variants apart.
std::span<const LetterRow> OrganiserLetters() {
    // The array converts to a span holding its address and its length, and the length comes from
    // the array's type, so a new row is included without a count to update. Nothing is copied:
    // callers read the rows in place, and the view stays valid for the whole run because the array
    // has static storage. Moved into this function, the array would have to be static, or the span
    // would dangle on return. Bodies 1536 and 1547 speak of enclosed money, but a row holds no
    // amount; LetterViewer takes the reward from the letter itself, so wording and reward must be
    // kept in step separately.
    return kOrganiserRows;
}

} // namespace campaign_ui::letters

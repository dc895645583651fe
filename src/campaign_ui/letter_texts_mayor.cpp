// Letters of Oberic, the mayor of Cogsbury: courteous, proud of his town, anxious about its books, and in the end
// its commander against the wall of fire. Static data; any thread.
#include "campaign_ui/letter_contents.h"
#include "campaign_ui/letter_table.h"

namespace campaign_ui::letters {

namespace {

// clang-format off
constexpr LetterRow kMayorRows[] = {
    {512, kResponseNone, {{
        {"Welcome to Cogsbury!",
         "On behalf of the whole town, welcome to Cogsbury! We are delighted to have a capable engineer at the "
         "power plant at last.\n\n"
         "I must be frank with you: the last operator left the equipment in a sorry state, and much of it is "
         "damaged. I have enclosed some starting money to help you get things running again.\n\n"
         "I will write again soon with more instructions."},
        {"Welcome to Cogsbury!",
         "Welcome, welcome! Cogsbury has waited a long time for someone to take charge of our power plant, and we "
         "are very glad you accepted the post.\n\n"
         "I am afraid the previous operator did a great deal of damage before he left us. Please accept the "
         "enclosed funds to get you started on the repairs.\n\n"
         "More instructions will follow shortly."},
    }}},
    {513, kResponseNone, {{
        {"Sorry about the mess...",
         "I apologise for the state of things. The plant's infrastructure is in ruins: the boiler is barely "
         "holding together and the power lines to town are down.\n\n"
         "First, please buy the BOILER STRUCTURE repair in the MARKETPLACE. Then see to the power lines so that "
         "we can get electricity flowing to the town again."},
    }}},
    {514, kResponseNone, {{
        {"Was there an earthquake??",
         "The whole town shook last night! Plates fell off my shelves and the church bell rang on its own. Was "
         "that an earthquake?\n\n"
         "It seemed to come from the direction of the plant. Please tell me the engine survived."},
        {"What was that??",
         "We heard a tremendous bang from the plant just now, and a great cloud rose over the trees.\n\n"
         "Is everything alright over there? Are you hurt? Please send word as soon as you can."},
        {"Not again...",
         "Not again... That boiler had such a short life. I had hoped it would see us through the winter at "
         "least.\n\n"
         "Forgive me, that was unkind. These things happen, and I know you are doing your best. We will find the "
         "money for the repairs somehow."},
        {"Feodor...",
         "Another explosion at the plant. I cannot help but wonder whether it was an accident at all.\n\n"
         "Feodor has made no secret of how he feels about our town. If you see anyone lurking near the plant at "
         "night, let me know at once."},
    }}},
    {515, kResponseNone, {{
        {"Success! Now about our finances...",
         "Cogsbury is fully operational again, and the town is overjoyed. Thank you!\n\n"
         "Our finances, however, are another story. I have sent some of my own personal funds to help offset the "
         "debt. Please try to use less fuel, so that the plant can start paying its own way."},
    }}},
    {516, kResponseNone, {{
        {"Success! You're brilliant!",
         "The plant is running, the town has power and our finances are in excellent shape. You're brilliant!\n\n"
         "I trust you completely, so from now on the electricity price is in your hands. The regulations require "
         "that it stays within $0.10 of the regulated market price, so please mind that limit."},
    }}},
    {517, kResponseNone, {{
        {"How are the finances?",
         "We have had a rocky start, I think we can both admit. I have covered some of the debt out of the town's "
         "reserves.\n\n"
         "Fuel is our greatest expense. Please use as little of it as you can, and let us see if we can turn "
         "things around."},
    }}},
    {518, kResponseNone, {{
        {"Is everything alright?",
         "I have not heard from the plant in quite a while, and I am starting to worry.\n\n"
         "I have sent a cheque to help with the debt. Please let me know if there is anything else you need."},
    }}},
    {519, kResponseNone, {{
        {"Loud noise last night",
         "Last night, at an hour when decent people are asleep, a deafening noise came from the power plant. "
         "Half the town was woken by it.\n\n"
         "I am sure you had your reasons, but I would be grateful if it did not happen again."},
    }}},
    {520, kResponseNone, {{
        {"Land acquisition plans",
         "I have a plan, and I would like you to keep it between the two of us for now. If Cogsbury reaches 150 "
         "residents, we can apply to expand the town's borders.\n\n"
         "The county looks unkindly on towns in debt, so please keep our books healthy. Not a word to anyone!"},
    }}},
    {521, kResponseNone, {{
        {"Our first milestone!",
         "We have reached 150 residents! Our first milestone!\n\n"
         "I have sent our application to expand the town's borders to the county office this very morning. "
         "Fingers crossed."},
    }}},
    {522, kResponseNone, {{
        {"Taking a break",
         "A small piece of advice from an old man: you cannot read your letters and watch the gauges at the same "
         "time.\n\n"
         "The pause button next to the clock stops time altogether. Use it whenever you need a moment to read, "
         "check the plant or simply think."},
    }}},
    {523, kResponseNone, {{
        {"Expanding our city",
         "The county approved our application! We now have room to grow.\n\n"
         "You can build on undeveloped plots using the city map. Every new building brings new residents and new "
         "demand, so please do not grow too fast for the plant to keep up."},
    }}},
    {524, kResponseNone, {{
        {"Our next milestone",
         "With our new land, I believe Cogsbury can become something special. I propose that we aim for 800 "
         "residents.\n\n"
         "It is an ambitious goal, but with you at the plant, I think we can manage it."},
    }}},
    {525, kResponseNone, {{
        {"Cogsbury is on the map!",
         "800 residents! Cogsbury is on the map at last. Travellers are starting to stop here instead of passing "
         "through.\n\n"
         "I have filed another application to expand our borders. Being free of debt will help our case a great "
         "deal."},
    }}},
    {526, kResponseNone, {{
        {"Our next milestone",
         "With 3000 residents, Cogsbury would move into the next legal class of towns, with all the rights and "
         "funding that brings.\n\n"
         "Dieseltown, our rival across the valley, reached that class last year and has not stopped bragging "
         "about it since. Let us show them."},
    }}},
    {527, kResponseNone, {{
        {"Our next milestone",
         "I have been looking at the census figures. At 7000 residents, Cogsbury would be the biggest city in the "
         "region.\n\n"
         "Bigger than Dieseltown. Just imagine it."},
    }}},
    {528, kResponseAcceptReject, {{
        {"What are your qualifications?",
         "Forgive me for asking so late, but what exactly are your qualifications? A steam plant is a dangerous "
         "thing in untrained hands.\n\n"
         "Mr. Pellow, a seasoned steam engineer from across the lake, has offered to train you. Press ACCEPT if "
         "you would like his training, or REJECT if you are confident you can manage on your own."},
    }}},
    {529, kResponseNone, {{
        {"The power is finally back!",
         "The lights are on in Cogsbury again! After weeks of darkness, people are dancing in the streets.\n\n"
         "Now we must prove it will last. Please keep the power on for 24 consecutive hours, so the town can "
         "trust the plant again."},
    }}},
    {530, kResponseNone, {{
        {"Finances are looking better",
         "Wonderful news: our debt is paid off in full!\n\n"
         "You have earned my trust. From now on the electricity price is in your hands. Keep it fair, and keep "
         "it within the limits the regulations allow."},
    }}},
    {531, kResponseNone, {{
        {"Important meeting tomorrow",
         "I have a very important meeting with the county tomorrow, and I am a terribly heavy sleeper.\n\n"
         "Would you wake me at 5 AM with a few long blasts of the whistle? My house is close enough to the plant "
         "that I should hear it."},
    }}},
    {532, kResponseNone, {{
        {"I missed my meeting!",
         "I slept straight through my meeting. The county officials waited for an hour and then left.\n\n"
         "I have never been so embarrassed in my life. I am sure you were busy, but next time please remember."},
    }}},
    {533, kResponseNone, {{
        {"Thanks for waking me up!",
         "Your whistle woke me right on time, and the neighbours only complained a little.\n\n"
         "The meeting went very well indeed. Thank you!"},
    }}},
    {534, kResponseNone, {{
        {"Our books look terrible",
         "I have had a look at the town's books and they look terrible.\n\n"
         "Our expansion application will fail unless the debt is brought under control. Please, cut our costs "
         "wherever you can."},
    }}},
    {535, kResponseNone, {{
        {"Happy birthday, Aunt Mildred!",
         "Tomorrow is my Aunt Mildred's birthday. She turns ninety-five, and she has lived in Cogsbury her whole "
         "life.\n\n"
         "She loves fireworks more than anything. Could you give us a good show for her birthday? It would make "
         "an old lady very happy."},
    }}},
    {536, kResponseNone, {{
        {"Managing demand",
         "The plant is struggling to keep up with the town's demand. One way to ease the load is the price "
         "itself.\n\n"
         "Please raise the premium to +$0.0500 per kWh and bring demand down to 75% within the next 24 hours. "
         "People use less when it costs a little more."},
    }}},
    {537, kResponseNone, {{
        {"Our debt is out of control!",
         "Our debt has reached an alarming level. The bank has started sending me letters of its own.\n\n"
         "Please burn less fuel. We simply cannot keep spending like this."},
        {"Cogsbury is sinking",
         "Cogsbury is sinking under its debt. Every week the numbers get worse.\n\n"
         "Fuel is where the money goes. Please burn less of it before the town goes under."},
    }}},
    {538, kResponseNone, {{
        {"Mysterious lights",
         "Several residents have reported strange lights in the sky over the hills at night. Green, flickering, "
         "and not like any star.\n\n"
         "I am sure there is an ordinary explanation. Still, keep your eyes open."},
        {"Residents getting worried",
         "My office is full of complaints about the lights in the sky. People are getting worried, and some will "
         "not go out after dark.\n\n"
         "If you notice anything from the plant, please tell me."},
    }}},
    {539, kResponseNone, {{
        {"The source of the lights",
         "I have found the source of the lights. It is Feodor. He has been doing something up at his compound, "
         "and I do not like it one bit.\n\n"
         "I asked whether we could simply cut his power. Unfortunately the law does not allow it."},
        {"Beware of Feodor",
         "Beware of Feodor. The lights come from his compound, I am now certain of it.\n\n"
         "I wish I could cut off his electricity, but legally we cannot. We must find another way."},
    }}},
    {540, kResponseNone, {{
        {"EMERGENCY EMERGENCY",
         "EMERGENCY! Feodor has used some kind of black magic on the town. An oppressive heat has settled over "
         "everything and it will not lift.\n\n"
         "People need power to keep cool, now more than ever. Keep the plant running. I am working on a plan."},
    }}},
    {541, kResponseNone, {{
        {"Help us test our new weapon",
         "Our engineers have built a device that may break Feodor's spell. It is very hungry for power.\n\n"
         "We will test-fire it at midnight. Please make sure the plant can hold the load."},
    }}},
    {542, kResponseNone, {{
        {"Successful test firing!",
         "The test firing worked! The device lit up the sky and the heat broke, if only for a moment.\n\n"
         "We may need more tests before we are ready. Thank you for keeping the power up."},
    }}},
    {543, kResponseNone, {{
        {"Failed test firing",
         "The test firing failed. The device lost power before it could charge fully.\n\n"
         "Next time you will need to hold the power longer. We will try again."},
    }}},
    {544, kResponseReady, {{
        {"Are we ready to attack?",
         "Six devices are now stationed around the town, aimed at the sky. When they fire together, they should "
         "tear through Feodor's heat.\n\n"
         "They will need a great deal of power for a long time. Press READY when the plant is prepared, and I "
         "will give the signal to attack."},
    }}},
    {545, kResponseNone, {{
        {"Failed attack",
         "The attack failed. The devices went dark before the job was done.\n\n"
         "They must stay powered for longer. Rest, prepare the plant, and we will try again tomorrow."},
    }}},
    {546, kResponseReady, {{
        {"Are we ready to attack?",
         "The devices are repaired and back in position. This time we must not fail.\n\n"
         "Press READY when the plant is prepared, and I will give the signal."},
    }}},
    {547, kResponseNone, {{
        {"Cogsbury is saved!",
         "Look up! The sky is coming back. The heat is lifting and the people are pouring into the streets.\n\n"
         "Cogsbury is saved, and it was your power that saved it. Thank you, from all of us."},
    }}},
    {548, kResponseNone, {{
        {"Demolition services available",
         "A demolition company has opened for business in Cogsbury. If there is a building in the way of your "
         "plans, they can clear the plot for you.\n\n"
         "Try it in the city map."},
    }}},
    {549, kResponseNone, {{
        {"Keeping the price low",
         "I have noticed on the graphs that actual demand, the solid line, is well below nominal demand, the "
         "faded line. People are going without because power costs too much.\n\n"
         "Please bring the premium to 0, or even offer a discount. A town that can afford its power is a town "
         "that grows."},
    }}},
    {550, kResponseNone, {{
        {"Cogsbury is bustling!",
         "3000 residents! The streets are bustling and new shops open every week.\n\n"
         "And our finances have never looked better. You have done remarkable work."},
    }}},
    {551, kResponseNone, {{
        {"Cogsbury overtakes Dieseltown!",
         "7000 residents! Cogsbury is now the biggest city in the region, bigger than Dieseltown!\n\n"
         "I will see to it personally that you get a raise. You deserve it."},
    }}},
    {552, kResponseNone, {{
        {"We need an army!",
         "Feodor has walled the town in with fire. Nobody can get in or out.\n\n"
         "Our engineers have designed sky beams that can break the wall, but they need people to operate them: "
         "9000 residents at least. We need an army, and we need the power to support it."},
    }}},
    {553, kResponseNone, {{
        {"We need more help!",
         "The weapons work, but we do not have enough hands to run them all.\n\n"
         "We need 9000 residents. Keep the town growing and the power flowing."},
    }}},
    {554, kResponseNone, {{
        {"Our army is ready!",
         "Look at us! Cogsbury is a megalopolis now, and our army is ready.\n\n"
         "With your power behind them, the weapons will destroy the wall of fire once and for all."},
    }}},
    {555, kResponseNone, {{
        {"Economics",
         "A short lesson in economics. Raising the price earns more for every kWh we sell, but people then use "
         "less of it.\n\n"
         "So please raise the price only as a last resort. A busy town earns more than an expensive one."},
    }}},
    {556, kResponseNone, {{
        {"The power is finally back!",
         "The power is finally back! After weeks of darkness, Cogsbury is alive again.\n\n"
         "People are leaving their lights on just to look at them. Thank you."},
    }}},
    {557, kResponseNone, {{
        {"Now the real work begins",
         "Mr. Pellow tells me your training is complete. Congratulations!\n\n"
         "Now the real work begins. Please keep the lights on for 24 consecutive hours, so the town can trust "
         "the plant again."},
    }}},
};
// clang-format on

} // namespace

// FindRow calls this for sender 1, whose ids start at 512. The rows run from 512 to 557 without a
// gap, so id 557 is at index 45. Most have one wording; 512, 537, 538 and 539 have two, and 514
// has four, so variant 9 of letter 514 takes index 9 / 4 = 2, "Not again...". Letters 528, 544 and
// 546 name their buttons in the body (ACCEPT and REJECT, or READY), so the text and the response
// type of such a row must change together.
std::span<const LetterRow> MayorLetters() {
    // The place of a row is part of its identity, so a letter cannot simply be deleted from the
    // middle. Without row 520, index 8 would hold 521 and index 9 would hold 522; the id check in
    // FindRow would then reject 520, 521 and every later letter, and their texts would come out
    // empty. Appending 558 at the end is enough to add a letter, since the span takes its length
    // from the array. The rows have static storage, so the span stays valid for the whole run.
    return kMayorRows;
}

} // namespace campaign_ui::letters

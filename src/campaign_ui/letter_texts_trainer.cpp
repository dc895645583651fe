// Letters of Mr. Pellow, the seasoned steam engineer who trains the player: practical lessons on the engine and
// its controls, warnings when something goes wrong, and advice on upgrades. Static data; any thread.
#include "campaign_ui/letter_contents.h"
#include "campaign_ui/letter_table.h"

namespace campaign_ui::letters {

namespace {

// clang-format off
constexpr LetterRow kTrainerRows[] = {
    {1024, kResponseNone, {{
        {"Training: filling the boiler",
         "First things first: an engine without water is a bomb waiting for a match. Open the water valve and "
         "fill the boiler to 40 cc.\n\n"
         "As the water goes in, the air inside has nowhere to go. Give the whistle a pull now and then to let the "
         "tank breathe, and the water will flow in much more easily."},
    }}},
    {1025, kResponseNone, {{
        {"Training: draining the boiler",
         "Now let us get some of that water out again. The engine itself can do the work for you.\n\n"
         "Open the drain valve, set the reverser to FULL REVERSE, open the throttle and spin the engine forwards. "
         "It will push the water out as it turns. A little pressure in the boiler helps a great deal."},
    }}},
    {1026, kResponseNone, {{
        {"Training: heat",
         "Allow me to introduce myself: I am Mr. Pellow, and I have spent forty years around boilers of every "
         "size. The mayor has asked me to show you the ropes.\n\n"
         "Today we make heat. Raise the burner to 100% and keep it there until the boiler reaches 100 \xB0" "C. "
         "Watch the thermometer, not the clock."},
    }}},
    {1027, kResponseNone, {{
        {"Let's get moving",
         "You have steam. Now let us put it to work.\n\n"
         "Use the starter to spin the engine counterclockwise until it runs on its own. Then let it idle gently, "
         "somewhere near 60 RPM. No need to rush it."},
    }}},
    {1028, kResponseNone, {{
        {"Training: transmission",
         "Time to learn the gears. Put the splitter in D, then work the main stick up from 1 to 6.\n\n"
         "The trick is patience: shift up each time the generator stops accelerating, and not before. When you "
         "reach sixth with the splitter in D, you are in gear 21, the tallest we have."},
    }}},
    {1029, kResponseNone, {{
        {"Training: efficiency",
         "Running an engine is easy. Running it at a profit is the hard part.\n\n"
         "Your fuel expenses should always stay below your energy income. Keep an eye on both, and keep your fuel "
         "use as low as the load allows."},
    }}},
    {1030, kResponseNone, {{
        {"Mind your water level",
         "Your water level is dangerously low! A dry boiler overheats in minutes.\n\n"
         "You can refill it while the engine is running. Open the water valve now and bring the level back up."},
    }}},
    {1031, kResponseNone, {{
        {"Training: reverser",
         "From now on the reverser is yours to handle. Use it to hold the generator near 600 RPM.\n\n"
         "Stay close to neutral. The nearer the middle, the less steam each stroke takes, and the less fuel you "
         "burn for the same work."},
    }}},
    {1032, kResponseNone, {{
        {"Safety first",
         "I heard about the explosion. First, I am glad you are in one piece.\n\n"
         "Second: safety first, always. Watch the pressure gauge, and the moment the needle nears the red, open "
         "a valve. A boiler does not forgive."},
        {"Not everyone is cut out for this",
         "Another boiler gone. I will be honest with you: not everyone is cut out for this work.\n\n"
         "But everyone I ever trained blew something up once. Learn from it, mind the pressure, and we will say "
         "no more about it."},
        {"That boiler was brand new!",
         "That boiler was brand new! Do you know how long it takes to rivet one of those together?\n\n"
         "Keep the pressure below the red needle. I mean it this time."},
    }}},
    {1033, kResponseNone, {{
        {"I heard something...",
         "I heard something all the way across the lake last night. It sounded very much like a boiler "
         "explosion.\n\n"
         "I expect the repair bill will be on its way to you shortly. Mind the pressure next time."},
    }}},
    {1034, kResponseNone, {{
        {"Steam engines are not toys",
         "You woke me in the middle of the night, and half the town with me. Steam engines are not toys.\n\n"
         "If you need to let off pressure, use the safety valve or the whistle, but not at three in the "
         "morning, please."},
    }}},
    {1035, kResponseNone, {{
        {"Burner malfunction",
         "Your burner is failing. The flame is uneven and it will not hold its heat.\n\n"
         "It will take me a few hours to fix it. In the meantime run the engine gently and do not count on full "
         "power."},
    }}},
    {1036, kResponseNone, {{
        {"Burner fixed",
         "The burner is repaired and working as it should.\n\n"
         "Odd thing, though: the fuel line looked as if someone had been at it. Burners do not usually fail that "
         "way. Keep an eye out."},
    }}},
    {1037, kResponseNone, {{
        {"Stuck throttle emergency!",
         "Emergency! Your throttle is stuck wide open and I cannot get to it right away.\n\n"
         "Keep the engine under control with everything else you have: the reverser, the brake and the burner. "
         "Do not let it run away from you."},
    }}},
    {1038, kResponseNone, {{
        {"Throttle fixed",
         "The throttle is fixed. I replaced the linkage and greased the pivots.\n\n"
         "The repair should hold. If it sticks again, write to me at once."},
    }}},
    {1039, kResponseNone, {{
        {"Consistency is key",
         "The town's lights do not like surprises. Keep the generator between 500 and 700 RPM at all times.\n\n"
         "Consistency is key: make small adjustments only, and give each one a moment to settle before the "
         "next."},
    }}},
    {1040, kResponseNone, {{
        {"Take over the water",
         "You are ready to take over the water feed. Hold the level at about 10 cc.\n\n"
         "Remember that the pump cannot push water in above 50 PSI. If the pressure climbs past that, the level "
         "will fall no matter what you do."},
    }}},
    {1041, kResponseNone, {{
        {"Take over the burner",
         "The burner is yours now. Your task is to hold a steady pressure.\n\n"
         "30 PSI is enough for now. More heat means more fuel, and we are not made of money."},
    }}},
    {1042, kResponseNone, {{
        {"Take over the PRV and brake",
         "Two more controls for you: the PRV and the brake.\n\n"
         "The PRV lets off steam to keep the pressure safely below the red needle. The brake stops the engine "
         "when you need it stopped. Learn where both are before you need them in a hurry."},
    }}},
    {1043, kResponseNone, {{
        {"Piston seal replacement",
         "Your piston seals are worn. Steam is slipping past them on every stroke, and every puff is fuel you "
         "paid for.\n\n"
         "Replace them in the MARKETPLACE. It is cheap work and it pays for itself."},
    }}},
    {1044, kResponseNone, {{
        {"Sediment is building up",
         "Sediment is building up in your boiler. It insulates the water from the flame and wastes fuel.\n\n"
         "Schedule a descaling to clear it out. A water filter would keep it from forming in the first place."},
    }}},
    {1045, kResponseNone, {{
        {"Keys to your new steam engine",
         "Enclosed are the keys to the shop and to your new steam engine.\n\n"
         "The mayor tells me the new operator needs no help from an old man like me. Very well. I wish you "
         "luck, and my address is on the envelope should you change your mind."},
    }}},
    {1046, kResponseNone, {{
        {"Consider a boiler upgrade",
         "Your boiler is holding up, but it is the weakest link in the plant.\n\n"
         "A better boiler withstands higher pressure, and higher pressure means more power from every stroke. "
         "Consider an upgrade when funds allow."},
    }}},
    {1047, kResponseNone, {{
        {"Consider a burner upgrade",
         "Your burner is doing its job, but only just.\n\n"
         "A better burner gives you more heat, and gives it faster, so the engine answers sooner when demand "
         "jumps. Worth considering."},
    }}},
    {1048, kResponseNone, {{
        {"Better insulation for better efficiency",
         "Put your hand near the boiler. Feel that heat? That is fuel you paid for, warming the air.\n\n"
         "Better insulation keeps the heat in the water and saves fuel every hour the engine runs."},
    }}},
    {1049, kResponseNone, {{
        {"Consider a flywheel upgrade",
         "Your speed wanders with every change in load.\n\n"
         "A heavier flywheel stores more energy and steadies the speed, so the town's lights flicker less. "
         "Consider the upgrade."},
    }}},
    {1050, kResponseNone, {{
        {"Throw those seals in the trash!",
         "Hemp packing! I have not seen hemp packing on a piston since I was an apprentice. Throw those seals in "
         "the trash!\n\n"
         "Upgrade to real piston seals. Your engine will thank you, and so will your fuel bill."},
    }}},
    {1051, kResponseNone, {{
        {"Consider a piston seal upgrade",
         "Your seals will do, but they wear quickly when the engine runs fast.\n\n"
         "Better seals last longer at higher speed and keep the steam where it belongs. Consider an upgrade."},
    }}},
    {1052, kResponseNone, {{
        {"Consider upgrading your exhaust",
         "Your exhaust restricts the flow of spent steam. The engine has to push against it on every stroke.\n\n"
         "An upgraded outlet lets the engine breathe, and a breathing engine is a more efficient one."},
    }}},
    {1053, kResponseNone, {{
        {"Consider upgrading your generator",
         "Your generator's rotor is light, and it shows whenever demand spikes.\n\n"
         "A heavier rotor stores more energy, so it rides through demand peaks and through the pauses while you "
         "service the engine. Consider the upgrade."},
    }}},
    {1054, kResponseNone, {{
        {"Scheduled outages",
         "Every engine needs rest and repairs now and then. When it does, warn the town first.\n\n"
         "You can schedule an outage in the city map. Residents who have been warned mind an outage far less "
         "than one that surprises them."},
    }}},
    {1055, kResponseNone, {{
        {"Hot sediment damages the boiler",
         "Sediment under a hot flame is dangerous. It bakes onto the boiler plates and weakens them.\n\n"
         "Move the heat aside, or better still, schedule a boiler cleaning before the damage is done."},
    }}},
    {1056, kResponseNone, {{
        {"Training: water filtration",
         "The impurities in your water are high. Left alone, they will settle as sediment.\n\n"
         "Filter the water, and replace it now and then, before the sediment has a chance to form."},
    }}},
    {1057, kResponseNone, {{
        {"Training: advanced reverser operation",
         "Here is a trick the old hands use: open the throttle fully and run the reverser as low as it will go "
         "while still holding speed. Short cut-off, full expansion, little waste.\n\n"
         "When you need power rather than economy, open the reverser fully as well."},
    }}},
    {1058, kResponseNone, {{
        {"Training: transmission splitter",
         "The splitter gives you ratios between the main gears. Used together, they climb in small steps.\n\n"
         "The order goes D-1, S1-1, S2-1, S3-1, D-2, S1-2, and so on up the box. Learn it and you will always "
         "find the gear the load wants."},
    }}},
    {1059, kResponseNone, {{
        {"Training: energy storage",
         "The generator's rotor is a store of energy. Spin it faster and it holds more, ready for a sudden "
         "demand.\n\n"
         "But above 700 RPM you pay for it in efficiency. Keep a little in reserve, not a lot."},
    }}},
    {1060, kResponseNone, {{
        {"About your throttle position",
         "I see you are running with the throttle half closed. That throttles the steam and wastes its "
         "pressure.\n\n"
         "Run with the throttle fully open, and control your speed with the reverser instead."},
    }}},
    {1061, kResponseNone, {{
        {"Training: choosing a gear",
         "Choosing a gear is a balance. Run the engine slow for efficiency, or fast for power.\n\n"
         "If the engine loses speed under load, downshift, or raise the boiler pressure to give it more push."},
    }}},
    {1062, kResponseNone, {{
        {"Your water level is too high",
         "Your water level is too high. Water carried into the cylinders does them no good at all.\n\n"
         "Keep it at 10 cc, give or take 2 cc. Reduce the flow a little."},
    }}},
    {1063, kResponseNone, {{
        {"Your water level is too low",
         "Your water level is too low, and a low boiler is a dangerous one.\n\n"
         "Keep it at 10 cc, give or take 2 cc. Raise the flow gently, so you do not chill the boiler."},
    }}},
    {1064, kResponseNone, {{
        {"Producing full power",
         "You want full power? Then you want high steam temperature first of all.\n\n"
         "The engine's power band sits near 300 RPM. Hold it there, and let the rotor's inertia carry you "
         "through the peaks."},
    }}},
};
// clang-format on

} // namespace

// Gives access to ids 1024 to 1064, in rising order without gaps, so id 1064 is at index 40. Row
// 1032 is the one with three variants, and unlike the organiser's row 1544 each has its own title.
// Figures in the bodies are plain text, not values read from the simulation, so a change of tuning
// has to be carried into them by hand. Some depend on each other: row 1058 lists four splitter
// steps per main gear, D-1, S1-1, S2-1, S3-1, then D-2 as the fifth, which puts D-6 at 5 * 4 + 1 =
// 21, the gear number quoted in row 1028.
std::span<const LetterRow> TrainerLetters() {
    // The view is constant-initialised data, so it can be taken at any point, even while other
    // files' static objects are being constructed, and repeated calls give the same address and
    // length. The elements are const, which is why the span is too. Row 1026 writes the degree
    // sign as the single byte 0xB0 and closes the literal before the C: a hex escape takes in
    // every hex digit that follows, so "\xB0C" would be read as one number too large for a char. A
    // degree sign typed directly into a UTF-8 source would normally become two bytes instead of
    // one.
    return kTrainerRows;
}

} // namespace campaign_ui::letters

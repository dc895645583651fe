// Letters of the regional weather office: formal advisories about the coming days' weather. Static data; any
// thread.
#include "campaign_ui/letter_contents.h"
#include "campaign_ui/letter_table.h"

namespace campaign_ui::letters {

namespace {

// clang-format off
constexpr LetterRow kWeatherRows[] = {
    // The drought advisory is never sent; it keeps a placeholder until its bulletin is written.
    {3072, kResponseNone, {{
        {"Drought Advisory", "<temporary text>"},
    }}},
    {3073, kResponseNone, {{
        {"Extreme Cold Warning",
         "The Regional Weather Office has issued an EXTREME COLD WARNING for Cogsbury and the surrounding "
         "district. Temperatures are expected to fall far below freezing over the next 36 hours.\n\n"
         "Residents will rely heavily on electric heating during this period. Utility operators should prepare "
         "for a sustained rise in demand and a heavier load on the grid."},
    }}},
    {3074, kResponseNone, {{
        {"Extreme Heat Warning",
         "The Regional Weather Office has issued an EXTREME HEAT WARNING for Cogsbury and the surrounding "
         "district. Very high temperatures are expected over the next 36 hours.\n\n"
         "Widespread use of air conditioning is likely to place a heavy strain on the grid. Utility operators "
         "should prepare for a sustained rise in demand."},
    }}},
    {3075, kResponseNone, {{
        {"Anomalous Weather Conditions",
         "The Regional Weather Office is tracking anomalous conditions over Cogsbury. Extreme heat is expected in "
         "the next 36 hours, and our instruments cannot account for its source.\n\n"
         "Residents are advised to stay indoors, keep cool and avoid exertion until further notice. We will issue "
         "an update as soon as we understand more."},
    }}},
    {3076, kResponseNone, {{
        {"Minor Electromagnetic Disturbance",
         "Our instruments have recorded a minor electromagnetic anomaly in the upper atmosphere above the "
         "Cogsbury district.\n\n"
         "Disturbances of this size are uncommon but usually harmless. The risk to equipment and to the grid is "
         "considered low. No action is required at this time."},
    }}},
    {3077, kResponseNone, {{
        {"Major Electromagnetic Disturbance",
         "The Regional Weather Office has recorded a MAJOR electromagnetic disturbance above Cogsbury. Its cause "
         "is unknown and it does not match any natural pattern on our records.\n\n"
         "We are not able to provide further details at this time. Operators of electrical equipment are asked "
         "to remain alert and report anything unusual to this office."},
    }}},
};
// clang-format on

} // namespace

// Covers ids 3072 to 3077, one variant each, with id 3072 + i at index i; the placeholder row is
// part of the view and keeps index 0, so taking it out would move the extreme cold warning from
// index 1 to 0. Every row carries kResponseNone, and no body asks for a reply. Compare row 3584 of
// the welcome letters, which carries kResponseDifficulty and tells the reader to choose with the
// buttons: a row's response and its wording belong together. The 36 hours named in 3073, 3074 and
// 3075 are fixed text, so they do not follow a change in the length of the weather itself.
std::span<const LetterRow> WeatherOfficeLetters() {
    // Callers get a pointer and a length of six and own nothing, so there is nothing to release,
    // and a copy of the span still refers to these same rows. Because the data never changes after
    // compilation, simultaneous readers need no lock. Bodies hold their paragraph breaks as "\n\n"
    // and no other line breaks; LetterViewer wraps the composed text to the card's width and, when
    // it is too tall, tightens the spacing and then the size. A longer bulletin therefore needs no
    // manual line breaks here, but it may be shown in smaller type.
    return kWeatherRows;
}

} // namespace campaign_ui::letters

// Composition of a shown letter and its buttons' captions. Pure functions; any thread.
#include "campaign_ui/letter_composition.h"

#include <string_view>

#include "campaign/campaign_math.h"
#include "campaign_ui/calendar_text.h"
#include "campaign_ui/letter_contents.h"
#include "campaign_ui/text_format.h"

namespace campaign_ui {

namespace {

// Builds a letter's full text from its id, variant, mood and day, and supplies the captions and
// values of its answer buttons. ComposeLetterText joins date line, title, greeting, body, closing
// and signature in that order, with the game's statistics added to the closing letter. The
// greeting, closing and signature lookups return an empty string for values outside their tables,
// so an unknown value drops that piece and leaves the rest intact.
constexpr int32_t kWelcomeSender = 7;

} // namespace

// The sender is tested before the mood, so letters from the welcome sender ignore mood altogether.
// Their greeting depends on difficulty, except for the welcome letter itself, which has a fixed
// one.
const char* LetterGreeting(int32_t id, int32_t mood, int32_t difficulty) {
    if (LetterSender(id) == kWelcomeSender) {
        if (id == kWelcomeLetterId) {
            return "Hello!\n\n";
        }
        constexpr const char* kByDifficulty[] = {"Hey again!\n\n", "Hello again!\n\n", "Greetings!\n\n",
                                                 "Greetings, skilled one.\n\n"};
        return (difficulty >= 0 && difficulty <= 3) ? kByDifficulty[difficulty] : "";
    }
    // Mood 5 greets with nothing at all; moods 6 and 7 with only the blank line.
    // clang-format off
    constexpr const char* kByMood[] = {"Sir,\n\n", "Dear Sir,\n\n", "To Mr. Engineer,\n\n", "Dear Mr. Engineer,\n\n",
                                       "Esteemed Mr. Engineer,\n\n", "", "\n\n", "\n\n"};
    // clang-format on
    return (mood >= 0 && mood <= 7) ? kByMood[mood] : "";
}

// Moods 5 to 7 have a greeting entry but no closing, so such a letter goes straight from the body
// to the signature.
const char* LetterClosing(int32_t mood) {
    constexpr const char* kByMood[] = {"", "Regards,\n\n", "Sincerely,\n\n", "Warm regards,\n\n",
                                       "With gratitude,\n\n"};
    return (mood >= 1 && mood <= 4) ? kByMood[mood] : "";
}

// Senders count from 1, hence the shift by one: sender 3 reads entry 2, Tobiah.
const char* LetterSignature(int32_t sender) {
    constexpr const char* kSignatures[] = {
        "Oberic", "Mr. Pellow", "Tobiah", "Feodor", "OILY OSWIN", "Regional Weather Office", "Corin", "???"};
    return (sender >= 1 && sender <= 8) ? kSignatures[sender - 1] : "";
}

std::string FinalStatisticsText(const FinalStatistics& statistics) {
    constexpr std::string_view kEnergyUnits[] = {"KWH", "MWH"};
    std::string text = "\n";
    text += " - Time played: " + FormatDuration(statistics.timePlayedS) + "\n";
    // Efficiency is held as a fraction, so 0.1234 prints as 12.3400%.
    text += " - Overall efficiency: " + FormatFixed(statistics.efficiency * 100.0, 4) + "%\n";
    // The energy is converted from joules first because the unit list starts at KWH.
    text += " - Power generated: " +
            FormatScaledUnits(statistics.energyServedJ / campaign::kJoulesPerKwh, kEnergyUnits, ",", 0, 1) + "\n";
    text += " - Unplanned outages: " + std::to_string(statistics.unplannedOutages) + "\n";
    text += " - Unplanned outage time: " + FormatDuration(statistics.unplannedOutageTimeS) + "\n";
    text += " - Funds: " + FormatMoney(statistics.fundsDollars, false, true) + "\n\n";
    text += "I hope you enjoyed the game!";
    return text;
}

std::string ComposeLetterText(const LetterFields& letter, int32_t difficulty, const FinalStatistics& statistics) {
    // Both start as empty strings so that the text can still be joined if the lookup leaves them
    // unset.
    const char* title = "";
    const char* body = "";
    GetLetterContent(letter.id, letter.variant, &title, &body);
    std::string text = LetterDateLine(letter.day);
    text += std::string("Re: ") + title + "\n\n";
    text += LetterGreeting(letter.id, letter.mood, difficulty);
    text += body;
    // The statistics belong to the body, so they go in before the closing and signature.
    if (letter.id == kClosingLetterId) {
        text += FinalStatisticsText(statistics);
    }
    text += "\n\n";
    text += LetterClosing(letter.mood);
    text += LetterSignature(LetterSender(letter.id));
    return text;
}

// Also serves as the range check for AnswerCaption, so a count must not exceed the captions of its
// type.
int32_t AnswerButtonCount(int32_t responseType) {
    switch (responseType) {
    case 1:
        return 2;
    case 2:
    case 4:
        return 1;
    case 3:
        return 4;
    default:
        return 0;
    }
}

const char* AnswerCaption(int32_t responseType, int32_t button) {
    // Rejects types without buttons too, as their count is 0. Type 2 has one button and therefore
    // reaches only ACCEPT.
    if (button < 0 || button >= AnswerButtonCount(responseType)) {
        return "";
    }
    switch (responseType) {
    case 1:
    case 2: {
        constexpr const char* kCaptions[] = {"ACCEPT", "REJECT"};
        return kCaptions[button];
    }
    case 3: {
        constexpr const char* kCaptions[] = {"EXPERT", "HARD", "NORMAL", "EASY"};
        return kCaptions[button];
    }
    default:
        return "READY";
    }
}

// For type 1, ACCEPT gives 0 and REJECT gives 1. For type 3 the value is the button's position,
// hardest first: EXPERT is 0 and EASY is 3. Single-button types give 0.
int32_t AnswerValue(int32_t responseType, int32_t button) {
    if (responseType == 1) {
        return button != 0 ? 1 : 0;
    }
    if (responseType == 3) {
        return button;
    }
    return 0;
}

std::string ClaimCaption(int64_t rewardField) {
    // The conversion to double comes before the multiplication, so a large reward cannot overflow
    // the integer; a field of 25 is passed on as 2500.
    return "CLAIM " + FormatMoney(static_cast<double>(rewardField) * 100.0, false, false);
}

} // namespace campaign_ui

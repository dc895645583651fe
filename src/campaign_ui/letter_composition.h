// Composition of a shown letter around its table text: date line, "Re: " title, greeting by mood, closing,
// signature, the closing statistics of the finished campaign, and the captions and answers of the letter's
// buttons. Pure functions; any thread. Returned char pointers are static text.
#pragma once

#include <cstdint>
#include <string>

namespace campaign_ui {

// The fields of a letter word that its text depends on.
struct LetterFields {
    int32_t id = 0;      // sender * 512 + index
    int32_t variant = 0; // 0..15
    int32_t mood = 2;    // 0..7
    int64_t day = 0;     // day number of delivery
};

// The campaign's frozen statistics that the closing letter lists.
struct FinalStatistics {
    double timePlayedS = 0.0;          // game s
    double efficiency = 0.0;           // 0..1
    double energyServedJ = 0.0;        // town joules
    int64_t unplannedOutages = 0;      // count
    double unplannedOutageTimeS = 0.0; // game s
    double fundsDollars = 0.0;         // the sum of the money totals
};

// The letter id of the welcome letter and of the closing statistics letter.
constexpr int32_t kWelcomeLetterId = 3584;
constexpr int32_t kClosingLetterId = 3585;

// Greeting with its blank line. The welcome sender greets by difficulty (0..3; none when not chosen), and its
// welcome letter always with "Hello!"; other senders greet by mood (0..4; nothing for 5, a blank line for 6, 7).
const char* LetterGreeting(int32_t id, int32_t mood, int32_t difficulty);

// Closing by mood with its blank line (1..4); nothing for other moods.
const char* LetterClosing(int32_t mood);

// Signature of a sender (1..8); empty for others.
const char* LetterSignature(int32_t sender);

// The closing letter's list of statistics, from its leading newline to its last line.
std::string FinalStatisticsText(const FinalStatistics& statistics);

// The whole text of a letter as the viewer lays it out; statistics are used only by the closing letter.
std::string ComposeLetterText(const LetterFields& letter, int32_t difficulty, const FinalStatistics& statistics);

// How many answer buttons (0..4) a response type shows, from button 0 on.
int32_t AnswerButtonCount(int32_t responseType);

// Caption of answer button 0..3 for a response type, empty where the button is not shown.
const char* AnswerCaption(int32_t responseType, int32_t button);

// The answer a click on button 0..3 sends: ACCEPT 0, REJECT 1; EXPERT 0, HARD 1, NORMAL 2, EASY 3; READY 0.
int32_t AnswerValue(int32_t responseType, int32_t button);

// Caption of the CLAIM button for a letter's reward field (hundreds of dollars): 12 is "CLAIM $1,200".
std::string ClaimCaption(int64_t rewardField);

} // namespace campaign_ui

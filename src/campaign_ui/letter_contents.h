// The fixed texts of every letter the townspeople send: a title and a body per letter id, up to four wordings
// chosen by the letter's variant. Pure lookups into static tables; any thread. The returned pointers are static
// text, valid for the program's life, and never freed.
#pragma once

#include <cstdint>

namespace campaign_ui {

// Letter ids are sender * 512 + index; senders 1..8 (mayor, training assistant, events organiser, antagonist,
// parts dealer, weather office, welcome sender, anonymous sender). Id 0 is no letter.
constexpr int32_t kLetterSenderShift = 9;
constexpr int32_t kLetterIdMask = 0x1FFF;   // 13 bits of id
constexpr int32_t kLetterVariantMask = 0xF; // 4 bits of variant

// Sender number of a letter id.
constexpr int32_t LetterSender(int32_t id) {
    return (id & kLetterIdMask) >> kLetterSenderShift;
}

// Response types: which answer buttons a letter offers.
constexpr int32_t kResponseNone = 0;
constexpr int32_t kResponseAcceptReject = 1;
constexpr int32_t kResponseDifficulty = 3;
constexpr int32_t kResponseReady = 4;

// Writes the title and body of letter id (13 bits) in its wording for variant (4 bits) to whichever of title and
// body is not null. One wording ignores the variant; two split it 0..7 / 8..15; three 0..7 / 8..11 / 12..15;
// four 0..3 / 4..7 / 8..11 / 12..15. An id the table does not hold, and id 0, give empty texts.
void GetLetterContent(int32_t id, int32_t variant, const char** title, const char** body);

// Whether the table holds letter id.
bool HasLetterContent(int32_t id);

// How many wordings letter id has (0 when the table does not hold it).
int32_t LetterWordingCount(int32_t id);

// The response type the senders give letter id (kResponseNone for unknown ids).
int32_t LetterResponseType(int32_t id);

} // namespace campaign_ui

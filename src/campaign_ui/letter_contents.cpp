// Lookup of the letter table: the sender's rows by id, the wording by variant. Any thread.
#include "campaign_ui/letter_contents.h"

#include "campaign_ui/letter_table.h"

namespace campaign_ui {

namespace {

// The row of letter id, or null when the table does not hold it.
const letters::LetterRow* FindRow(int32_t id) {
    // Limits id to 1..8191, so LetterSender's mask never drops a bit here. Without the upper bound
    // 8704 (8192 + 512) would lose its top bit and be served as letter 512. Negative ids stop here
    // too, before any bit arithmetic.
    if (id <= 0 || id > kLetterIdMask) {
        return nullptr;
    }
    // Starts empty; each case that goes on to the lookup below sets it to its sender's array.
    std::span<const letters::LetterRow> rows;
    // With id in range the sender comes out as 0..15. Ids 1..511 give 0 and ids from 4608 up give
    // 9..15; neither has a table, so both take the default branch.
    switch (LetterSender(id)) {
    case 1:
        rows = letters::MayorLetters();
        break;
    case 2:
        rows = letters::TrainerLetters();
        break;
    case 3:
        rows = letters::OrganiserLetters();
        break;
    case 4:
        rows = letters::AntagonistLetters();
        break;
    case 5:
        rows = letters::DealerLetters();
        break;
    case 6:
        rows = letters::WeatherOfficeLetters();
        break;
    case 7:
        rows = letters::WelcomeLetters();
        break;
    case 8:
        rows = letters::AnonymousLetters();
        break;
    default:
        return nullptr;
    }
    // The low nine bits are the position in the sender's array: 2565 is 5 * 512 + 5, so the
    // dealer's row 5.
    const size_t index = static_cast<size_t>(id & ((1 << kLetterSenderShift) - 1));
    // The size test must come first, since it keeps rows[index] in bounds. The id comparison then
    // catches a row that is out of its place: such a letter counts as not held instead of showing
    // another letter's text.
    if (index >= rows.size() || rows[index].id != id) {
        return nullptr;
    }
    return &rows[index];
}

// Counts the leading wordings that have a title. The first null title ends the count, so a wording
// placed after a gap is never chosen. The result is 0..4.
int32_t CountWordings(const letters::LetterRow& row) {
    int32_t count = 0;
    // The bound is tested before the element is read, because a row with all four wordings filled
    // has no null title to stop at.
    while (count < static_cast<int32_t>(row.wordings.size()) && row.wordings[count].title != nullptr) {
        ++count;
    }
    return count;
}

// The wording a variant picks among count wordings.
int32_t WordingIndex(int32_t count, int32_t variant) {
    // The mask brings any variant into 0..15, so the result is below count for counts of 1 to 4:
    // variant 16 acts as 0, and 17 as 1.
    const int32_t v = variant & kLetterVariantMask;
    switch (count) {
    case 2:
        return v < 8 ? 0 : 1;
    case 3:
        // An uneven split: eight of the sixteen variants take the first wording and four each take
        // the second and third. Variant 11 gives 1, variant 12 gives 2.
        return v < 8 ? 0 : (v < 12 ? 1 : 2);
    case 4:
        // Four equal groups of four variants: 9 / 4 is 2, the third wording.
        return v / 4;
    default:
        // Covers a count of 1, where the variant has no effect. A count of 0 also lands here,
        // which is why the caller checks for at least one wording before it uses the index.
        return 0;
    }
}

} // namespace

// Finds the row, counts its wordings and lets the variant pick one. Both outputs come from the
// same wording, so a title is never paired with the body of another. Letter 537 has two wordings,
// so variant 7 gives "Our debt is out of control!" and variant 8 gives "Cogsbury is sinking".
void GetLetterContent(int32_t id, int32_t variant, const char** title, const char** body) {
    const letters::LetterRow* row = FindRow(id);
    const letters::Wording* wording = nullptr;
    // A row without a titled wording is treated like a missing row, which leaves wording null and
    // makes both texts empty.
    if (row != nullptr && CountWordings(*row) > 0) {
        wording = &row->wordings[WordingIndex(CountWordings(*row), variant)];
    }
    // The title needs no null check of its own, because CountWordings only counts wordings that
    // have one. The body is not checked there, so a null body is turned into an empty text below.
    if (title != nullptr) {
        *title = (wording != nullptr) ? wording->title : "";
    }
    if (body != nullptr) {
        *body = (wording != nullptr && wording->body != nullptr) ? wording->body : "";
    }
}

// Tests for the row alone, not for its wordings: a row whose first title is null would count as
// held here while LetterWordingCount gives 0.
bool HasLetterContent(int32_t id) {
    return FindRow(id) != nullptr;
}

// Uses the same count as GetLetterContent, so it is the number of texts that the variants can
// reach, not the four slots of the row.
int32_t LetterWordingCount(int32_t id) {
    const letters::LetterRow* row = FindRow(id);
    return (row != nullptr) ? CountWordings(*row) : 0;
}

// The type belongs to the row, so all wordings of a letter offer the same buttons. Letter 528
// gives kResponseAcceptReject whatever its variant. A result of kResponseNone does not tell a
// letter without buttons from an unknown id; HasLetterContent does.
int32_t LetterResponseType(int32_t id) {
    const letters::LetterRow* row = FindRow(id);
    return (row != nullptr) ? row->responseType : kResponseNone;
}

} // namespace campaign_ui

// The rows of the letter table, one array per sender in its own file. Internal to the letter contents; static
// data, any thread.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace campaign_ui::letters {

struct Wording {
    const char* title = nullptr;
    const char* body = nullptr;
};

// One letter: its id, the response type its sender gives it and up to four wordings (unused ones null).
struct LetterRow {
    int32_t id;
    int32_t responseType;
    std::array<Wording, 4> wordings;
};

// Each sender's letters in index order, the first at index 0.
std::span<const LetterRow> MayorLetters();
std::span<const LetterRow> TrainerLetters();
std::span<const LetterRow> OrganiserLetters();
std::span<const LetterRow> AntagonistLetters();
std::span<const LetterRow> DealerLetters();
std::span<const LetterRow> WeatherOfficeLetters();
std::span<const LetterRow> WelcomeLetters();
std::span<const LetterRow> AnonymousLetters();

} // namespace campaign_ui::letters

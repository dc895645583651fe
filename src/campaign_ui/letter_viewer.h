// The campaign's letter card: one letter of the mailbox laid over the city map as a postcard with a date line,
// a "Re: " title, greeting, body, closing and signature, a CLAIM button for a letter that carries money and up to
// four answer buttons for a letter that asks a question. The mailbox tab hands it the selected letter every frame;
// it reads the campaign only through the interpolated snapshot and answers through bridge messages. Main thread.
#pragma once

#include "campaign/letter.h"
#include "campaign_ui/card_frame.h"
#include "graphics/game_object.h"
#include "graphics/text_instance_list.h"
#include "graphics/wrapped_text_fit.h"
#include "ui/bounds.h"

#include <array>
#include <cstdint>
#include <string>

class LabelButton;
class Message;

namespace campaign {

class GeneratorDlc;
struct GeneratorDlcSnapshot;

class LetterViewer : public GameObject {
public:
    static constexpr int32_t kAnswerButtonCount = 4;

    // Corner frames, close, CLAIM and answer buttons.
    void OnInitialize() override;
    // Places the buttons in the rectangle, lays the letter text out and sends the claim or answer of a click.
    // Runs every frame, shown or not.
    void Update(float dt) override;
    // The paper and the laid-out text.
    void Render() override;

    // The mailbox tab's choice this frame: a letter word, or the empty letter (id 0) to hide the card. A letter
    // with another sequence or id than the shown one turns the page (one page-flip sound) and forgets the claim
    // and answer already sent.
    void SetLetter(Letter letter);
    // The close button was clicked this frame (and is not disabled).
    bool WasCloseClicked() const;
    // The CLAIM button's world position (where the reward's money particles start).
    koMath::Vector GetClaimButtonPosition() const;
    // The postcard rectangle in local units; any size, zero included.
    void SetBounds(const Bounds& rectangle) { bounds = rectangle; }
    const Bounds& GetBounds() const { return bounds; }
    // The campaign whose snapshot is read and to which claims and answers go; null sends nothing.
    void SetMode(GeneratorDlc* campaignMode) { mode = campaignMode; }

    const Letter& GetLetter() const { return letter; }
    bool IsClaimSent() const { return claimSent; }
    bool IsAnswerSent() const { return answerSent; }
    LabelButton* GetClaimButton() const { return claimButton; }
    LabelButton* GetAnswerButton(int32_t index) const { return answerButtons[index]; } // 0..3
    LabelButton* GetCloseButton() const { return card.closeButton; }
    const TextInstanceList& GetTextRuns() const { return textRuns; }
    const std::string& GetText() const { return text; } // as composed by the last Update

private:
    // The whole letter text; greeting and closing statistics from the snapshot (none without one).
    std::string ComposeText(const GeneratorDlcSnapshot* snapshot) const;
    // The claim and the answer of this frame's clicks, for a letter still in the snapshot's mailbox.
    void SendClicks(const GeneratorDlcSnapshot& snapshot);
    // Onto the host's interface-to-simulation queue; freed at once when there is no host.
    void Send(Message* message);

    GeneratorDlc* mode = nullptr;
    std::string text;          // the composed letter, recomposed every Update
    TextInstanceList textRuns; // and laid out
    // The size and spacing the text was last fitted with, and the text and box (world units) it was fitted to.
    WrappedTextFit fit;
    std::string fittedText;
    float fittedWidth = -1.0f;
    float fittedHeight = -1.0f;
    // Children (owned by the application's object lists).
    LabelButton* claimButton = nullptr;
    std::array<LabelButton*, kAnswerButtonCount> answerButtons{};
    CardFrame card; // corner frames and the close button
    Letter letter;  // the empty letter until the tab chooses one
    bool claimSent = false;
    bool answerSent = false;
    Bounds bounds;
};

} // namespace campaign

// The end credits: a long table of centred lines rolled up the screen over 144 s to the end-credits music,
// then a closing message. A fixed pool of labels is recycled as lines scroll in at the bottom and out at the
// top, so the table's length costs no labels. The owner shows and hides it; every showing starts from the top.
// Main thread only.
#pragma once

#include "graphics/game_object.h"
#include "graphics/transform.h"

#include <cstdint>
#include <string>
#include <vector>

class TextLabel;
struct SoundPlayback;

struct CreditLine {
    float TextSize = 0.0f; // reference px (a 1080 px high screen)
    float X = 0.0f;        // centre of the line
    float Y = 0.0f;        // in the scrolling frame: 0 at the top, negative downward
    bool IsSpacer = false; // an empty gap; never gets a label
    std::string Text;
};

class CreditsScreen : public GameObject {
public:
    static constexpr int32_t kLabelCount = 128;
    static constexpr float kRollDuration = 144.0f;     // s until the end of the table reaches the centre
    static constexpr float kFinishTime = 154.0f;       // s
    static constexpr float kReferenceHeight = 1080.0f; // px the table is laid out for
    static constexpr float kStartDepth = 800.0f;       // reference px below the centre where the table starts
    static constexpr int32_t kTesterCount = 49;
    static constexpr int32_t kSupporterCount = 2442;

    bool IsFinished() const { return Time >= kFinishTime; }

    void OnInitialize() override;    // the label pool, the table and the closing message
    void Process(float dt) override; // starts the music on the first visible frame
    void Update(float dt) override;
    void OnDestroy() override;

    std::vector<CreditLine> Lines;
    std::vector<TextLabel*> LabelPool;    // hidden, free
    std::vector<TextLabel*> ActiveLabels; // showing lines, in table order
    TextLabel* ThankYouLabel = nullptr;
    Transform ScrollFrame;          // hangs from the screen's transform; the pooled labels hang from it
    float Time = 0.0f;              // s since the credits became visible
    float ContentHeight = 0.0f;     // reference px; the (negative) y of the end of the table
    size_t NextLine = 0;            // next table line to show
    SoundPlayback* Music = nullptr; // held record of the playing music, or none
    bool MusicMissing = false;      // its file could not be read: not tried again

private:
    void AddText(std::string text, float size, float x = 0.0f);
    void AddSpacer(float height);
    void BuildTable();
    void StopMusic();
    void ReturnLabel(TextLabel* label);
};

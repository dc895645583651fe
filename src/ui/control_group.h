// The frame around a group of controls on a panel: a thin outline around a rectangle its owner assigns, a title
// strip at the top with the title at the left and up to two small buttons at the right ("RESET" shown, the second
// hidden until an owner shows it), and a separator under the strip. A compact group shows only the outline.
// Main thread only.
#pragma once

#include "graphics/game_object.h"
#include "ui/bounds.h"
#include "ui/label_button.h"
#include "ui/text_label.h"

#include <cstdint>
#include <string_view>

class ControlGroup : public GameObject {
public:
    static constexpr float kTitleStripHeight = 0.0075f; // panel units
    static constexpr int32_t kButtonCount = 2;

    void OnInitialize() override; // the title and the two buttons
    void Update(float dt) override;
    void Render() override;

    void SetTitle(std::string_view text) { TitleLabel->SetText(text); }
    // Button index (0 or 1) raised Clicked this frame and is not disabled; false for any other index.
    bool WasButtonClicked(int32_t index) const;
    // The title strip: the top kTitleStripHeight of Rect, reaching below a shorter Rect.
    Bounds GetTitleStrip() const;

    bool Compact = false; // outline only
    LabelButton* GroupButtons[kButtonCount] = {};
    Bounds Rect;                     // in the parent's space, written by the owner
    TextLabel* TitleLabel = nullptr; // child
};

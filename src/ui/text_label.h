// Text on screen for every scene and widget: a text object laid out once at unit size and re-laid out only when
// something the layout depends on changes; each frame its glyphs are only re-coloured and re-placed. Main thread.
#pragma once

#include "graphics/game_object.h"
#include "graphics/math_helpers.h"
#include "graphics/text_instance_list.h"
#include "ui/bounds.h"
#include "ui/widget_support.h"

#include <cstdint>
#include <string>
#include <string_view>

class GeometryTextRenderer;

class TextLabel : public GameObject {
public:
    enum Mode : int32_t { kSingleLine = 0, kCentered = 1, kRightAligned = 2, kJustified = 3 };

    // A label queued and initialised on the application, with no parent until the caller links it.
    static TextLabel* Create(GameApplication* application);

    // Stores the text; a layout follows only when it differs.
    void SetText(std::string_view text);
    // Stores the height (local units); a layout follows only when it differs and the wrap width, measured in
    // text heights, depends on it (WordWrap or the justified mode).
    void SetTextHeight(float height);
    // Where the layout origin lies relative to the pivot: the mode's top corner (top left, top centre or top
    // right) of the box placed around the pivot by Anchor, the first line hanging one text height below the top
    // edge when the box has a height. x and y of the result.
    koMath::Vector GetAnchorOffset() const;
    // Lays the text out when Relayout is set and the height is positive. A height of 0 or less empties the glyphs
    // and keeps Relayout set, so the text is laid out as soon as the height becomes positive.
    void UpdateLayout();
    void Render() override;

    koMath::Vector Color{1.0f, 1.0f, 1.0f, 1.0f}; // linear RGBA
    GeometryTextRenderer* TextRenderer = nullptr; // null: the interface renderer in screen space, else the main one
    float BoxWidth = 0.0f;                        // layout box (local units); 0 means none
    float BoxHeight = 0.0f;
    float TextHeight = 0.0025f;               // height of one line, local units
    float LineSpacing = 1.5f;                 // line advance in text heights
    int32_t DrawingLayer = kDefaultDrawLayer; // passed on to the glyphs as 16 bits
    std::string Text;                         // lines separated by "\n"
    int32_t LayoutMode = kSingleLine;
    ::Anchor Anchor{0.0f, 0.0f}; // the pivot's place in the box, as fractions of its width and height
    Bounds LaidOutBounds;        // of the last layout, in text heights
    TextInstanceList Instances;  // the laid-out glyphs, at unit size
    bool WordWrap = false;       // single-line mode only: wrap into the box width
    bool Relayout = false;       // set by every change that needs a new layout; owners that write the layout
                                 // fields directly set it themselves
};

// A holder of one label with a countdown that tells its owner when the text may be rewritten, so fast-changing
// numbers are formatted at most once per period. Owner protocol: when IsDue, clear Armed and write the text.
class TimedUpdateLabel : public GameObject {
public:
    void OnInitialize() override; // the child label; due at once
    void Process(float dt) override;
    bool IsDue() const { return Armed && Countdown == 0.0; }

    TextLabel* ChildLabel = nullptr;
    double Countdown = 0.0; // s
    bool Armed = false;
    float Period = 1.0f / 60.0f; // s
};

// A self-drawing single text with its own optional filled box and outline, fitted to a rectangle.
class Label : public GameObject {
public:
    void Render() override;
    // Width and height the rectangle's, raised to the minimums; text size 0.35 x height; centred on the rectangle.
    void FitToRect(const Bounds& bounds, float minWidth, float minHeight);

    koMath::Vector TextColor{1.0f, 1.0f, 1.0f, 1.0f}; // with UseCustomColors
    koMath::Vector FillColor{1.0f, 1.0f, 1.0f, 1.0f};
    bool UseCustomColors = false; // false: palette colours
    GeometryTextRenderer* TextRenderer = nullptr;
    float Width = 0.0f; // box centred on the origin, local units
    float Height = 0.0f;
    float TextSize = 0.0025f;
    float FrameThickness = 0.0001f;
    int32_t DrawingLayer = kDefaultDrawLayer;
    bool DrawFrame = true;
    bool DrawFill = true;
    bool Centered = false; // centred lines instead of one line from a small indent
    std::string Text;
};

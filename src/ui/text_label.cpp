// Text labels: lazy layout at unit size, placement by anchor, the timed holder and the self-drawing label.
#include "ui/text_label.h"

#include "app/game_application.h"
#include "graphics/geometry_generator.h"
#include "graphics/geometry_text_renderer.h"
#include "kos_color.h"

#include <cmath>

namespace {

// The layout state a label starts from, whatever the renderer's other users left in it.
void ResetLayoutState(GeometryTextRenderer* renderer, float lineSpacing) {
    // Size 1 and a cursor at the origin make the stored glyphs independent of the label's place
    // and height, which TextLabel::Render supplies when drawing. White is likewise a placeholder
    // until Render sets the colour.
    renderer->Size = 1.0f;
    renderer->LineSpacing = lineSpacing;
    renderer->CursorX = 0.0f;
    renderer->CursorY = 0.0f;
    renderer->Color = 0xFFFFFFFF;
    renderer->HorizontalFactor = 0.95f;
    renderer->KerningFactor = 1.0f;
    renderer->MonospaceBlend = 0.0f;
}

koMath::Vector LabelWithAlpha(koMath::Vector color, float alphaFactor) {
    return {color.x, color.y, color.z, color.w * alphaFactor};
}

} // namespace

// ---- TextLabel ----

TextLabel* TextLabel::Create(GameApplication* application) {
    auto* label = new TextLabel();
    application->AddObject(label);
    label->Initialize(application);
    return label;
}

void TextLabel::SetText(std::string_view text) {
    if (text != Text) {
        Relayout = true;
        Text = text;
    }
}

void TextLabel::SetTextHeight(float height) {
    // Height matters to the layout only where lines are broken to fit the box: a width of 300
    // holds 15 units at height 20 but 10 at height 30. Other layouts are simply scaled when drawn.
    if (height != TextHeight && (WordWrap || LayoutMode == kJustified)) {
        Relayout = true;
    }
    TextHeight = height;
}

koMath::Vector TextLabel::GetAnchorOffset() const {
    float kx = 0.0f;
    float ky = 1.0f;
    switch (LayoutMode) {
    case kSingleLine:
    case kJustified:
        break;
    case kCentered:
        kx = 0.5f;
        break;
    case kRightAligned:
        kx = 1.0f;
        break;
    default:
        ky = 0.0f;
        break;
    }
    const float w = BoxWidth;
    const float h = BoxHeight;
    // For a centred label with Anchor 0.5, 0.5, a box of 200 x 100 and text height 20, x is -100 +
    // 100 = 0 and y is -50 + 100 - 20 = 30. The first line thus starts one text height below the
    // box's top edge at 50. A box without height skips that step down.
    float y = -h * Anchor.y + h * ky;
    if (h != 0.0f) {
        y -= TextHeight;
    }
    return {-w * Anchor.x + w * kx, y, 0.0f, 0.0f};
}

void TextLabel::UpdateLayout() {
    GeometryTextRenderer* renderer = ChooseTextRenderer(*this, TextRenderer);
    // Written as a negation so that NaN is caught as well. Leaving here also keeps the divisions
    // by TextHeight below from seeing 0, and the raised flag brings the text back once the height
    // is positive.
    if (!(TextHeight > 0.0f)) {
        Instances.ClearOwnedPointers();
        Relayout = true;
        return;
    }
    // Without a renderer Relayout stays set, so the layout is tried again on the next call.
    if (!Relayout || renderer == nullptr) {
        return;
    }
    Instances.ClearOwnedPointers();
    ResetLayoutState(renderer, LineSpacing);
    // The box is converted to text heights because the layout runs at size 1; its height is
    // negative since lines run downwards.
    const koMath::Vector wrapBox{0.0f, -BoxHeight / TextHeight, BoxWidth / TextHeight, 1.0f};
    koMath::Vector laidOut{};
    switch (LayoutMode) {
    case kSingleLine:
        if (WordWrap) {
            laidOut = renderer->DrawWrapped(Text, wrapBox, false, &Instances);
        } else {
            GeometryTextRenderer::StringOptions options;
            options.list = &Instances;
            laidOut = renderer->DrawString(Text, options);
        }
        break;
    case kCentered:
        laidOut = renderer->DrawLinesCentered(Text, &Instances);
        break;
    case kRightAligned:
        laidOut = renderer->DrawLinesRightAligned(Text, &Instances);
        break;
    case kJustified:
        laidOut = renderer->DrawWrapped(Text, wrapBox, true, &Instances);
        break;
    default:
        break;
    }
    LaidOutBounds = Bounds::FromRect(laidOut);
    Relayout = false;
}

void TextLabel::Render() {
    UpdateLayout();
    GeometryTextRenderer* renderer = ChooseTextRenderer(*this, TextRenderer);
    if (renderer == nullptr) {
        return;
    }
    // Colour and opacity are applied to the finished glyphs on every draw, so a fade needs no new
    // layout.
    Instances.SetColor(LabelWithAlpha(Color, GetEffectiveOpacity()));
    Instances.SetLayer(static_cast<int16_t>(DrawingLayer));
    // The w of 0 leaves out the translation, so the length of this vector is the scale along x: at
    // scale 2 a text height of 10 becomes 20.
    const koMath::Vector axis = transform.LocalToWorld({1.0f, 0.0f, 0.0f, 0.0f});
    const float worldHeight = TextHeight * std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    const koMath::Vector offset = GetAnchorOffset();
    const koMath::Vector origin = transform.LocalToWorld({offset.x, offset.y, 0.0f, 1.0f});
    renderer->AddGlyphInstances(Instances, origin.x, origin.y, worldHeight);
}

// ---- TimedUpdateLabel ----

void TimedUpdateLabel::OnInitialize() {
    ChildLabel = AddChild<TextLabel>();
    Countdown = 0.0;
    // Starting armed with a countdown of 0 means the time has already run out at the first
    // Process. Clearing Armed starts a new period.
    Armed = true;
}

void TimedUpdateLabel::Process(float dt) {
    if (!Armed) {
        Armed = true;
        Countdown = Period;
    }
    // The frame that reloads the countdown also counts: a Period of 1 with dt 0.02 leaves 0.98.
    Countdown = std::fmax(Countdown - dt, 0.0);
}

// ---- Label ----

void Label::FitToRect(const Bounds& bounds, float minWidth, float minHeight) {
    FitBoxToRect(this, {&Width, &Height, &TextSize}, bounds, minWidth, minHeight, 1.0f);
}

void Label::Render() {
    GeometryGenerator* geometry = GetGeometryGenerator();
    const koMath::Vector text = UseCustomColors ? TextColor : app->GetColor(2);
    const koMath::Vector fill = UseCustomColors ? FillColor : app->GetColor(1);
    const koMath::Vector outline = UseCustomColors ? TextColor : koMath::Vector{1.0f, 1.0f, 1.0f, 1.0f};
    const float opacity = GetEffectiveOpacity();
    if (geometry != nullptr) {
        geometry->StartShape();
        if (DrawFill) {
            // The fill is one vertical line, as long as the label is high and as thick as it is
            // wide.
            geometry->GenerateLine({fill, fill, fill, 0.0f, -Height / 2, 0.0f, Height / 2, 0.0f, Width, 1, false});
        }
        if (DrawFrame) {
            geometry->GenerateFrame({0.0f, 0.0f, Width, Height, FrameThickness, LabelWithAlpha(outline, 0.75f)});
        }
        DrawWidgetShape(this, geometry->EndShape(), opacity, DrawingLayer, GetStageFlags(*this));
    }

    GeometryTextRenderer* renderer = ChooseTextRenderer(*this, TextRenderer);
    if (renderer == nullptr) {
        return;
    }
    // The renderer is shared, so the layer is put back after drawing; otherwise later text would
    // land on this label's layer.
    const int32_t savedLayer = renderer->TextLayer;
    renderer->Color = koColor::LinearToSrgbPacked(LabelWithAlpha(text, opacity));
    renderer->TextLayer = DrawingLayer;
    renderer->Size = TextSize;
    const float startX = Centered ? 0.0f : 10.0f * FrameThickness;
    // Starting half a text size below the origin centres a single line vertically: a TextSize of
    // 20 gives y = -10.
    const koMath::Vector start = transform.LocalToWorld({startX, -TextSize / 2, 0.0f, 1.0f});
    renderer->CursorX = start.x;
    renderer->CursorY = start.y;
    if (Centered) {
        renderer->DrawLinesCentered(Text);
    } else {
        renderer->DrawString(Text);
    }
    renderer->TextLayer = savedLayer;
}

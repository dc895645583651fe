// Base of everything the game draws or lets the player click. All objects sit in the application's one flat
// list; on top of it they form a tree (parent link, children) that carries opacity, hiding, screen-space
// drawing, pause behaviour, interaction state, size scale and deletion down to the descendants. Main thread only.
//
// Sections: virtual operations | tree | inherited queries | interaction animation | frame wrappers | drawing and
// positions | fields
#pragma once

#include "graphics/pulse_follower.h"
#include "graphics/smoothed_value.h"
#include "graphics/transform.h"

#include <cstdint>
#include <string_view>
#include <vector>

class GameApplication;
class GeometryGenerator;
class GeometryTextRenderer;
class TextInstanceList;

// Interaction states 0 to 9; subclasses name them. 0, 1 and 8 take input.
namespace InteractionStates {
inline constexpr int32_t kCount = 10;
bool IsInteractive(int32_t state);   // 0, 1, 8
bool IsHighlighted(int32_t state);   // 1, 2, 4: highlight target 1 and the highlight pulse on
bool IsActive(int32_t state);        // 5, 7, 8, 9: active target 1 and the active pulse on
int32_t DisabledTwin(int32_t state); // while the mode is paused: 0 -> 3, 1 -> 2, 8 -> 9, others unchanged
} // namespace InteractionStates

class GameObject {
public:
    GameObject();
    virtual ~GameObject(); // releases the children list only: objects are owned by the application's lists
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // ---- Virtual operations, called by the application's frame loop (base versions do nothing) ----

    virtual void OnActivate() {}                           // once, when moved from the pending queue to the active list
    virtual void BeginFrame() {}                           // every frame, after activation and removal
    virtual bool WantsScroll() { return false; }           // asked every frame to choose the scroll target
    virtual void Scroll(float amount) {}                   // wheel change x 0.001
    virtual void ScrollSteps(int32_t steps) {}             // raw wheel change
    virtual bool HitTest() { return false; }               // the mouse is over the object
    virtual bool Press() { return false; }                 // a press captured this object (result ignored)
    virtual bool Release(bool cancelled) { return false; } // the capture ended; true when it counts as a click
    virtual void HoverEnter() {}                           // became the hovered object
    virtual void OnInitialize() {}    // from Initialize, app set but no parent yet: build children here
    virtual void Process(float dt) {} // s; visible objects that may run
    virtual void Update(float dt) {}  // s; every object not deleted
    virtual void Render() {}          // visible objects
    virtual void LateRender() {}      // every object, after all Render calls
    virtual void OnDestroy() {}       // just before the frame loop deletes the object

    // ---- Tree ----

    // Stores the application, runs OnInitialize, then resets the interaction animation.
    void Initialize(GameApplication* application);
    // Creates a child: constructed, queued on the application, initialised (its OnInitialize sees no parent),
    // then linked (transform parent, dirty mark, children, parent). The child lives until the frame loop removes
    // it after it was marked deleted.
    template <class T> T* AddChild() {
        T* child = new T();
        QueueAndInitialize(child);
        LinkChild(child);
        return child;
    }
    // Marks this object deleted with all its descendants; the frame loop removes them next frame.
    void Delete();
    // Marks every descendant deleted (not this object) and flags their parents for a purge.
    void DestroyChildren();
    // When flagged, drops deleted children from the list, keeping the order of the rest.
    void PurgeDeletedChildren();

    // ---- Inherited queries (each walks up the parent chain) ----

    float GetEffectiveOpacity() const; // product of the opacities up the chain
    // Hidden, or below 0.001 effective opacity, or under a hidden ancestor.
    bool IsHidden() const;
    bool IsRunningWhilePaused() const; // RunsWhilePaused on this object or an ancestor
    bool IsDisabledWhenPaused() const; // DisableWhenPaused on this object or an ancestor
    bool IsScreenSpace() const;        // ScreenSpace on this object or an ancestor
    int32_t GetEffectiveLayer() const; // sum of the layers up the chain, saturated to the int32 range
    float GetEffectiveSizeScale() const;
    // The larger of the own and the parent's state; while the mode is paused under DisableWhenPaused the
    // interactive states map to their disabled twins.
    int32_t GetInteractionState() const;
    bool ContainsCapturedObject() const; // this object or a descendant is the application's captured object
    bool ContainsHoveredObject() const;

    // ---- Interaction animation ----

    float GetActivePulse() const { return ActivePulse.output.value; }
    float GetHighlightPulse() const { return HighlightPulse.output.value; }
    // Brightness factor 0..1 from the lit amount, the presence and the active suppression (each 0..1).
    float GetHighlightBrightness(float lit, float presence, float activeSuppression) const;
    // Sets the amounts' targets and switches the pulses from the effective state; `immediate` jumps there and
    // does the same for every descendant.
    void UpdateInteractionAnimation(bool immediate);

    // ---- Frame wrappers ----

    void RunUpdate(float dt);
    void RunProcess(float dt); // follows the blinkers, steps the animation, then Process
    void RunRender();          // nothing when hidden, else the shaders' object state reset, then Render
    void RunLateRender();

    // ---- Drawing and positions ----

    GeometryGenerator* GetGeometryGenerator() const;
    // The shaders' object transform becomes this object's world matrix; draws queued afterwards use it.
    void ApplyObjectTransform();
    GeometryTextRenderer* GetTextRenderer() const;   // main stage
    GeometryTextRenderer* GetUiTextRenderer() const; // interface stage

    // Text through a renderer (null: the main-stage one; nothing is drawn without any). Each sets the
    // renderer's size and cursor, then lays the text out from there. Rectangles are in local space (min x,
    // min y, max x, max y); points passed in are world positions and used unchanged.
    // One line at min x + xOffset, its baseline band centred vertically; returns the world point it starts at.
    koMath::Vector DrawTextInBox(std::string_view text, koMath::Vector rect, float size, float xOffset,
                                 GeometryTextRenderer* renderer = nullptr);
    // One line from the point, into the list instead of this frame when one is given.
    void DrawTextAt(std::string_view text, koMath::Vector point, float size, GeometryTextRenderer* renderer = nullptr,
                    TextInstanceList* list = nullptr);
    // Lines centred on the rectangle's middle, the first line's band centred vertically.
    void DrawTextLinesInBox(std::string_view text, koMath::Vector rect, float size,
                            GeometryTextRenderer* renderer = nullptr);
    // Lines centred on, or ending at, the point's x.
    void DrawTextLinesAt(std::string_view text, koMath::Vector point, float size,
                         GeometryTextRenderer* renderer = nullptr);
    void DrawTextLinesRightAligned(std::string_view text, koMath::Vector point, float size,
                                   GeometryTextRenderer* renderer = nullptr);
    // The mouse in local space: from the screen-centre offset in pixels for screen-space objects, else from
    // the mouse's world position. x and y of the result.
    koMath::Vector GetLocalMousePosition();
    // A rectangle (min x, min y, max x, max y) or point relative to the object's origin, snapped to the
    // application's pixel grid in world space and returned relative to the origin again.
    koMath::Vector SnapRectToPixels(koMath::Vector rect);
    koMath::Vector SnapPointToPixels(koMath::Vector point);
    // Origin + point rounded to whole units, plus 0.5 on an axis whose screen size in pixels is even.
    koMath::Vector SnapToPixelCenter(koMath::Vector point);

    // ---- Fields ----

    GameObject* parent = nullptr;   // not owned
    GameApplication* app = nullptr; // set by Initialize
    int32_t InteractionState = 0;   // 0..9, set by subclasses
    SmoothedValue ActiveAmount;     // follows 1 in the active states
    SmoothedValue HighlightAmount;  // follows 1 in the highlighted states
    PulseFollower ActivePulse;      // shown while active
    PulseFollower HighlightPulse;   // shown while highlighted
    Transform transform;
    bool DisableWhenPaused = false; // interactive states of this subtree turn disabled while the mode is paused
    bool Deleted = false;           // removed by the frame loop next frame
    bool Hidden = false;            // hides this subtree
    bool RunsWhilePaused = false;   // this subtree processes and takes input while the application is paused
    bool ScreenSpace = false;       // this subtree is placed in pixels from the screen centre
    bool InteractiveWhenHidden = false;
    bool UsesRightButton = false;
    bool NeedsAlt = false;      // hit only while Alt is held
    bool PurgeChildren = false; // the children list holds deleted objects
    bool Silent = false;        // widgets below suppress their hover sound
    bool InputBlocked = false;  // buttons below refuse hit tests
    int32_t Layer = 0;          // drawing layer, summed up the chain
    int32_t InputPriority = 0;  // highest wins; ties go to the later object in the active list
    float Opacity = 1.0f;
    float SizeScale = 1.0f;
    int32_t HoverCursor = 0;           // koCursorShape while hovered
    int32_t PressCursor = 0;           // koCursorShape while captured
    std::vector<GameObject*> children; // insertion order; not owned

private:
    void QueueAndInitialize(GameObject* child);
    void LinkChild(GameObject* child);
    bool Contains(const GameObject* target) const;
    koMath::Vector GetOriginInWorld();
    // The renderer to use (the main-stage one for null), with its size and cursor set; null when there is none.
    GeometryTextRenderer* PlaceText(GeometryTextRenderer* renderer, float size, koMath::Vector point) const;
};

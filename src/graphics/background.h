// The backdrop behind every scene: the current mode's view rectangle filled with the background colour, bands
// in the palette's first colour over the screen outside it, and the scene lights of both stages fading in over
// the first two seconds. Main thread only.
#pragma once

#include "graphics/fader.h"
#include "graphics/game_object.h"

class Background : public GameObject {
public:
    static constexpr float kFadeInSeconds = 2.0f;

    void OnInitialize() override; // the lights start dark
    void Update(float dt) override;
    void Render() override;

    Fader fader;
};

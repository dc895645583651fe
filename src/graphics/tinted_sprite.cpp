// The shade colours of the sprites. Main thread only.
#include "graphics/tinted_sprite.h"

#include "app/game_application.h"
#include "graphics/math_helpers.h"

koMath::Vector ShadeColor(const GameApplication* app, float shade) {
    return LerpColor(app->GetColor(1), app->GetColor(2), shade);
}

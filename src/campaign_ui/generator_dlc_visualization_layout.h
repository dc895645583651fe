// Where the campaign scene puts its views: a 6 x 3 grid over the view rectangle (inset by 0.01, never past the
// opposite edge), with the city map's column shifted under the engine's crankshaft. Pure arithmetic in the
// scene's own frame, centred on the view rectangle. Main thread (no state).
#pragma once

#include "ui/bounds.h"

namespace campaign {

struct GeneratorDlcLayout {
    float columnWidth = 0.0f;
    float rowHeight = 0.0f;
    Bounds cityCell;         // the city map's cell (and the viewers'), centred under the crankshaft
    float generatorX = 0.0f; // centre of cell (5, 1): the generator picture
    float generatorY = 0.0f;
    float gaugeX = 0.0f; // centre of cell (5, 0): the speed gauge
    float gaugeY = 0.0f;
    float spanWidth = 0.0f; // the power lines' span, from the city map's right edge to the generator column
    float powerlineX = 0.0f;
    float powerlineY = 0.0f;
    float transmissionX = 0.0f; // the transmission group (row 1) and the shifter border (row 0) share this x
    float transmissionY = 0.0f;
    float shifterY = 0.0f;
    Bounds panelRect; // the control panel: left of the city map in the bottom row; never negative in size
};

// viewRect: the view rectangle in the scene's frame; crankX: the crankshaft's x in that frame.
GeneratorDlcLayout ComputeGeneratorDlcLayout(const Bounds& viewRect, float crankX);

} // namespace campaign

// How vertex and instance data feed a vertex shader; the back end holds the API layout. Main thread.
#pragma once

#include "kos_object.h"

class koInputLayout : public koContextObject {
public:
    explicit koInputLayout(int32_t api) : koContextObject("INPUT_LAYOUT", api) {}
};

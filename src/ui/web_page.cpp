// Opening web pages through SDL, which asks the desktop's URL handler directly.
#include "ui/web_page.h"

#include <SDL2/SDL.h>

void OpenWebPage(const char* address) {
    if (address != nullptr) {
        SDL_OpenURL(address);
    }
}

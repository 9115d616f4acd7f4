#include "foundation/boot/DisableSleep.h"

#include <SDL.h>

using namespace engine;

void DisableSleep::Start() {
    // The desktop's equivalent of a screen sleep time-out of 0.
    SDL_DisableScreenSaver();
}

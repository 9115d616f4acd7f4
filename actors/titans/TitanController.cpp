#include "actors/titans/TitanController.h"

using namespace engine;

namespace Korvane {

void TitanController::OnEnable() {
    _lastTitan.KeepLast(*this);
}

} // namespace Korvane

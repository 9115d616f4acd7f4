#include "actors/titans/TitanController.h"

using namespace engine;

namespace Korvane {

void TitanController::OnEnable() {
    _lastTitan = Ref<TitanController>(this);
}

} // namespace Korvane

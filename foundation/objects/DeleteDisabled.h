#pragma once

#include "engine/core/Component.h"

// A development marker with no behaviour in play.
class DeleteDisabled final : public engine::Component {};

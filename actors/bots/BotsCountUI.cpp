#include "actors/bots/BotsCountUI.h"

#include "actors/bots/BotLimiter.h"
#include "engine/core/Format.h"
#include "engine/ui/Text.h"

namespace Korvane::UI {

void BotsCountUI::Update() {
    // The cap minus one is what the read-out has always shown.
    if (Text* text = _countTMP.get())
        text->SetText(Format(kFormat, Bots::BotLimiter::CurrentBotsCount.get(),
                             Bots::BotLimiter::MaxBotsCount.get() - 1));
}

} // namespace Korvane::UI

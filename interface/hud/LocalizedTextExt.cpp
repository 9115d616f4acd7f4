/*
 * Loads the localisation table through the platform services and keeps a text in step with it by
 * subscribing to its language event.
 */
#include "interface/hud/LocalizedTextExt.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Services.h"
#include "engine/ui/Text.h"

using namespace engine;

void LocalizationRead::Start() {
    Services::Current().localization().Read();
}

void LocalizedTextExt::Start() {
    // The first text is written here because the subscription only covers later changes.
    Localize();
    LocalizationTable& table = Services::Current().localization();
    _languageChanged = Subscription(
        table.OnLanguageChanged, table.OnLanguageChanged.Add(this, [this](std::string_view) { Localize(); }));
}

void LocalizedTextExt::OnDestroy() {
    // The handler captures this object, so it must not outlive it.
    _languageChanged.Reset();
}

void LocalizedTextExt::Localize() {
    Text* text = gameObject().GetComponent<Text>();
    if (!text) return;
    std::vector<FormatArg> inserts;
    inserts.reserve(_inserts.size());
    for (const std::string& insert : _inserts)
        inserts.push_back(detail::MakeFormatArg(insert));
    text->SetText(Services::Current().localization().LocalizeWith(LocalizationKey, inserts));
}

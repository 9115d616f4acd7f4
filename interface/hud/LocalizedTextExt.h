#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Format.h"

#include <string>
#include <vector>

// Loads the localisation table when it starts.
class LocalizationRead : public engine::Behaviour {
public:
    void Start() override;
};

// A text that follows the language: the localised key with its inserts, written again at
// every change of language.
class LocalizedTextExt : public engine::Behaviour {
public:
    std::string LocalizationKey;
    std::vector<std::string> _inserts;

    void Localize();

    void Start() override;
    void OnDestroy() override;

private:
    engine::Subscription _languageChanged;
};

#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Static.h"
#include "foundation/data/Sheet.h"

#include <filesystem>
#include <string>
#include <vector>

// Keeps the remote parameter sheets current: compares the remote version with the
// cached one, downloads the changed sheets into "/Sheets/" of the persistent data
// folder, and parses them into two static tables (numbers and offer texts). Without
// network, or when the versions agree, it reads the cached copies, and without those
// the sheets bundled with the game.
class DataUpdater : public engine::Behaviour {
public:
    std::string TableId;
    Korvane::Sheet ParametersSheet;
    Korvane::Sheet OffersSheet;
    std::string UrlPattern; // unused: the link comes from the configuration

    static bool Synced() { return _synced; }
    static void SetSynced(bool value) { _synced = value; }
    static inline engine::Static<engine::Event<>> OnSynced;
    static int dataVersion() { return _dataVersion; }

    // The first number of the row, or the lowest finite float when there is none.
    static float GetValue(std::string_view id);
    // The row, or nullptr when not synced or unknown.
    static const std::vector<float>* GetData(std::string_view id);
    static const std::vector<std::string>* GetStringData(std::string_view id);
    static std::filesystem::path GetSheetPath(const Korvane::Sheet& sheet);

    void Sync();
    void Awake() override;

private:
    engine::Routine SyncRoutine();
    static void ReadTables(const Korvane::Sheet& parameters, const Korvane::Sheet& offers);

    static inline engine::Static<int> _dataVersion{0};
    static inline engine::Static<Korvane::Sheet::NumberTable> _remoteData;
    static inline engine::Static<Korvane::Sheet::TextTable> _remoteStringData;
    static inline engine::Static<bool> _synced{false};
    static inline engine::Static<bool> _tablesRead{false};
};

namespace Korvane {

// Keeps the localisation sheets current the same way, in "/Localization/", and
// chooses the language.
class LocalizationSyncRuntime : public Behaviour {
public:
    std::string TableId;
    std::vector<Sheet> Sheets;
    std::string UrlPattern; // unused

    static int locVersion() { return _locVersion; }

    void Awake() override;

private:
    Routine SyncRoutine();
    static void ReadTableAndChooseLanguage();

    static inline Static<int> _locVersion{0};
};

} // namespace Korvane

#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Vector.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class FeedbackPlayer;

// One step of a feedback sequence (a sound, a burst of particles, a camera shake...). Entries
// belong to their player. Each has an active flag read when the sequence starts (an inactive
// entry is skipped, and a skipped pause holds nothing), a label for finding and logging it, and
// a delay after its turn comes.
class FeedbackEntry {
public:
    virtual ~FeedbackEntry() = default;

    bool active = true;
    std::string label;
    float delay = 0;

    // A short name of the entry's kind ("Sound", "Pause"...).
    virtual const char* kind() const = 0;
    // How long the entry runs once started (asked right after it started).
    virtual float duration() const { return 0; }
    // A blocking entry holds the entries after it until it has run its duration.
    virtual bool blocks() const { return false; }

    FeedbackPlayer* player() const { return _player; }

protected:
    // Once, before anything plays: remember what Reset restores.
    virtual void OnInitialize() {}
    virtual void OnPlay(const Vector3& position, float intensity) = 0;
    // While it runs, with the seconds since it started (its duration on the last call).
    virtual void OnUpdate(float /*elapsed*/) {}
    // Stopped before it ran its duration.
    virtual void OnStop() {}
    // Back to the values remembered at initialisation.
    virtual void OnReset() {}

private:
    friend class FeedbackPlayer;
    FeedbackPlayer* _player = nullptr;
};

enum class FeedbackTimeMode { Scaled, Unscaled };

enum class FeedbackEventKind { Played, EntryPlayed, Stopped, Reset, Completed };

// What the players report to whoever listens (tests record these).
struct FeedbackEvent {
    FeedbackEventKind kind = FeedbackEventKind::Played;
    Ref<FeedbackPlayer> player;
    std::string object; // the player's object
    int entryIndex = -1;
    std::string entryKind;
    std::string entryLabel;
    Vector3 position;
    float intensity = 1;
};

// A sequence of feedback entries played on an event (a hit, a death, a footstep). Play starts
// the active entries in order: each at its turn plus its own delay, where a turn moves on only
// past a blocking entry (a pause); entries whose time has come start within the Play call,
// later ones in the player's Update (scaled or unscaled time). The player is playing from Play
// until every started entry ran its duration and the last pause ended. Playing again while
// playing stops the running sequence and starts over. Stop ends it where it is; Reset stops
// and gives every entry's target back the values it had when the player was initialised
// (at its Start, or at the first Play or Reset before that). A disabled player, or one on
// an inactive object, does not play; disabling it stops it.
class FeedbackPlayer : public Component {
public:
    FeedbackTimeMode timeMode = FeedbackTimeMode::Scaled;
    float initialDelay = 0;

    template <class T, class... Args>
    T& Add(Args&&... args) {
        auto entry = std::make_unique<T>(std::forward<Args>(args)...);
        T& result = *entry;
        AddEntry(std::move(entry));
        return result;
    }
    void AddEntry(std::unique_ptr<FeedbackEntry> entry);

    int entryCount() const { return static_cast<int>(_entries.size()); }
    FeedbackEntry* entry(int index) const;
    // The first entry of a kind.
    template <class T>
    T* GetEntry() const {
        for (auto& e : _entries) {
            if (auto* match = dynamic_cast<T*>(e.get())) return match;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetEntries() const {
        std::vector<T*> found;
        for (auto& e : _entries) {
            if (auto* match = dynamic_cast<T*>(e.get())) found.push_back(match);
        }
        return found;
    }

    void Initialize();
    bool initialized() const { return _initialized; }

    // At the player's own position with intensity 1.
    void Play();
    void Play(const Vector3& position, float intensity = 1.0f);
    void Stop();
    void Reset();
    bool isPlaying() const { return _playing; }
    // Seconds since the current sequence started.
    float elapsed() const { return _elapsed; }
    const Vector3& lastPosition() const { return _position; }
    float lastIntensity() const { return _intensity; }

    Event<FeedbackPlayer&> onPlay;
    Event<FeedbackPlayer&> onComplete;

    // Every player's reports.
    static Event<const FeedbackEvent&>& Events();

    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    struct Scheduled {
        FeedbackEntry* entry;
        int index;
        float start;
        float duration = 0;
        bool started = false;
        bool finished = false;
    };
    void Advance();
    void StopRunning();
    void Report(FeedbackEventKind kind, int entryIndex = -1) const;

    std::vector<std::unique_ptr<FeedbackEntry>> _entries;
    std::vector<Scheduled> _schedule;
    bool _initialized = false;
    bool _playing = false;
    float _elapsed = 0;
    float _holdUntil = 0; // the end of the last pause
    Vector3 _position;
    float _intensity = 1;
    uint64_t _run = 0; // grows with every Play, so an entry that plays again mid-advance is noticed
};

} // namespace engine

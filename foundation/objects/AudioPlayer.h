#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"

#include <vector>

// The game scene's sound hub: loops the music list and gives code one place to play
// effects, with named clip groups of their own sources.
class AudioPlayer : public engine::Component {
public:
    // The playlist: clips in order, starting again after the last.
    class MusicLoop {
    public:
        std::vector<engine::Ref<engine::AudioClip>> _clips;
        int _currentClipIndex = 0;
        // One step: when the source is silent, start the next clip.
        void PlayLoop(engine::AudioSource& source);
    };
    class SToolGun {
    public:
        engine::Ref<engine::AudioSource> _source;
        engine::Ref<engine::AudioSource> _loopSource;
        engine::Ref<engine::AudioClip> _startShoot;
        engine::Ref<engine::AudioClip> _impact;
    };
    class SWeapons {
    public:
        engine::Ref<engine::AudioSource> _source;
        engine::Ref<engine::AudioClip> _switchWeaponSimple;
        engine::Ref<engine::AudioClip> _switchWeaponToolgun;
        void PlaySwitchWeaponSimple();
    };
    class SProps {
    public:
        engine::Ref<engine::AudioSource> _source;
        engine::Ref<engine::AudioClip> _createProp;
    };

    engine::Ref<engine::AudioSource> _musicSource;
    engine::Ref<engine::AudioSource> _sfxSource;
    MusicLoop _musicLoop;
    SToolGun ToolGun;
    SWeapons Weapons;
    SProps Props;

    static AudioPlayer* instance() { return _instance.get(); }

    void PlaySFX(engine::AudioClip& clip);

    void Awake() override;
    void Update() override;

private:
    static inline engine::SingleInstance<AudioPlayer> _instance;
};

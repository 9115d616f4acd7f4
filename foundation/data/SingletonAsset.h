/*
 * Keeps one cached reference for each type T, so the resource search runs again only while that
 * reference yields no live asset; among several candidates the first one LoadAll returns is kept,
 * and finding none throws.
 */
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Static.h"

#include <stdexcept>

// The one asset of type T in the read-only resources, loaded on first access.
template <class T>
class SingletonAsset : public engine::Asset {
public:
    static T& Instance() {
        if (T* live = instance.get().get()) return *live;
        auto found = engine::Resources::LoadAll<T>();
        if (found.empty()) {
            throw std::runtime_error("Could not find any singleton scriptable object of type in resources");
        }
        if (found.size() > 1) engine::Log::Info("Multiple instances found");
        instance = engine::Ref<T>(found.front());
        return *found.front();
    }

private:
    static inline engine::Static<engine::Ref<T>> instance;
};

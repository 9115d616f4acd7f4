/*
 * Checks a link against a short list of schemes before passing it on. Both OpenUrl versions ask
 * IsOpenable first and return through Refuse when it says no; after that one hands the link to SDL
 * and the other stores it.
 */
#include "engine/platform/ExternalLinks.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <algorithm>
#include <cctype>
#include <fmt/format.h>

namespace engine {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

bool Refuse(std::string_view url) {
    std::string shown;
    for (char c : url) {
        auto byte = static_cast<unsigned char>(c);
        // A line feed is shown as \x0a, so a refused link stays on one log line.
        shown += byte < 0x20 || byte == 0x7f ? fmt::format("\\x{:02x}", byte) : std::string(1, c);
    }
    Log::Warning(fmt::format(
        "Refused to open the link \"{}\": only http, https and mailto addresses are opened", shown));
    return false;
}

} // namespace

bool ExternalLinks::IsOpenable(std::string_view url) {
    bool clean = std::none_of(url.begin(), url.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
    if (!clean) return false;
    for (std::string_view scheme : {"http://", "https://", "mailto:"}) {
        if (StartsWithNoCase(url, scheme) && url.size() > scheme.size()) return true;
    }
    return false;
}

bool DesktopExternalLinks::OpenUrl(std::string_view url) {
    if (!IsOpenable(url)) return Refuse(url);
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        Log::Info(fmt::format("Open link (no window): {}", url));
        return true;
    }
    // SDL needs a terminated C string, which a string_view does not promise.
    std::string text(url);
    if (SDL_OpenURL(text.c_str()) != 0) {
        Log::Warning(fmt::format("Cannot open the link {}: {}", url, SDL_GetError()));
        return false;
    }
    Log::Info(fmt::format("Opened link {}", url));
    return true;
}

bool RecordingExternalLinks::OpenUrl(std::string_view url) {
    if (!IsOpenable(url)) return Refuse(url);
    _opened.emplace_back(url);
    return true;
}

} // namespace engine

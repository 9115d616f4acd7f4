/*
 * Turns a locale name into an English language name by cutting out its language part, and its
 * territory for Chinese, and looking that up in a fixed table. FromLocale does the parsing and
 * answers unknown input with an empty string. Current picks candidates from the environment and
 * takes that empty answer as the signal to try the next one, ending at kFallback. Nothing is
 * cached, so the environment is read again on each call.
 */
#include "engine/platform/SystemLanguage.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <utility>

namespace engine {
namespace {

// ISO 639-1 (and a few older) codes of the languages a sheet is likely to carry.
constexpr std::array<std::pair<std::string_view, std::string_view>, 43> kLanguages{{
    {"af", "Afrikaans"},  {"ar", "Arabic"},     {"be", "Belarusian"}, {"bg", "Bulgarian"},
    {"ca", "Catalan"},    {"cs", "Czech"},      {"da", "Danish"},     {"de", "German"},
    {"el", "Greek"},      {"en", "English"},    {"es", "Spanish"},    {"et", "Estonian"},
    {"eu", "Basque"},     {"fa", "Persian"},    {"fi", "Finnish"},    {"fo", "Faroese"},
    {"fr", "French"},     {"he", "Hebrew"},     {"hi", "Hindi"},      {"hu", "Hungarian"},
    {"id", "Indonesian"}, {"is", "Icelandic"},  {"it", "Italian"},    {"iw", "Hebrew"},
    {"ja", "Japanese"},   {"ko", "Korean"},     {"lt", "Lithuanian"}, {"lv", "Latvian"},
    {"nb", "Norwegian"},  {"nl", "Dutch"},      {"nn", "Norwegian"},  {"no", "Norwegian"},
    {"pl", "Polish"},     {"pt", "Portuguese"}, {"ro", "Romanian"},   {"ru", "Russian"},
    {"sk", "Slovak"},     {"sl", "Slovenian"},  {"sv", "Swedish"},    {"th", "Thai"},
    {"tr", "Turkish"},    {"uk", "Ukrainian"},  {"vi", "Vietnamese"},
}};

std::string Lower(std::string_view text) {
    std::string result(text);
    // Taking each character as unsigned char keeps bytes above 127 from reaching tolower as
    // negative values, which is undefined.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// An unset variable and an empty one look the same to callers. The view points at the
// environment's own text, so it must not outlive a change to that variable.
std::string_view Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

// The codeset is cut off first, so "C.UTF-8" counts as plain too.
bool IsPlainLocale(std::string_view locale) {
    std::string_view base = locale.substr(0, locale.find_first_of(".@"));
    return base == "C" || base == "POSIX";
}

} // namespace

std::string SystemLanguage::FromLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]; some systems write "-" for "_".
    std::string_view base = locale.substr(0, locale.find_first_of(".@"));
    size_t split = base.find_first_of("_-");
    std::string language = Lower(base.substr(0, split));
    // Without the npos check, split + 1 would wrap to 0 and a bare "fr" would get "fr" as its
    // territory.
    std::string territory = split == std::string_view::npos ? std::string() : Lower(base.substr(split + 1));
    if (language == "zh") {
        // Traditional characters where they are written; simplified elsewhere.
        if (territory == "tw" || territory == "hk" || territory == "mo" || territory == "hant")
            return "ChineseTraditional";
        // A bare "zh" without a territory ends here as well.
        return "ChineseSimplified";
    }
    for (const auto& [code, name] : kLanguages) {
        if (code == language) return std::string(name);
    }
    return {};
}

std::string SystemLanguage::Current() {
    std::string_view locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = Env(name);
        if (!locale.empty()) break;
    }
    if (!locale.empty() && !IsPlainLocale(locale)) {
        std::string_view list = Env("LANGUAGE");
        while (!list.empty()) {
            size_t colon = list.find(':');
            // With "xx:de:fr", "xx" is unknown, the list shrinks to "de:fr" and "German" is
            // returned. The last entry has no colon, so substr takes all of it and the list then
            // becomes empty.
            std::string language = FromLocale(list.substr(0, colon));
            if (!language.empty()) return language;
            list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        }
    }
    std::string language = FromLocale(locale);
    return language.empty() ? std::string(kFallback) : language;
}

} // namespace engine

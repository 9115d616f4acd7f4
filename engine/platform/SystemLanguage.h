#pragma once

#include <string>
#include <string_view>

namespace engine {

// The player's language as the desktop announces it, by its English name ("German"), the way
// localisation sheets name their columns.
class SystemLanguage {
public:
    static constexpr std::string_view kFallback = "English";

    // The language of one locale name such as "de_DE.UTF-8", "pt_BR", "fr" or "sr@latin";
    // empty for "C", "POSIX" and languages the table does not know.
    static std::string FromLocale(std::string_view locale);

    // The language the environment asks for, "English" when it names none that is known.
    // As gettext reads it: the locale is the first set one of LC_ALL, LC_MESSAGES and LANG;
    // unless that locale is "C" or "POSIX", LANGUAGE (a colon-separated priority list) comes
    // first, and its first known entry wins.
    static std::string Current();
};

} // namespace engine

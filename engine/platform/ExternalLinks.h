#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Opens a web page (the store page, a privacy policy) outside the game.
class ExternalLinks {
public:
    virtual ~ExternalLinks() = default;
    // False, with a warning, for an address that is not http, https or mailto (or holds control
    // characters or blanks): a link from configuration never starts a local program or file.
    virtual bool OpenUrl(std::string_view url) = 0;

    static bool IsOpenable(std::string_view url);
};

// Hands the link to the desktop through SDL while a window is up, and only logs it when the
// game runs headless.
class DesktopExternalLinks final : public ExternalLinks {
public:
    bool OpenUrl(std::string_view url) override;
};

// A fake for tests: records the links instead of opening them.
class RecordingExternalLinks final : public ExternalLinks {
public:
    bool OpenUrl(std::string_view url) override;
    const std::vector<std::string>& opened() const { return _opened; }

private:
    std::vector<std::string> _opened;
};

} // namespace engine

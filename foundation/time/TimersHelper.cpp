/*
 * Builds the table of two-digit texts once, during static initialisation: index 7 gives "07" and
 * index 42 gives "42".
 */
#include "foundation/time/TimersHelper.h"

namespace Korvane {

namespace {
std::array<std::string, 60> MakeNumberStrings() {
    std::array<std::string, 60> texts;
    for (int i = 0; i < 60; ++i)
        texts[static_cast<size_t>(i)] = std::string(1, char('0' + i / 10)) + char('0' + i % 10);
    return texts;
}
} // namespace

const std::array<std::string, 60> TimersHelper::NumberStrings = MakeNumberStrings();

} // namespace Korvane

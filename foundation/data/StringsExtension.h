#pragma once

#include <span>

// Number text without allocating (the turret's ammunition display).
class StringsExtension {
public:
    // Writes `value` right-aligned into `array`, blanks to the left of it. With more
    // digits than elements only the lowest digits are written. Only values of 0 or
    // more give digits.
    static void ToCharArray(int value, std::span<char> array) {
        if (array.empty()) return;
        int i = static_cast<int>(array.size()) - 1;
        while (value >= 10 && i > 0) {
            array[static_cast<size_t>(i--)] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        array[static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
        while (i > 0)
            array[static_cast<size_t>(--i)] = ' ';
    }
};

#include "core/text_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kelvo {

namespace {

// The digits of `value` rounded to `digits` significant places, the position of
// the decimal point (value = 0.DIGITS x 10^point) and the sign, as the C
// library's ecvt gives them, but without its shared static buffer.
struct DecimalDigits {
    std::string digits;
    int point = 0;
    bool negative = false;
};

DecimalDigits ToDecimalDigits(double value, int digits) {
    DecimalDigits result;
    result.negative = std::signbit(value) && value != 0.0;
    if (!std::isfinite(value)) {
        result.digits = std::isnan(value) ? "nan" : "inf";
        return result;
    }
    // "%.*e" gives d.ddd...e+XX with exactly `digits` digits, rounded.
    std::string text(static_cast<std::size_t>(digits) + 16, '\0');
    const int length = std::snprintf(text.data(), text.size(), "%.*e", digits - 1, std::fabs(value));
    text.resize(static_cast<std::size_t>(length));
    const std::size_t exponentAt = text.find('e');
    for (std::size_t i = 0; i < exponentAt; ++i) {
        if (text[i] != '.') result.digits += text[i];
    }
    const int exponent = std::atoi(text.c_str() + exponentAt + 1);
    result.point = value == 0.0 ? 1 : exponent + 1;
    return result;
}

}  // namespace

char* CopyText(const char* source, char* destination, int limit) {
    int copied = 0;
    while (*source != '\0' && (limit <= 0 || copied < limit)) {
        *destination++ = *source++;
        ++copied;
    }
    *destination = '\0';
    return destination;
}

char* AppendText(const char* source, char* destination, int limit) {
    return CopyText(source, destination + std::strlen(destination), limit);
}

char* FormatInt(char* destination, int value, int flags) {
    int width = flags & 0xFF;
    if (width == 0) width = 11;
    if (width > 38) width = 38;

    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    const int length = static_cast<int>(std::strlen(text));

    if (length >= width) {
        if (length == width) return CopyText(text, destination, 0);
        char* end = CopyText(text + (length - width), destination, 0);
        destination[0] = '~';
        return end;
    }
    if (value >= 0 && (flags & FORMAT_PLUS) != 0) {
        *destination++ = '+';
    }
    return CopyText(text, destination, 0);
}

char* FormatReal(char* destination, double value, int flags) {
    if (flags < 0) flags = 0;
    int digits = flags & 0xFF;
    if (digits == 0) digits = 18;
    // The result is at most `digits` characters long; this keeps it and its
    // terminator inside the 64-byte buffer the header promises to be enough.
    digits = std::min(digits, kMaxRealDigits);

    const DecimalDigits decimal = ToDecimalDigits(value, digits);
    if (decimal.digits == "nan" || decimal.digits == "inf") {
        std::string special = decimal.negative ? "-" : "";
        special += decimal.digits;
        return CopyText(special.c_str(), destination, digits);
    }
    const int point = decimal.point;

    // With fewer digits than places before the point (one or two digits of a
    // value of 10 or more), the missing places are zeros, as in the value.
    std::string digitText = decimal.digits;
    if (point > static_cast<int>(digitText.size()) && point <= 3) {
        digitText.resize(static_cast<std::size_t>(point), '0');
    }

    std::string mantissa;
    if (decimal.negative) mantissa += '-';
    std::size_t kept = 0;
    if (point >= 1 && point <= 3) {
        mantissa.append(digitText, 0, static_cast<std::size_t>(point));
        kept = static_cast<std::size_t>(point);
    }
    mantissa += '.';
    if (point >= -3 && point < 0) mantissa.append(static_cast<std::size_t>(-point), '0');
    mantissa.append(digitText, kept, std::string::npos);

    char exponent[48] = "";
    if (point > 3 || point < -3) {
        exponent[0] = 'e';
        FormatInt(exponent + 1, point, FORMAT_PLUS | 3);
    }
    const int exponentLength = static_cast<int>(std::strlen(exponent));

    // Cut the mantissa to leave room for the exponent; this always drops at
    // least the last digit, without rounding again.
    std::string result = mantissa.substr(0, static_cast<std::size_t>(std::max(0, digits - exponentLength)));
    // Only zeros of the fraction go: when the cut took the point away (one or
    // two digits), the zeros left are places of the whole number.
    if (result.find('.') != std::string::npos) {
        while (result.back() == '0') result.pop_back();
    }
    result += exponent;
    if (!result.empty() && result.back() == '.') result += '0';
    if (static_cast<int>(result.size()) > digits) result.resize(static_cast<std::size_t>(digits));
    return CopyText(result.c_str(), destination, 0);
}

}  // namespace kelvo

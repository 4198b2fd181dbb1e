/*
 * Words numbers, sizes and checksum progress in German for display. The progress line builds on
 * the short size form for amounts and rate alike.
 */
#include "platform/text/size_text.h"

#include <cstdio>

namespace korvanex {

std::string germanNumber(std::uint64_t value) {
    std::string digits = std::to_string(value);
    // Working from the right keeps the positions still to come valid: 1234567 becomes 1234.567,
    // then 1.234.567.
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ".");
    return digits;
}

std::string foundFilesText(std::uint64_t count) {
    return std::to_string(count) + " Datei(en) gefunden";
}

std::string shortSize(std::uint64_t bytes) {
    if (bytes < 1000)
        return std::to_string(bytes) + " Bytes";
    static const char* const kUnits[] = {"kB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1000;
    int unit = 0;
    // Steps are 1000, not 1024, and stop at TB, so larger values just grow: 1500 bytes give "1,5
    // kB", 5000 TB stay "5000,0 TB".
    while (value >= 1000 && unit < 3) {
        value /= 1000;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
    std::string out = text;
    if (const auto dot = out.find('.'); dot != std::string::npos)
        out[dot] = ',';
    return out;
}

std::string checksumProgressText(std::uint64_t done, std::uint64_t total, double seconds) {
    std::string text = "Prüfsummen: " + shortSize(done) + " von " + shortSize(total);
    // Too early for a meaningful rate; leaving at 0 bytes also keeps the rate from being a zero
    // divisor below.
    if (seconds < 0.5 || done == 0)
        return text;
    const double rate = static_cast<double>(done) / seconds;
    text += ", " + shortSize(static_cast<std::uint64_t>(rate)) + "/s";
    // Guards the unsigned subtraction. With 50 of 200 MB done in 10 s, the rate is 5 MB/s and 30 s
    // remain, shown as "0:30"; 3725 s would show as "1:02:05".
    if (done < total) {
        const auto left = static_cast<std::uint64_t>(static_cast<double>(total - done) / rate);
        char clock[32];
        if (left >= 3600)
            std::snprintf(clock, sizeof clock, "%llu:%02llu:%02llu",
                          static_cast<unsigned long long>(left / 3600),
                          static_cast<unsigned long long>(left / 60 % 60),
                          static_cast<unsigned long long>(left % 60));
        else
            std::snprintf(clock, sizeof clock, "%llu:%02llu",
                          static_cast<unsigned long long>(left / 60),
                          static_cast<unsigned long long>(left % 60));
        text += ", noch ";
        text += clock;
    }
    return text;
}

}  // namespace korvanex

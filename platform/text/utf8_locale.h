#pragma once

namespace korvanex {

// Makes this thread's character set UTF-8 while the object lives, whatever the program's
// locale, for libraries that convert names to the locale's character set (libarchive: names
// stored as UTF-16 or flagged as UTF-8 would lose their umlauts in the plain C locale). The
// thread's previous locale comes back at the end; other threads are not touched. Where no
// UTF-8 locale exists, nothing changes.
class Utf8LocaleScope {
public:
    Utf8LocaleScope();
    ~Utf8LocaleScope();
    Utf8LocaleScope(const Utf8LocaleScope&) = delete;
    Utf8LocaleScope& operator=(const Utf8LocaleScope&) = delete;

private:
    void* m_utf8 = nullptr;      // locale_t
    void* m_previous = nullptr;  // locale_t
};

}  // namespace korvanex

#include "platform/text/utf8_locale.h"

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <thread>

#include <gtest/gtest.h>

namespace korvanex::testing {
namespace {

// How this thread's character set decodes "ä" in UTF-8: 2 bytes for one letter under UTF-8,
// -1 (not a character) in the plain C locale.
long decodedLength() {
    std::mbstate_t state{};
    wchar_t letter = 0;
    return static_cast<long>(std::mbrtowc(&letter, "\xc3\xa4", 2, &state));
}

TEST(Utf8LocaleScope, MakesThisThreadUtf8UntilItEndsAndLeavesOtherThreadsAlone) {
    ASSERT_EQ(decodedLength(), -1) << "the tests run in the plain C locale";
    {
        const Utf8LocaleScope utf8;
        EXPECT_EQ(decodedLength(), 2);
        long other = 0;
        std::thread([&] { other = decodedLength(); }).join();
        EXPECT_EQ(other, -1) << "another thread's locale changed";
        {
            const Utf8LocaleScope nested;
            EXPECT_EQ(decodedLength(), 2);
        }
        EXPECT_EQ(decodedLength(), 2) << "the inner scope did not give back the outer one";
    }
    EXPECT_EQ(decodedLength(), -1) << "the thread's locale did not come back";
}

}  // namespace
}  // namespace korvanex::testing

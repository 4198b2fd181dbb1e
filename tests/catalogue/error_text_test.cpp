#include <errno.h>
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "platform/text/system_error_text.h"

namespace korvanex::testing {
namespace {

// The texts reach the error box and the command line's standard error; the system's own
// texts are English (the programs never set a locale), so none of them may come through.
TEST(SystemErrorText, EveryNumberGivesAGermanText) {
    for (int error = 1; error < 140; ++error) {
        const std::string text = systemErrorText(error);
        EXPECT_FALSE(text.empty()) << error;
        EXPECT_NE(text, strerror(error)) << "English text for " << error;
    }
    EXPECT_EQ(systemErrorText(EINVAL), "Ungültiger Dateiname oder Parameter");
    EXPECT_EQ(systemErrorText(EXDEV), "Systemfehler (Code " + std::to_string(EXDEV) + ")");
}

}  // namespace
}  // namespace korvanex::testing

#include <gtest/gtest.h>

#include "platform/ui/application.h"

// The application title, caption of its error box; each test program may set its own.
#ifndef KORVANEX_TEST_APP_TITLE
#define KORVANEX_TEST_APP_TITLE "Korvanex 1.0"
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Test discovery runs the binary without the test's environment; widgets need a platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    korvanex::Application app(argc, argv, QStringLiteral(KORVANEX_TEST_APP_TITLE));
    return RUN_ALL_TESTS();
}

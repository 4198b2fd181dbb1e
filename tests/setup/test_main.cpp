#include <gtest/gtest.h>

#include "platform/ui/application.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Test discovery runs the binary without the test's environment; widgets need a platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    korvanex::Application app(argc, argv, QStringLiteral("setup"));
    return RUN_ALL_TESTS();
}

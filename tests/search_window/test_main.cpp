#include "platform/ui/application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Test discovery runs the binary without the test's environment; widgets need a platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    korvanex::Application app(argc, argv, QStringLiteral("Korvanex 1.0"));
    return RUN_ALL_TESTS();
}

// Runs the shell's tests inside the program's own application object, on
// Qt's offscreen platform unless the caller chose another.
#include <gtest/gtest.h>

#include <QByteArray>

#include "toolkit/TApplication.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    }
    testing::InitGoogleTest(&argc, argv);
    zorvel::TApplication application(argc, argv);
    return RUN_ALL_TESTS();
}

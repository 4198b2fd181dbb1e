#include <gtest/gtest.h>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/ui/dialogs.h"
#include "support/temp_dir.h"

namespace korvanex::testing {
namespace {

// The save dialog asks nothing about an existing file: the read-CD window's creation loop
// finds it present and asks its own question.
TEST(ReadCdSaveDialogTest, ChoosingAnExistingFileAsksNothingOfItsOwn) {
    testing::TempDir dir;
    const std::string existing = dir.write("ALT.qmv", "alt");
    setDialogs(nullptr);

    bool asked = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(QString::fromStdString(existing));
        // Answers a question the dialog might ask, so the test cannot hang on it.
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                asked = true;
                for (QAbstractButton* button : box->buttons()) {
                    if (box->buttonRole(button) == QMessageBox::YesRole) {
                        button->click();
                    }
                }
            }
        });
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const std::optional<QString> chosen =
        dialogs().saveFileName(nullptr, QStringLiteral("CD-Struktur Datei (*.QMV)|*.QMV"));

    EXPECT_FALSE(asked);
    EXPECT_EQ(chosen, QString::fromStdString(existing));
    EXPECT_EQ(testing::readFile(existing), "alt");
}

}  // namespace
}  // namespace korvanex::testing

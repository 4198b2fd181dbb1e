/*
 * Drives the real Qt dialogs behind the dialog interface and checks what they show and what they
 * return. The calls block until the dialog closes, so a test first schedules an answer and then
 * makes the call; the answer runs inside the dialog's own event loop. There it reads the widgets
 * into local variables, presses a button or types, and the checks follow once the call has
 * returned. The filter conversion is a plain function and is tested without a dialog.
 */
#include "platform/ui/dialogs.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace korvanex::testing {
namespace {

// Runs `answer` on the modal box that the next blocking call opens; a box the answer left
// open is closed, so a failing check cannot hang the test.
void whenModalOpens(std::function<void(QWidget*)> answer) {
    // A zero timer fires only when an event loop runs, which here is the loop of the dialog opened
    // by the next call. It must therefore be set before that call.
    QTimer::singleShot(0, [answer] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        // Becomes null if the answer causes the dialog to be deleted, so the check below never
        // touches a dead widget.
        QPointer<QWidget> guard(modal);
        answer(modal);
        if (auto* dialog = qobject_cast<QDialog*>(guard.data()); dialog && dialog->isVisible())
            dialog->reject();
    });
}

QStringList buttonTexts(QMessageBox* box) {
    QStringList texts;
    for (QAbstractButton* b : box->buttons())
        texts.append(b->text());
    // Sorted so that the result does not depend on the order in which the box keeps its buttons.
    texts.sort();
    return texts;
}

// Compares the full label, including the "&" that marks the shortcut letter, and gives null when
// no button matches.
QAbstractButton* buttonWithText(QMessageBox* box, const QString& text) {
    for (QAbstractButton* b : box->buttons()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

TEST(QtMessageBox, ShowsGermanButtonsAndReturnsTheOnePressed) {
    struct Row {
        QList<BoxButton> buttons;
        QString press;
        BoxButton expected;
    };
    const Row rows[] = {
        {{BoxButton::Yes, BoxButton::No}, "&Nein", BoxButton::No},
        {{BoxButton::Yes, BoxButton::No}, "&Ja", BoxButton::Yes},
        {{BoxButton::Yes, BoxButton::No, BoxButton::Cancel}, "Abbrechen", BoxButton::Cancel},
        {{BoxButton::Ok}, "OK", BoxButton::Ok},
    };
    for (const Row& row : rows) {
        QStringList seen;
        QString caption, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Capturing the loop's locals by reference works because messageBox does not return before
        // the answer has run.
        whenModalOpens([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            seen = buttonTexts(box);
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            // The click closes the box and thereby ends the blocking call below.
            buttonWithText(box, row.press)->click();
        });
        const BoxButton got =
            dialogs().messageBox(nullptr, "Bestätigen", "Einträge wirklich entfernen ?",
                                 BoxIcon::Confirmation, row.buttons);
        EXPECT_EQ(got, row.expected) << row.press.toStdString();
        // Together with the check for the pressed label, this shows that no extra button was
        // added.
        EXPECT_EQ(seen.size(), row.buttons.size());
        EXPECT_TRUE(seen.contains(row.press));
        EXPECT_EQ(caption, "Bestätigen");
        EXPECT_EQ(text, "Einträge wirklich entfernen ?");
        EXPECT_EQ(icon, QMessageBox::Question);
    }
}

TEST(QtMessageBox, EscapeAnswersWithTheMostCautiousButton) {
    struct Row {
        QList<BoxButton> buttons;
        BoxButton expected;
    };
    // Cancel wins when it is offered, then No. With a single OK button, Escape gives OK, so the
    // caller still gets one of the buttons it asked for.
    const Row rows[] = {
        {{BoxButton::Yes, BoxButton::No, BoxButton::Cancel}, BoxButton::Cancel},
        {{BoxButton::Yes, BoxButton::No}, BoxButton::No},
        {{BoxButton::Ok}, BoxButton::Ok},
    };
    for (const Row& row : rows) {
        whenModalOpens([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
        EXPECT_EQ(
            dialogs().messageBox(nullptr, "Bestätigen", "?", BoxIcon::Confirmation, row.buttons),
            row.expected);
    }
}

TEST(QtInputBox, ReturnsTheTypedTextOnOkAndNothingOnAbbrechen) {
    QString title, label, okText, cancelText;
    whenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        label = dialog->labelText();
        okText = dialog->okButtonText();
        cancelText = dialog->cancelButtonText();
        auto* edit = dialog->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        // The field starts with the initial text given to the call, which is empty here.
        EXPECT_EQ(edit->text(), "");
        QTest::keyClicks(edit, "Urlaub 1998 ");
        // The umlaut is inserted directly instead of being typed as a key. It follows the typed
        // space, which must survive inside the result.
        edit->insert(QString::fromUtf8("ä"));
        dialog->accept();
    });
    auto typed = dialogs().inputBox(nullptr, "Umbenennen", "Neue Archiv-Beschreibung : ", "");
    ASSERT_TRUE(typed.has_value());
    EXPECT_EQ(*typed, QString::fromUtf8("Urlaub 1998 ä"));
    EXPECT_EQ(title, "Umbenennen");
    EXPECT_EQ(label, "Neue Archiv-Beschreibung : ");
    EXPECT_EQ(okText, "OK");
    EXPECT_EQ(cancelText, "Abbrechen");

    // Cancelling gives no value at all, which a caller can tell from an empty text confirmed with
    // OK.
    whenModalOpens([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_FALSE(dialogs().inputBox(nullptr, "Umbenennen", "x", "").has_value());
}

TEST(QtFileFilter, TurnsBarPairsIntoQtFilters) {
    struct Row {
        const char* in;
        const char* out;
    };
    // Labels and patterns alternate between the bars, and the resulting filters are joined by two
    // semicolons. A label that already ends in its pattern does not get it twice, and a semicolon
    // between patterns becomes a space: "*.BMP;*.ICO" turns into "(*.BMP *.ICO)".
    const Row rows[] = {
        {"Text|*.QMV", "Text (*.QMV)"},
        {"CD-Struktur Datei (*.QMV)|*.QMV", "CD-Struktur Datei (*.QMV)"},
        {"Text|*.QMV|Alle Dateien|*.*", "Text (*.QMV);;Alle Dateien (*.*)"},
        {"Bilder|*.BMP;*.ICO", "Bilder (*.BMP *.ICO)"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(qtFileFilter(row.in), row.out) << row.in;
}

TEST(QtFileDialog, FilterOffersFilesWithoutRegardToCaseAndReturnsTheChosenPath) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Three spellings of the extension should pass the filter and the text file should not.
    for (const char* name : {"disc1.qmv", "DISC2.QMV", "Disc3.Qmv", "notes.txt"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString oldCwd = QDir::currentPath();
    // The call below names no start folder, so the dialog is expected to open in the current one.
    // The old folder is restored right after the call.
    QDir::setCurrent(dir.path());

    QStringList offered;
    whenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        // Waiting for at least 3 rows works whether the model keeps the refused text file as a
        // fourth row or leaves it out.
        const QModelIndex root = model->index(dir.path());
        // The model fills in the background; wait until it listed the folder.
        EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) >= 3; }, 5000));
        QTest::qWait(100);
        for (int r = 0; r < model->rowCount(root); ++r) {
            const QModelIndex i = model->index(r, 0, root);
            // Files the filter refuses stay in the model but are disabled or hidden.
            if (model->flags(i) & Qt::ItemIsEnabled)
                offered.append(model->fileName(i));
        }
        auto* nameEdit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(nameEdit, nullptr);
        nameEdit->setText("DISC2.QMV");
        // Called through the base class because QFileDialog declares accept as protected; it is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    const auto chosen = dialogs().openFileName(nullptr, "CD-Struktur Datei (*.QMV)|*.QMV");
    QDir::setCurrent(oldCwd);

    offered.sort();
    // The sort goes by character code, so capitals come before small letters: "DISC2", then
    // "Disc3", then "disc1".
    EXPECT_EQ(offered, (QStringList{"DISC2.QMV", "Disc3.Qmv", "disc1.qmv"}));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, dir.filePath("DISC2.QMV"));
}

// The start argument: a folder opens the dialog there; a file path opens its folder and
// proposes its name, whether or not that file exists.
TEST(QtFileDialog, StartsInTheGivenFolderWithTheProposedName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("Kataloge"));
    const QString folder = dir.filePath("Kataloge");
    struct Row {
        const char* name;
        bool save;
        QString start;
        // The expected content of the name field; empty when the start is only a folder.
        QString name_proposed;
    };
    const Row rows[] = {
        {"open in a folder", false, folder, ""},
        {"save in a folder", true, folder, ""},
        {"save with a proposed name", true, folder + "/Ergebnisliste.csv", "Ergebnisliste.csv"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QString shownFolder;
        QString shownName;
        // This answer only reads and leaves the dialog open, so whenModalOpens rejects it
        // afterwards. That is why no file is chosen in these rows.
        whenModalOpens([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            shownFolder = dialog->directory().absolutePath();
            auto* nameEdit = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(nameEdit, nullptr);
            shownName = nameEdit->text();
        });
        const auto chosen = row.save ? dialogs().saveFileName(nullptr, "Text|*.txt", row.start)
                                     : dialogs().openFileName(nullptr, "Text|*.txt", row.start);
        EXPECT_FALSE(chosen.has_value());
        EXPECT_EQ(shownFolder, folder);
        EXPECT_EQ(shownName, row.name_proposed);
    }
}

}  // namespace
}  // namespace korvanex::testing

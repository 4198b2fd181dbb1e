/*
 * Shows modal Qt dialogs with German labels and turns what the user did into plain values: a
 * button kind, an index, a text or a path. Callers go through dialogs(), which picks the installed
 * replacement or the built-in QtDialogs on each call. Open and save share runFileDialog, which
 * passes the caller's filter through qtFileFilter before Qt sees it. The calls block in exec()
 * while a nested event loop runs, so other handlers can run before they return.
 */
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include <algorithm>

namespace korvanex {

namespace {

// The "&" marks the letter that works as the keyboard shortcut. None has no text of its own and
// reads "OK".
QString buttonText(BoxButton button) {
    switch (button) {
        case BoxButton::Yes:
            return QStringLiteral("&Ja");
        case BoxButton::No:
            return QStringLiteral("&Nein");
        case BoxButton::Cancel:
            return QStringLiteral("Abbrechen");
        case BoxButton::Ok:
        case BoxButton::None:
            break;
    }
    return QStringLiteral("OK");
}

// Qt orders the buttons of a box by role and desktop style, so the order on screen can differ from
// the order of the caller's list.
QMessageBox::ButtonRole buttonRole(BoxButton button) {
    switch (button) {
        case BoxButton::Yes:
            return QMessageBox::YesRole;
        case BoxButton::No:
            return QMessageBox::NoRole;
        case BoxButton::Cancel:
            return QMessageBox::RejectRole;
        default:
            return QMessageBox::AcceptRole;
    }
}

QMessageBox::Icon boxIcon(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Error:
            return QMessageBox::Critical;
        case BoxIcon::Information:
            return QMessageBox::Information;
        case BoxIcon::Confirmation:
            return QMessageBox::Question;
        case BoxIcon::Warning:
            break;
    }
    return QMessageBox::Warning;
}

// Runs the open or the save dialog; `save` selects the mode, the labels and whether a name that
// does not exist yet is accepted.
std::optional<QString> runFileDialog(QWidget* parent, const QString& filter, bool save,
                                     const QString& start) {
    QFileDialog dialog(parent);
    // Qt's own dialog: its name filters match without regard to case, which the desktop's
    // native dialogs do not promise.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // setFilter replaces the whole set of flags, so the new value starts from the current one and
    // drops only the case flag.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.setNameFilter(qtFileFilter(filter));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // An existing file is the caller's question: it never writes over one.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, save);
    // AnyFile lets the user type the name of a new file; ExistingFile refuses a name that is not
    // there.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setWindowTitle(save ? QStringLiteral("Speichern unter") : QStringLiteral("Öffnen"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Suchen in:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Dateiname:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Dateityp:"));
    dialog.setLabelText(QFileDialog::Accept,
                        save ? QStringLiteral("&Speichern") : QStringLiteral("Ö&ffnen"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
    if (!start.isEmpty()) {
        // A start of "/data/neu.qmv" that is no folder opens "/data" with "neu.qmv" proposed. A
        // path that does not exist takes this branch too, since isDir() is false for it.
        const QFileInfo place(start);
        if (place.isDir()) {
            dialog.setDirectory(place.absoluteFilePath());
        } else {
            dialog.setDirectory(place.absolutePath());
            dialog.selectFile(place.fileName());
        }
    }
    // The check for an empty list keeps first() below from being called on one.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(dialog.selectedFiles().first());
}

class QtDialogs : public Dialogs {
public:
    // An empty button list gives a box with a single OK. The first button of the list is the
    // default, so its order matters to the caller.
    BoxButton messageBox(QWidget* parent, const QString& caption, const QString& text, BoxIcon icon,
                         const QList<BoxButton>& buttons) override {
        QMessageBox box(boxIcon(icon), caption, text, QMessageBox::NoButton, parent);
        // Pairs each Qt button with its kind, so that the button pressed can be translated back
        // after exec().
        QList<QPair<QAbstractButton*, BoxButton>> added;
        const QList<BoxButton> wanted =
            buttons.isEmpty() ? QList<BoxButton>{BoxButton::Ok} : buttons;
        for (BoxButton b : wanted)
            added.append({box.addButton(buttonText(b), buttonRole(b)), b});
        // Escape answers like the most cautious button the box has.
        for (BoxButton cautious : {BoxButton::Cancel, BoxButton::No, BoxButton::Ok}) {
            // With Yes and No, Escape answers No; with Yes, No and Cancel it answers Cancel. A box
            // with only Yes matches none of the three and gets no escape button set here.
            auto it = std::find_if(added.begin(), added.end(),
                                   [cautious](const auto& p) { return p.second == cautious; });
            if (it != added.end()) {
                box.setEscapeButton(it->first);
                break;
            }
        }
        // first() is valid because `wanted` holds at least one button. The list stores the base
        // class, hence the cast to the type setDefaultButton takes.
        box.setDefaultButton(qobject_cast<QPushButton*>(added.first().first));
        box.exec();
        for (const auto& [button, kind] : added) {
            if (box.clickedButton() == button)
                return kind;
        }
        // Reached when the button Qt reports is none of those added.
        return BoxButton::None;
    }

    int choiceBox(QWidget* parent, const QString& caption, const QString& text, BoxIcon icon,
                  const QList<QString>& choices) override {
        QMessageBox box(boxIcon(icon), caption, text, QMessageBox::NoButton, parent);
        QList<QAbstractButton*> added;
        for (const QString& choice : choices)
            added.append(box.addButton(choice, QMessageBox::ActionRole));
        // Without choices the box still gets an OK button, so pressing it returns 0 although the
        // caller's list has no entry 0.
        if (added.isEmpty())
            added.append(box.addButton(buttonText(BoxButton::Ok), QMessageBox::AcceptRole));
        // With a single choice the same button is both the default and the answer to Escape.
        box.setEscapeButton(added.last());
        box.setDefaultButton(qobject_cast<QPushButton*>(added.first()));
        box.exec();
        // indexOf gives -1 when the reported button is not in the list, which is the value
        // promised for a box closed otherwise.
        return static_cast<int>(added.indexOf(box.clickedButton()));
    }

    std::optional<QString> inputBox(QWidget* parent, const QString& title, const QString& prompt,
                                    const QString& text) override {
        QInputDialog dialog(parent);
        dialog.setInputMode(QInputDialog::TextInput);
        dialog.setWindowTitle(title);
        dialog.setLabelText(prompt);
        dialog.setTextValue(text);
        dialog.setOkButtonText(QStringLiteral("OK"));
        dialog.setCancelButtonText(QStringLiteral("Abbrechen"));
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        // Confirming an empty field returns an empty string, which is not the same as the nullopt
        // of a cancelled box.
        return dialog.textValue();
    }

    std::optional<QString> openFileName(QWidget* parent, const QString& filter,
                                        const QString& start) override {
        return runFileDialog(parent, filter, /*save=*/false, start);
    }

    std::optional<QString> saveFileName(QWidget* parent, const QString& filter,
                                        const QString& start) override {
        return runFileDialog(parent, filter, /*save=*/true, start);
    }

    std::optional<QString> folderName(QWidget* parent, const QString& title) override {
        QFileDialog dialog(parent, title);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::Directory);
        // ShowDirsOnly takes effect only in the Directory file mode set above.
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Suchen in:"));
        dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Ordner:"));
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("&Auswählen"));
        dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return QDir::toNativeSeparators(dialog.selectedFiles().first());
    }
};

// A plain pointer without a lock, and not owned: whoever installs a replacement must call
// setDialogs again before destroying it.
Dialogs* g_replacement = nullptr;

}  // namespace

// Walks the parts in pairs. "Bilder|*.BMP;*.PCX|Alle|*" gives "Bilder (*.BMP *.PCX);;Alle (*)"; an
// empty filter gives an empty string.
QString qtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // With an odd number of parts the last text has no partner, and its pattern counts as empty.
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString shown = parts[i].trimmed();
        // Several patterns are separated by ";" on the one side, by blanks on the other.
        const QString pattern = i + 1 < parts.size() ? parts[i + 1].trimmed().replace(
                                                           QLatin1Char(';'), QLatin1Char(' '))
                                                     : QString();
        // A text without a pattern is passed on unchanged, and parentheses already in it then act
        // as its pattern.
        if (pattern.isEmpty()) {
            filters.append(shown);
            continue;
        }
        // Qt takes the patterns from the last parentheses of the shown text.
        const QString named = QLatin1Char('(') + pattern + QLatin1Char(')');
        // The pattern has blanks in place of ";" by now, so a shown text counts as naming it only
        // when it is written with blanks too.
        if (shown.endsWith(named, Qt::CaseInsensitive))
            filters.append(shown);
        else
            filters.append(shown.isEmpty() ? named : shown + QLatin1Char(' ') + named);
    }
    return filters.join(QStringLiteral(";;"));
}

// The Qt object is built on the first call and lives until the program ends. A reference kept by a
// caller does not follow a later setDialogs.
Dialogs& dialogs() {
    static QtDialogs qtDialogs;
    return g_replacement ? *g_replacement : qtDialogs;
}

void setDialogs(Dialogs* replacement) {
    g_replacement = replacement;
}

}  // namespace korvanex

#pragma once

#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace korvanex {

enum class BoxButton { None, Ok, Yes, No, Cancel };
enum class BoxIcon { Error, Information, Confirmation, Warning };

// Message boxes, the input box and the file dialogs, with German captions and buttons
// ("&Ja", "&Nein", "OK", "Abbrechen"). Windows reach them only through this interface, so
// tests answer them from a script (setDialogs).
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Returns the button pressed, BoxButton::None when the box was closed otherwise.
    virtual BoxButton messageBox(QWidget* parent, const QString& caption, const QString& text,
                                 BoxIcon icon, const QList<BoxButton>& buttons) = 0;
    // A box whose buttons carry the given texts, the first the default, the last the answer
    // to Escape. Returns the index of the button pressed, -1 when the box was closed otherwise.
    virtual int choiceBox(QWidget* parent, const QString& caption, const QString& text,
                          BoxIcon icon, const QList<QString>& choices) = 0;
    // Returns the text on OK, nothing on Abbrechen.
    virtual std::optional<QString> inputBox(QWidget* parent, const QString& title,
                                            const QString& prompt, const QString& text) = 0;
    // filter in the form "CD-Struktur Datei (*.QMV)|*.QMV"; matched without regard to case.
    // start: the folder the dialog opens in, or a file path whose folder it opens in with the
    // name proposed; empty leaves the toolkit's choice. Return the chosen native path,
    // nothing when cancelled.
    virtual std::optional<QString> openFileName(QWidget* parent, const QString& filter,
                                                const QString& start = {}) = 0;
    virtual std::optional<QString> saveFileName(QWidget* parent, const QString& filter,
                                                const QString& start = {}) = 0;
    // An existing folder, chosen in a dialog with `title`; nothing when cancelled.
    virtual std::optional<QString> folderName(QWidget* parent, const QString& title) = 0;
};

// A filter of pairs "shown text|pattern[|shown text|pattern...]" in Qt's form
// "shown text (pattern);;...". A shown text that names its pattern in parentheses already
// stays as it is: "Text|*.QMV" gives "Text (*.QMV)", "Bilder (*.BMP)|*.BMP" gives
// "Bilder (*.BMP)".
QString qtFileFilter(const QString& filter);

// The dialogs in use: the Qt ones unless a test installed others.
Dialogs& dialogs();
// Installs `replacement` (not owned); nullptr brings back the Qt dialogs.
void setDialogs(Dialogs* replacement);

}  // namespace korvanex

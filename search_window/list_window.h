#pragma once

#include <QString>
#include <QVariant>

#include <initializer_list>

class QLabel;
class QPushButton;
class QWidget;

namespace korvanex {

// The buttons under the list of a window that shows findings: "Ordner öffnen" and a save
// button at the left, "Schließen" at the right.
struct ListWindowButtons {
    QPushButton* openFolder = nullptr;
    QPushButton* save = nullptr;
    QPushButton* close = nullptr;
};

// Makes the three buttons in `window`, named `prefix` + "OpenFolder", "Save" and "Close".
ListWindowButtons makeListWindowButtons(QWidget* window, const char* prefix,
                                        const QString& saveCaption);

// Lays `window` out: the summary sentence, the list taking the room, the buttons' row.
void layOutListWindow(QWidget* window, QLabel* summary, QWidget* list,
                      const ListWindowButtons& buttons);

// The caption of column `section` for a model's headerData: one of `captions` (UTF-8) for
// the horizontal header's display role, nothing otherwise.
QVariant columnCaption(std::initializer_list<const char*> captions, int section,
                       Qt::Orientation orientation, int role);

}  // namespace korvanex

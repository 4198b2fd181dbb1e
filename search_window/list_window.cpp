/*
 * Common parts for windows that show a list of findings. makeListWindowButtons creates the buttons
 * as children of the window, layOutListWindow takes that same struct and places them, and
 * columnCaption serves a model's headerData.
 */
#include "search_window/list_window.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace korvanex {

ListWindowButtons makeListWindowButtons(QWidget* window, const char* prefix,
                                        const QString& saveCaption) {
    const QString name = QString::fromLatin1(prefix);
    ListWindowButtons buttons;
    buttons.openFolder = new QPushButton(QStringLiteral("Ordner öffnen"), window);
    buttons.openFolder->setObjectName(name + QStringLiteral("OpenFolder"));
    buttons.save = new QPushButton(saveCaption, window);
    buttons.save->setObjectName(name + QStringLiteral("Save"));
    buttons.close = new QPushButton(QStringLiteral("Schließen"), window);
    buttons.close->setObjectName(name + QStringLiteral("Close"));
    return buttons;
}

void layOutListWindow(QWidget* window, QLabel* summary, QWidget* list,
                      const ListWindowButtons& buttons) {
    auto* row = new QHBoxLayout;
    row->addWidget(buttons.openFolder);
    row->addWidget(buttons.save);
    // The stretch takes the spare width and so pushes the last button to the right edge.
    row->addStretch();
    row->addWidget(buttons.close);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(summary);
    // Stretch factor 1 gives the list the spare height.
    layout->addWidget(list, 1);
    layout->addLayout(row);
}

QVariant columnCaption(std::initializer_list<const char*> captions, int section,
                       Qt::Orientation orientation, int role) {
    // With four captions, sections 0 to 3 pass; 4 or -1 returns an invalid QVariant before the
    // array is indexed.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(captions.size()))
        return {};
    return QString::fromUtf8(captions.begin()[section]);
}

}  // namespace korvanex

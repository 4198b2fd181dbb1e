#pragma once

#include <QWidget>

#include <memory>
#include <string>

#include "platform/drives/disc_match.h"

class QAction;
class QLabel;
class QMenu;
class QTreeView;

namespace korvanex {

class CatalogueTreeModel;

// "Katalog anzeigen...": one catalogue as its disc's folder tree, read-only, in a window of its
// own. "Ordner öffnen" (context menu, double click, Enter) shows a file's folder with the
// file selected once its disc is in a drive, as for a hit of a search.
class CatalogueBrowser : public QWidget {
    Q_OBJECT
public:
    // Reads the catalogue (registered path, native path) at once; throws CatalogueError when it
    // cannot be read. The window deletes itself when closed.
    CatalogueBrowser(const std::string& catalogPath, const std::string& nativePath, DiscWanted disc,
                     QWidget* parent = nullptr);
    ~CatalogueBrowser() override;

    // "Ordner öffnen" for the current node.
    void openCurrentFolder();

    QTreeView* treeView() const { return m_view; }
    CatalogueTreeModel* model() const { return m_model; }
    QMenu* menu() const { return m_menu; }
    QAction* openFolderAction = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DiscWanted m_disc;
    CatalogueTreeModel* m_model = nullptr;
    QTreeView* m_view = nullptr;
    QLabel* m_status = nullptr;
    QMenu* m_menu = nullptr;
};

}  // namespace korvanex

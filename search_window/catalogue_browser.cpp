/*
 * Reads one catalogue into a tree model and shows it in a tree view above a status line. The
 * constructor does all the loading and wiring; afterwards the window reacts only to the user.
 * Context menu, double click and Enter all lead to openCurrentFolder, which takes the view's
 * current row, asks the tree for its folder and name, and passes both to openHitFolder with the
 * disc description kept in m_disc.
 */
#include "search_window/catalogue_browser.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QShortcut>
#include <QTreeView>
#include <QVBoxLayout>

#include "catalogue/details_file.h"
#include "platform/ui/application.h"
#include "platform/ui/handler_connection.h"
#include "platform/ui/text_codec.h"
#include "search_window/catalogue_tree_model.h"
#include "search_window/folder_opener.h"

namespace korvanex {

// The disc parameter is moved into m_disc in the initialiser list, so the body has to read m_disc;
// disc.description may be empty by then.
CatalogueBrowser::CatalogueBrowser(const std::string& catalogPath, const std::string& nativePath,
                                   DiscWanted disc, QWidget* parent)
    : QWidget(parent, Qt::Window), m_disc(std::move(disc)) {
    setObjectName(QStringLiteral("CatalogueBrowser"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Katalog »") + displayText(m_disc.description) +
                   QStringLiteral("«"));
    // An error thrown while reading leaves the constructor before the view exists. The model is a
    // child of the window and goes with it.
    m_model = new CatalogueTreeModel(CatalogueTree::read(catalogPath, nativePath), this);

    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("CatalogueTree"));
    m_view->setModel(m_model);
    m_view->setUniformRowHeights(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->header()->setStretchLastSection(false);
    m_view->header()->setSectionResizeMode(CatalogueTreeModel::NameColumn, QHeaderView::Stretch);
    m_view->setColumnWidth(CatalogueTreeModel::FilesColumn, 70);
    m_view->setColumnWidth(CatalogueTreeModel::TotalColumn, 70);
    m_view->setColumnWidth(CatalogueTreeModel::SizeColumn, 100);
    m_view->setColumnWidth(CatalogueTreeModel::DateColumn, 110);
    // Key presses go to the view, not to this window, so Enter is caught by a filter on the view.
    m_view->installEventFilter(this);

    const CatalogueTree& tree = m_model->tree();
    std::size_t folders = 0;
    // Counts nodes of kind Folder from id 1 on; drives or archives of another kind are left out.
    // The file count beside it needs no loop, as the tree keeps it in filesBelow.
    for (std::size_t id = 1; id < tree.size(); ++id) {
        if (tree.node(static_cast<CatalogueTree::Id>(id)).kind == CatalogueTree::Kind::Folder)
            ++folders;
    }
    QString status = QString::number(folders) + QStringLiteral(" Ordner, ") +
                     QString::number(tree.node(CatalogueTree::kTop).filesBelow) +
                     QStringLiteral(" Datei(en)");
    // Three cases: with details the total size is shown, with stale details a hint tells why sizes
    // and dates are missing, and in any other state the line ends after the file count.
    if (tree.hasDetails()) {
        status +=
            QStringLiteral(", ") +
            QLocale(QLocale::German).toString(qulonglong(tree.node(CatalogueTree::kTop).size)) +
            QStringLiteral(" Bytes");
    } else if (tree.detailsState() == DetailsState::Stale) {
        status += QStringLiteral(
            " (Hinweis: Der Katalog wurde nach dem Einlesen verändert; "
            "Größe und Datum fehlen)");
    }
    m_status = new QLabel(status, this);
    m_status->setObjectName(QStringLiteral("CatalogueStatus"));
    m_status->setFrameShape(QFrame::Panel);
    m_status->setFrameShadow(QFrame::Sunken);
    // The last check of the disc or a backup, where the details record one.
    const CatalogueDetails details = CatalogueDetails::load(nativePath);
    // lastCheckAt equal to kUnknownTime means that no check is recorded, and valid() has to be
    // asked before the view is read. The text is appended, so the counts set above stay in front.
    if (details.valid() && details.view().disc().lastCheckAt != kUnknownTime) {
        const DiscRecord& disc = details.view().disc();
        m_status->setText(m_status->text() + QStringLiteral("; letzte Prüfung ") +
                          QString::fromStdString(formatLocalTime(disc.lastCheckAt)) +
                          QStringLiteral(": ") + QString::fromStdString(disc.lastCheckOutcome));
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(m_view);
    layout->addWidget(m_status);
    resize(760, 440);

    // A single drive opens at once, as the disc's root folder.
    if (m_model->rowCount() == 1)
        m_view->expand(m_model->index(0, 0));
    // In an empty catalogue index(0, 0) is invalid and no row becomes current; the menu handler
    // and openCurrentFolder both allow for that.
    m_view->setCurrentIndex(m_model->index(0, 0));

    // Escape closes the window, as it closes the boxes of the program.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("CatalogueMenu"));
    openFolderAction = m_menu->addAction(QStringLiteral("Ordner öffnen"));
    openFolderAction->setObjectName(QStringLiteral("OrdnerOeffnen"));
    connectHandler(openFolderAction, &QAction::triggered, this,
                   &CatalogueBrowser::openCurrentFolder);
    // A scroll area reports the position of this signal in viewport coordinates, so the viewport
    // has to map it; mapping from the view itself would shift the menu by the header's height. The
    // action is enabled anew each time the menu is asked for, as the current row may have come or
    // gone.
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        openFolderAction->setEnabled(m_view->currentIndex().isValid());
        m_menu->popup(m_view->viewport()->mapToGlobal(at));
    });
    // The first press of the double click has already made the row current, so openCurrentFolder
    // acts on the row that was hit. Archives count as files here and are opened, while a folder is
    // left to the view's own expanding.
    connectHandler(
        m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
            // A double click on a folder opens or closes it in the tree.
            if (m_model->tree().node(m_model->nodeOf(index)).kind != CatalogueTree::Kind::Folder)
                openCurrentFolder();
        });
}

CatalogueBrowser::~CatalogueBrowser() = default;

// Return and the keypad's Enter are consumed with true, so the view does not act on them as well;
// everything else goes on to QWidget. runHandler wraps the call because this path does not pass
// through connectHandler.
bool CatalogueBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Application::runHandler([this] { openCurrentFolder(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Works for a current index in any column, since nodeOf goes by the node id in the index. The
// validity check is needed because nodeOf turns an invalid index into the top node, which would
// then be opened.
void CatalogueBrowser::openCurrentFolder() {
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return;
    const CatalogueTree::Id id = m_model->nodeOf(current);
    const CatalogueTree& tree = m_model->tree();
    openHitFolder(this, m_disc, tree.hitFolder(id), tree.hitName(id));
}

}  // namespace korvanex

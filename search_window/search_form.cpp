#include "search_window/search_form.h"

#include "korvanex_version.h"

#include "catalogue/catalogue_list_search.h"
#include "catalogue/details_file.h"
#include "catalogue/entry_marks.h"
#include "platform/drives/drive_table.h"
#include "platform/fs/case_path.h"
#include "platform/fs/data_folder.h"
#include "platform/fs/file_system.h"
#include "platform/text/failure_text.h"
#include "platform/text/size_text.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/item_hints.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/text_codec.h"
#include "platform/ui/text_editor.h"
#include "register/archive_register.h"
#include "register/settings_location.h"
#include "search_window/about_box.h"
#include "search_window/catalogue_browser.h"
#include "search_window/catalogue_list_entries.h"
#include "search_window/dialog_sounds.h"
#include "search_window/disc_checks.h"
#include "search_window/insert_disc_box.h"
#include "search_window/options_menu.h"
#include "search_window/result_actions.h"
#include "search_window/result_model.h"
#include "search_window/search_layout.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <exception>

namespace korvanex {

namespace {

const QString kVersionText = QStringLiteral("v" KORVANEX_VERSION);
const QColor kPureRed(255, 0, 0);

}  // namespace

// Feeds the search from the window: its rows go into the result list, which shows them at the
// next event pass, and its read failures into an error box.
class TSearchForm::RunSink : public SearchSink {
public:
    explicit RunSink(TSearchForm& form, const std::vector<ListedCatalogue>& catalogues)
        : m_form(form), m_catalogues(catalogues) {}
    void catalogueStarted(std::size_t index) override {
        m_form.setRunStatus(QStringLiteral("Durchsuche CD '") +
                            displayText(m_catalogues[index].description) + QStringLiteral("' ..."));
    }
    bool row(std::size_t index, const SearchRow& row) override {
        m_form.m_results->addRow(static_cast<std::uint32_t>(index), row.name, row.folder,
                                 row.lineOffset, row.isFolder);
        return true;
    }
    void catalogueFailed(std::size_t index, int errorNumber) override {
        m_form.flushRows();
        // The register holds saved paths upper-cased; the box names the file as the file
        // system has it, as far as its folders exist.
        dialogs().messageBox(&m_form, QStringLiteral("Fehler"),
                             displayText(failureText(
                                 Failure(FailureKind::CatalogueNotOpened,
                                         resolvePathCase(m_catalogues[index].path), errorNumber))),
                             BoxIcon::Error, {BoxButton::Ok});
    }

private:
    TSearchForm& m_form;
    const std::vector<ListedCatalogue>& m_catalogues;
};

TSearchForm::TSearchForm(DialogSounds& sounds, TextEditorLauncher& editor, QWidget* parent)
    : QMainWindow(parent),
      m_sounds(sounds),
      m_editor(editor),
      ImageList1(QSize(34, 34), kPureRed, palette().color(QPalette::Button)) {
    setObjectName(QStringLiteral("SearchForm"));
    setWindowTitle(QStringLiteral("Korvanex"));
    createControls();
    createMenus();

    if (Application* app = Application::instance())
        app->setHintHandler([this] { DisplayHint(); });
    m_pump.setBeforeEvents([this] { flushSomeRows(); });
    qApp->installEventFilter(this);

    applySizeLimits();
    resize(kDesignWidth, kClosedHeight);
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const WindowPosition pos =
        startPosition(screen->geometry().width(), screen->geometry().height());
    move(pos.left, pos.top);
    setReloadFlag();

    ImageList1.add(Image2->pixmap());
    ImageList1.add(Image3->pixmap());
    ImageList1.draw(Image1, 0);
    StatusPanel0->setText(kVersionText);

    bool soundsOn = true;
    try {
        soundsOn = ArchiveRegister(settingsFilePath()).ReadSoundsEnabled();
    } catch (const std::exception&) {
        // An unreadable setting means the default: on.
    }
    m_sounds.setEnabled(soundsOn);
}

TSearchForm::~TSearchForm() {
    if (Application* app = Application::instance())
        app->setHintHandler(nullptr);
}

void TSearchForm::setEventInterval(std::chrono::microseconds interval) {
    m_pump = EventPump(interval);
    m_pump.setBeforeEvents([this] { flushSomeRows(); });
}

// ---- window events ----

bool TSearchForm::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::WindowActivate:
            Application::runHandler([this] { FormActivate(); });
            break;
        case QEvent::Show:
            if (!m_shownOnce) {
                // Not every platform activates a window as it appears; the list must load all
                // the same.
                m_shownOnce = true;
                ComboBox1->setFocus();
                Application::runHandler([this] { FormActivate(); });
            }
            break;
        default:
            break;
    }
    return QMainWindow::event(e);
}

void TSearchForm::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    applyLayout();
}

void TSearchForm::closeEvent(QCloseEvent* e) {
    // A running search ends at its next line; the program ends with the main window.
    m_stopFlag = true;
    if (m_about)
        m_about->hide();
    e->accept();
    QCoreApplication::quit();
}

bool TSearchForm::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
        case QEvent::KeyPress: {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->window() == this) {
                auto* key = static_cast<QKeyEvent*>(e);
                // Letters typed into the catalogue list look for an entry; the list's own
                // search would toggle marks on its way.
                // A blank that starts the typing still toggles the current entry's mark.
                const bool typing = !key->text().isEmpty() && key->text().at(0).isPrint() &&
                                    (key->text() != QStringLiteral(" ") || typingGoesOn());
                if (watched == ListBox1 && typing &&
                    !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                    Application::runHandler([&] { typeAhead(key->text()); });
                    return true;
                }
                bool swallowed = false;
                Application::runHandler([&] { swallowed = handleKey(static_cast<QKeyEvent*>(e)); });
                if (swallowed)
                    return true;
            }
            break;
        }
        case QEvent::MouseMove:
            // Each click toggles one mark; dragging with the button held marks no range of
            // entries, which a following delete would take with it.
            if (watched == ListBox1->viewport() &&
                (static_cast<QMouseEvent*>(e)->buttons() & Qt::LeftButton))
                return true;
            break;
        case QEvent::MouseButtonDblClick:
            if (watched == Image1) {
                Application::runHandler([this] { Image1DblClick(); });
                return true;
            }
            [[fallthrough]];
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            // The right button opens the context menu and leaves the marks alone.
            if (watched == ListBox1->viewport() &&
                static_cast<QMouseEvent*>(e)->button() == Qt::RightButton)
                return true;
            break;
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, e);
}

bool TSearchForm::handleKey(QKeyEvent* key) {
    switch (key->key()) {
        case Qt::Key_Escape:
            m_stopFlag = true;
            return false;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!BitBtn1->isEnabled() || m_searching)
                return false;
            BitBtn1Click();
            return true;
        default:
            return false;
    }
}

int TSearchForm::screenHeight() const {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen->geometry().height();
}

void TSearchForm::setOuterHeight(int normalHeight) {
    if (!isMaximized()) {
        applySizeLimits();
        resize(width(), normalHeight);
        return;
    }
    // A maximised window is sized by the window manager, frame and title bar included, within
    // the size limits. Resizing it, or lowering its limits below its height, would end the
    // maximised state with the full width kept and, when higher, push the frame below the
    // screen. Instead the window leaves the state, takes the limits and the new height as the
    // size to restore to, and is maximised again within them.
    const QRect normal = normalGeometry();
    const Qt::WindowStates state = windowState();
    setWindowState(state & ~Qt::WindowMaximized);
    applySizeLimits();
    if (normal.isValid()) {
        setGeometry(normal.x(), normal.y(), normal.width(), normalHeight);
    } else {
        resize(width(), normalHeight);
    }
    setWindowState(state);
}

void TSearchForm::applySizeLimits() {
    setMinimumSize(kDesignWidth, m_minTrackHeight);
    setMaximumSize(QWIDGETSIZE_MAX, m_maxTrackHeight);
}

void TSearchForm::applyLayout() {
    const SearchLayout l = computeSearchLayout(width(), height());
    Bevel1->resize(centralWidget()->width(), Bevel1->height());
    PageControl1->resize(l.pageControlWidth, PageControl1->height());
    ComboBox1->resize(l.patternWidth, ComboBox1->height());
    ListBox1->resize(l.patternWidth, ListBox1->height());
    BitBtn1->move(l.bigButtonLeft, BitBtn1->y());
    BitBtn2->move(l.bigButtonLeft, BitBtn2->y());
    Image1->move(l.pictureLeft, Image1->y());
    BitBtn3->move(l.pictureLeft, BitBtn3->y());
    // A widget cannot be less than empty: while the area is closed the list has no height.
    ListView1->resize(l.resultWidth, std::max(0, l.resultHeight));
    ListView1->setColumnWidth(0, l.nameColumnWidth);
    ListView1->setColumnWidth(1, l.discColumnWidth);
    ListView1->setColumnWidth(2, l.folderColumnWidth);
}

// ---- status line and hints ----

void TSearchForm::DisplayHint() {
    const Application* app = Application::instance();
    StatusPanel1->setText(app ? app->hint() : QString());
}

QString TSearchForm::statusText(int panel) const {
    return panel == 0 ? StatusPanel0->text() : StatusPanel1->text();
}

void TSearchForm::setPanelHint(QWidget* panel, const QString& hint) {
    setHint(panel, hint);
    QWidget* under = QApplication::widgetAt(QCursor::pos());
    if (under && (under == panel || panel->isAncestorOf(under)))
        refreshHint();
}

void TSearchForm::refreshHint() {
    if (Application* app = Application::instance())
        app->updateHintFor(QApplication::widgetAt(QCursor::pos()));
}

// ---- catalogue list ----

void TSearchForm::FormActivate() {
    if (!m_reloadFlag)
        return;
    // Cleared first: a register that cannot be read is reported once, not again on every
    // activation that closing the error box brings.
    m_reloadFlag = false;
    m_markingByProgram = true;
    ListBox1->clear();
    m_markingByProgram = false;
    m_list.clear();
    setSearchButtonEnabled(false);

    const std::vector<RegisterEntry> entries =
        ArchiveRegister(settingsFilePath()).LoadArchiveRegister();
    if (!entries.empty()) {
        setSearchButtonEnabled(true);
        // Registers written by hand may hold more entries than the original table had
        // slots; all of them are listed.
        for (const RegisterEntry& entry : entries) {
            auto* item = new QListWidgetItem(displayText(entry.Description));
            item->setSizeHint(QSize(0, 13));
            m_markingByProgram = true;
            ListBox1->addItem(item);
            m_markingByProgram = false;
        }
        m_list.load(entries);
        setAllMarked(true);
    }
}

void TSearchForm::setMarked(int index, bool marked) {
    m_markingByProgram = true;
    ListBox1->item(index)->setSelected(marked);
    m_markingByProgram = false;
}

void TSearchForm::setAllMarked(bool marked) {
    const int count = ListBox1->count();
    if (count == 0)
        return;
    // One range for all: marking item by item merges each into the selection, which grows
    // with the square of the number of entries.
    const QAbstractItemModel* items = ListBox1->model();
    m_markingByProgram = true;
    ListBox1->selectionModel()->select(
        QItemSelection(items->index(0, 0), items->index(count - 1, 0)),
        marked ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    m_markingByProgram = false;
}

const CatalogueListEntries& TSearchForm::markedList() {
    std::vector<bool> marks(static_cast<std::size_t>(ListBox1->count()), false);
    for (const QModelIndex& index : ListBox1->selectionModel()->selectedRows())
        marks[static_cast<std::size_t>(index.row())] = true;
    m_list.setMarks(marks);
    return m_list;
}

int TSearchForm::markedCount() const {
    return static_cast<int>(ListBox1->selectedItems().size());
}

void TSearchForm::setSearchButtonEnabled(bool on) {
    // A running search keeps its button disabled, so no second run can start inside it.
    if (m_searching)
        return;
    BitBtn1->setEnabled(on);
}

void TSearchForm::ListBox1Click() {
    setSearchButtonEnabled(markedCount() > 0);
}

void TSearchForm::AlleEintrgemarkieren1Click() {
    if (ListBox1->count() == 0)
        return;
    setAllMarked(true);
    setSearchButtonEnabled(true);
}

void TSearchForm::AlleEintrgemarkieren2Click() {
    AlleEintrgemarkieren1Click();
}

void TSearchForm::AlleEintrgeabwhlen1Click() {
    setAllMarked(false);
    setSearchButtonEnabled(false);
}

void TSearchForm::AlleEintrgeabwhlen2Click() {
    AlleEintrgeabwhlen1Click();
}

void TSearchForm::PopupMenu1Popup() {
    const int marked = markedCount();
    loeschen1->setEnabled(marked >= 1);
    Eintragumbenennen1->setEnabled(marked == 1);
    KatalogAnzeigen1->setEnabled(ListBox1->count() > 0);
    NeuEinlesen1->setEnabled(ListBox1->count() > 0);
    CDPruefen1->setEnabled(ListBox1->count() > 0);
    SicherungPruefen1->setEnabled(ListBox1->count() > 0);
    AlleEintrgemarkieren1->setEnabled(true);
    AlleEintrgeabwhlen1->setEnabled(true);
}

int TSearchForm::popupItem() {
    const int item =
        m_popupItem >= 0 && m_popupItem < ListBox1->count() ? m_popupItem : ListBox1->currentRow();
    m_popupItem = -1;
    return item >= 0 && item < ListBox1->count() ? item : -1;
}

void TSearchForm::KatalogAnzeigen1Click() {
    const int item = popupItem();
    if (item < 0)
        return;
    const auto at = static_cast<std::size_t>(item);
    const std::string nativePath = resolvePathCase(m_list.entry(at).CatalogPath);
    auto* browser = new CatalogueBrowser(nativePath, nativePath, m_list.disc(at), this);
    // Beside the list it was opened from, not over it.
    browser->move(frameGeometry().topLeft() + QPoint(40, 60));
    browser->show();
}

void TSearchForm::NeuEinlesen1Click() {
    const int item = popupItem();
    if (item < 0 || !m_rereadLauncher)
        return;
    const auto at = static_cast<std::size_t>(item);
    const RegisterEntry entry = m_list.entry(at);
    const DiscWanted wanted = m_list.disc(at);
    std::optional<Drive> drive = findDisc(driveTable().drives(), wanted);
    if (!drive)
        drive = InsertDiscBox(this, wanted).waitForDisc();
    if (!drive)
        return;
    m_rereadLauncher(entry, *drive);
    setReloadFlag();
    FormActivate();
}

void TSearchForm::EintraegeMarkieren1Click() {
    const std::optional<QString> pattern =
        dialogs().inputBox(this, QStringLiteral("Einträge markieren"),
                           QStringLiteral("Beschreibung (Muster) : "), QString());
    if (!pattern)
        return;
    const std::vector<bool> marks =
        descriptionsMatching(m_list.descriptions(), userBytes(*pattern), m_options->matchOptions());
    // Whole runs at once: a thousand single marks each merge into the selection.
    QItemSelection selection;
    const QAbstractItemModel* items = ListBox1->model();
    for (std::size_t i = 0; i < marks.size();) {
        std::size_t end = i;
        while (end < marks.size() && marks[end] == marks[i])
            ++end;
        if (marks[i]) {
            selection.select(items->index(static_cast<int>(i), 0),
                             items->index(static_cast<int>(end) - 1, 0));
        }
        i = end;
    }
    m_markingByProgram = true;
    ListBox1->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_markingByProgram = false;
    const int marked = markedCount();
    setSearchButtonEnabled(marked > 0);
    StatusPanel1->setText(QString::number(marked) + QStringLiteral(" von ") +
                          QString::number(ListBox1->count()) +
                          QStringLiteral(" Einträgen markiert"));
}

void TSearchForm::MarkierungUmkehren1Click() {
    const int count = ListBox1->count();
    if (count > 0) {
        const QAbstractItemModel* items = ListBox1->model();
        m_markingByProgram = true;
        ListBox1->selectionModel()->select(
            QItemSelection(items->index(0, 0), items->index(count - 1, 0)),
            QItemSelectionModel::Toggle);
        m_markingByProgram = false;
    }
    setSearchButtonEnabled(markedCount() > 0);
}

bool TSearchForm::typingGoesOn() const {
    return !m_typed.isEmpty() &&
           std::chrono::steady_clock::now() - m_lastTyped <=
               std::chrono::milliseconds(QApplication::keyboardInputInterval());
}

void TSearchForm::typeAhead(const QString& text) {
    if (!typingGoesOn())
        m_typed.clear();
    const auto now = std::chrono::steady_clock::now();
    m_lastTyped = now;
    m_typed += text;
    const std::optional<std::size_t> found =
        firstBeginningWith(m_list.descriptions(), userBytes(m_typed));
    if (!found)
        return;
    const QModelIndex index = ListBox1->model()->index(static_cast<int>(*found), 0);
    ListBox1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    ListBox1->scrollTo(index);
}

std::optional<CheckedCatalogue> TSearchForm::popupCatalogue() {
    const int item = popupItem();
    if (item < 0)
        return std::nullopt;
    const auto at = static_cast<std::size_t>(item);
    return CheckedCatalogue{m_list.entry(at).CatalogPath, m_list.disc(at)};
}

void TSearchForm::CDPruefen1Click() {
    if (const std::optional<CheckedCatalogue> catalogue = popupCatalogue())
        checkDisc(this, *catalogue);
}

void TSearchForm::SicherungPruefen1Click() {
    if (const std::optional<CheckedCatalogue> catalogue = popupCatalogue())
        checkBackup(this, *catalogue);
}

void TSearchForm::DoppelteDateien1Click() {
    std::vector<CheckedCatalogue> catalogues;
    for (std::size_t at = 0; at < m_list.size(); ++at)
        catalogues.push_back(CheckedCatalogue{m_list.entry(at).CatalogPath, m_list.disc(at)});
    showDuplicates(this, catalogues);
}

void TSearchForm::Archive1Click() {
    const int marked = markedCount();
    MarkierteEintrgelschen1->setEnabled(marked >= 1);
    Eintragumbenennen2->setEnabled(marked == 1);
    AlleEintrgemarkieren2->setEnabled(true);
    AlleEintrgeabwhlen2->setEnabled(true);
}

void TSearchForm::BitBtn2Click() {
    if (m_readCdLauncher)
        m_readCdLauncher();
    setReloadFlag();
    FormActivate();
    // The click left the focus on this button; the user goes on by typing a pattern, as
    // after the collapse. With the result area open the box is disabled and nothing changes.
    if (ComboBox1->isEnabled() && ComboBox1->isVisible())
        ComboBox1->setFocus();
}

void TSearchForm::Test2Click() {
    const std::optional<QString> chosen = dialogs().openFileName(
        this, QStringLiteral("CD-Struktur Datei (*.QMV)|*.QMV"), fileNameText(dataFolder()));
    if (!chosen)
        return;
    const ArchiveRegister reg(settingsFilePath());
    // The path as the file system names it, so the catalogue opens again as chosen.
    const std::string path = fileNameBytes(*chosen);
    reg.AddRegisterEntry(EntryAllocation::AfterHighest, descriptionFromFileName(path), path);
    setReloadFlag();
    FormActivate();
}

void TSearchForm::loeschen1Click() {
    // The entries the user saw marked, taken before the questions: a reload while a box is
    // open must not change what gets deleted.
    const CatalogueListEntries list = markedList();
    const std::vector<std::size_t> marked = list.markedIndexes();

    if (dialogs().messageBox(this, QStringLiteral("Bestätigen"),
                             QStringLiteral("Einträge wirklich entfernen ?"), BoxIcon::Confirmation,
                             {BoxButton::Yes, BoxButton::No}) != BoxButton::Yes)
        return;
    const BoxButton withFiles = dialogs().messageBox(
        this, QStringLiteral("Bestätigen"),
        QStringLiteral("Sollen auch die verknüpften QMV Dateien gelöscht werden ?"),
        BoxIcon::Confirmation, {BoxButton::Yes, BoxButton::No, BoxButton::Cancel});
    // Closing the box counts as Abbrechen: nothing is changed.
    if (withFiles != BoxButton::Yes && withFiles != BoxButton::No)
        return;

    if (withFiles == BoxButton::Yes) {
        for (const std::size_t i : marked) {
            const std::string& path = list.entry(i).CatalogPath;
            // Its details file goes with it; its name follows the catalogue's as found here.
            const std::string native = path.empty() ? path : resolvePathCase(path);
            if (!path.empty() && removeFile(path)) {
                removeDetailsFile(native);
            } else {
                dialogs().messageBox(this, QStringLiteral("Fehler"),
                                     QStringLiteral("Konnte ") +
                                         displayText(list.entry(i).Description) +
                                         QStringLiteral(" nicht löschen!"),
                                     BoxIcon::Error, {BoxButton::Ok});
            }
        }
    }
    // An entry the register refuses to clear stops no other; the list shows what the file
    // holds, then the first refusal is reported.
    const ArchiveRegister reg(settingsFilePath());
    std::exception_ptr refused;
    for (const std::size_t i : marked) {
        try {
            reg.ClearRegisterEntry(list.entry(i).NumberText);
        } catch (const RegisterError&) {
            if (!refused)
                refused = std::current_exception();
        }
    }
    setReloadFlag();
    FormActivate();
    if (refused)
        std::rethrow_exception(refused);
}

void TSearchForm::MarkierteEintrgelschen1Click() {
    loeschen1Click();
}

void TSearchForm::Eintragumbenennen1Click() {
    for (int i = 0; i < ListBox1->count(); ++i) {
        if (!ListBox1->item(i)->isSelected())
            continue;
        const std::optional<QString> typed =
            dialogs().inputBox(this, QStringLiteral("Umbenennen"),
                               QStringLiteral("Neue Archiv-Beschreibung : "), QString());
        if (!typed)
            continue;
        // The box may have let a reload run; the entry must still be the one asked about.
        if (i >= ListBox1->count())
            break;
        const std::string description = userBytes(*typed);
        ArchiveRegister(settingsFilePath())
            .RenameRegisterEntry(m_list.entry(static_cast<std::size_t>(i)).NumberText, description);
        m_list.rename(static_cast<std::size_t>(i), description);
        ListBox1->item(i)->setText(*typed);
        setMarked(i, false);
    }
}

void TSearchForm::Eintragumbenennen2Click() {
    Eintragumbenennen1Click();
}

// ---- search run ----

void TSearchForm::BitBtn1Click() {
    if (m_searching)
        return;

    // Whatever ends the run, the window leaves the searching state with the hits so far.
    struct RunEnd {
        TSearchForm* form;
        ~RunEnd() {
            form->Timer1->stop();
            form->flushRows();
            form->m_searching = false;
        }
    };

    m_focusBeforeRun = focusWidget();
    BitBtn1->setEnabled(false);
    PageControl1->setEnabled(false);
    m_searching = true;
    RunEnd runEnd{this};
    BitBtn3->hide();

    m_minTrackHeight = kClosedHeight;
    m_maxTrackHeight = screenHeight();
    applySizeLimits();
    if (height() == kClosedHeight) {
        m_sounds.play(Clip::Open);
        setOuterHeight(kOpenHeight);
    }
    Timer1->start();
    emptyResultList();
    ListView1->show();
    m_stopFlag = false;
    const QString typed = ComboBox1->currentText();
    m_searchPattern = typed.isEmpty() ? std::string("*.*") : userBytes(typed);

    // The run's own copy of the marked catalogues: commands run meanwhile cannot change it.
    CatalogueListEntries::Run run = markedList().markedForRun();
    std::vector<ListedCatalogue> catalogues = std::move(run.catalogues);
    m_runDiscs = std::move(run.discs);
    m_results->startRun(std::move(run.descriptions));
    std::vector<std::string> nativePaths;
    for (const ListedCatalogue& catalogue : catalogues)
        nativePaths.push_back(resolvePathCase(catalogue.path));
    m_results->setCataloguePaths(std::move(nativePaths));
    SearchRequest request;
    request.pattern = m_searchPattern;
    request.searchInZip = searchInZip();
    request.match = m_options->matchOptions();
    request.folderNames = m_options->folderNames();
    // Saved paths are stored upper-cased: open them without regard to letter case.
    request.locate = resolvePathCase;
    RunSink sink(*this, catalogues);
    SearchControl control;
    control.stop = &m_stopFlag;
    control.keepAlive = [this] { m_pump.processPendingEvents(); };
    // Reader threads, one per core; this handler delivers their rows in order and keeps the
    // window alive until the last.
    control.threads = 0;
    searchCatalogueList(catalogues, request, sink, control);

    Timer1->stop();
    flushRows();
    StatusPanel0->setText(kVersionText);
    const QString count =
        QString::fromStdString(foundFilesText(static_cast<std::uint64_t>(m_results->rowCount())));
    StatusPanel1->setText(count);
    setHint(this, count);
    if (!typed.isEmpty())
        ComboBox1->addItem(typed);
    BitBtn3->show();
    BitBtn3->raise();
    m_sounds.play(Clip::Stop);
}

QHeaderView* TSearchForm::newRowHeader() {
    auto* rows = new QHeaderView(Qt::Vertical, ListView1);
    rows->hide();
    // Every row as high as the font needs: the view never measures rows one by one.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(ListView1->fontMetrics().height());
    return rows;
}

void TSearchForm::emptyResultList() {
    m_results->clear();
    // A new list stands in the order found.
    m_sortColumn = -1;
    ListView1->horizontalHeader()->setSortIndicatorShown(false);
    // The row header keeps room for every row it once had; a new one lets that memory go
    // (the view deletes the old one).
    ListView1->setVerticalHeader(newRowHeader());
    ResultList::returnFreedMemory();
}

void TSearchForm::flushRows() {
    m_results->publishRows();
    flushSomeRows();
}

void TSearchForm::flushSomeRows() {
    m_results->publishSomeRows();
    if (m_statusPending) {
        m_statusPending = false;
        StatusPanel1->setText(m_pendingStatus);
    }
}

void TSearchForm::setRunStatus(QString text) {
    m_pendingStatus = std::move(text);
    m_statusPending = true;
}

bool TSearchForm::searchInZip() const {
    return SpeedButton2->isChecked();
}

void TSearchForm::Timer1Timer() {
    if (m_animationPhase == 1) {
        ImageList1.draw(Image1, 0);
        m_animationPhase = 0;
    } else {
        ImageList1.draw(Image1, 1);
        m_animationPhase = 1;
    }
}

void TSearchForm::BitBtn3Click() {
    BitBtn3->hide();
    m_maxTrackHeight = kClosedHeight;
    m_sounds.play(Clip::Open);
    setOuterHeight(kClosedHeight);  // takes the new size limits too
    emptyResultList();
    PageControl1->setEnabled(true);
    // The button follows the marks, as after any other change of them.
    setSearchButtonEnabled(markedCount() > 0);
    StatusPanel1->clear();
    setHint(this, QString());
    // Disabling the pages took the focus away from the pattern box or the list; the user
    // goes on where the search was started, mostly by typing the next pattern.
    QWidget* focus =
        m_focusBeforeRun && m_focusBeforeRun->isEnabled() && m_focusBeforeRun->isVisible()
            ? m_focusBeforeRun.data()
            : ComboBox1;
    if (focus->isEnabled() && focus->isVisible())
        focus->setFocus();
}

// ---- options page ----

void TSearchForm::SpeedButton2Click() {
    setPanelHint(Panel2, SpeedButton2->isChecked()
                             ? QStringLiteral("Dateisuche in Archiven deaktivieren")
                             : QStringLiteral("Dateisuche in Archiven aktivieren"));
}

void TSearchForm::SpeedButton1Click() {
    const bool on = SpeedButton1->isChecked();
    const QString oldHint = hintOf(Panel1);
    setPanelHint(Panel1, on ? QStringLiteral("Dialog-Sounds deaktivieren")
                            : QStringLiteral("Dialog-Sounds aktivieren"));
    try {
        ArchiveRegister(settingsFilePath()).WriteSoundsEnabled(on);
    } catch (...) {
        // Not stored, not in effect: the switch shows the state that still holds.
        SpeedButton1->setChecked(!on);
        setPanelHint(Panel1, oldHint);
        throw;
    }
    m_sounds.setEnabled(on);
}

void TSearchForm::PageControl1Change() {
    if (m_sounds.enabled()) {
        SpeedButton1->setChecked(true);
        setPanelHint(Panel1, QStringLiteral("Dialog-Sounds deaktivieren"));
    } else {
        setPanelHint(Panel1, QStringLiteral("Dialog-Sounds aktivieren"));
    }
}

void TSearchForm::ListView1ColumnClick(int column) {
    m_sortOrder = column == m_sortColumn && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                              : Qt::AscendingOrder;
    m_sortColumn = column;
    m_results->sort(column, m_sortOrder);
    QHeaderView* columns = ListView1->horizontalHeader();
    columns->setSortIndicator(column, m_sortOrder);
    columns->setSortIndicatorShown(true);
    if (ListView1->currentIndex().isValid())
        ListView1->scrollTo(ListView1->currentIndex());
}

// ---- notes, About box, end ----

void TSearchForm::Hinweise1Click() {
    const std::string notes = notesFilePath();
    if (fileKind(notes) == FileKind::File) {
        m_editor.openInEditor(fileNameText(notes));
        return;
    }
    dialogs().messageBox(this, QStringLiteral("Information"),
                         QStringLiteral("Die Datei hinweise.txt konnte nicht gefunden werden!"),
                         BoxIcon::Information, {BoxButton::Ok});
}

void TSearchForm::InfoClick() {
    if (m_about)
        m_about->showBox();
}

void TSearchForm::Image1DblClick() {
    if (!Timer1->isActive())
        InfoClick();
}

void TSearchForm::Schlieen1Click() {
    close();
}

}  // namespace korvanex

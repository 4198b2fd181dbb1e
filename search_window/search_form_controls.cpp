// The search window's controls and menus, under their own names, with their handlers connected.
#include "search_window/search_form.h"

#include "korvanex_version.h"

#include "catalogue/catalogue_list_search.h"
#include "catalogue/details_file.h"
#include "catalogue/entry_marks.h"
#include "platform/drives/drive_table.h"
#include "platform/fs/case_path.h"
#include "platform/fs/data_folder.h"
#include "platform/fs/file_system.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/handler_connection.h"
#include "platform/ui/item_hints.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/text_codec.h"
#include "platform/ui/text_editor.h"
#include "platform/ui/window_look.h"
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

// A switch shows its glyph in colour in both states: its state reads from the button being
// down or up, and a greyed glyph would make the switch look disabled while it is off.
QIcon switchIcon(const QString& glyph) {
    // One pixmap is added for both On and Off, so pressing the switch never changes the picture.
    // Only Normal mode is filled in; for a mode that was not added, such as Disabled, Qt derives
    // the picture from this one.
    const QPixmap picture(glyph);
    QIcon icon;
    icon.addPixmap(picture, QIcon::Normal, QIcon::On);
    icon.addPixmap(picture, QIcon::Normal, QIcon::Off);
    return icon;
}

}  // namespace

// Builds the controls with fixed positions in design pixels and connects them. The order matters
// in several places: the tab pages are added before their labels are measured, and the result
// model exists before the view and the commands that use it. PopupMenu1 is still null here; the
// list box's menu handler reads it only when it runs, so createMenus() has to be done before the
// window handles events.
void TSearchForm::createControls() {
    // The font is set first because child widgets inherit it, and the width of Label2 is measured
    // further down with whatever font applies by then.
    setFont(windowFont());
    auto* central = named(new QWidget(this), "ClientArea");
    setCentralWidget(central);

    Bevel1 = named(new QFrame(central), "Bevel1");
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(0, 0, kDesignWidth, 6);
    Bevel1->setLineWidth(1);

    PageControl1 = named(new QTabWidget(central), "PageControl1");
    PageControl1->setGeometry(8, 14, 329, 179);
    TabSheet1 = named(new QWidget, "TabSheet1");
    TabSheet2 = named(new QWidget, "TabSheet2");
    // The pages were created without a parent. addTab() makes the tab widget their owner, and from
    // here on they inherit the window's font.
    PageControl1->addTab(TabSheet1, QStringLiteral("CD Dateisuche"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Weitere Optionen"));
    // Connected after both addTab() calls on purpose: adding the first page already emits
    // currentChanged, which would run PageControl1Change() while most of the controls are still
    // null.
    connectHandler(PageControl1, &QTabWidget::currentChanged, this,
                   &TSearchForm::PageControl1Change);

    Label1 = named(new QLabel(QStringLiteral("Dateiname : "), TabSheet1), "Label1");
    // A label placed with move() alone takes its size from its text when it is first shown.
    // Controls that need a fixed size use setGeometry() instead.
    Label1->move(8, 19);
    ComboBox1 = named(new QComboBox(TabSheet1), "ComboBox1");
    ComboBox1->setEditable(true);
    // The history is ours: every searched pattern, repeats included, appended by the run.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    // No completion: the pattern is searched exactly as typed, never filled up or re-cased
    // from the history.
    ComboBox1->setCompleter(nullptr);
    ComboBox1->setGeometry(88, 16, 225, 21);
    setHint(ComboBox1, QStringLiteral("Suche nach Dateiname"));

    Label2 = named(new QLabel(QStringLiteral("Suche in CD's  :"), TabSheet1), "Label2");
    Label2->move(8, 58);
    // The stand-in font runs wider than the one the layout was drawn for; narrow this label just
    // enough that its colon is not hidden under the list box beside it.
    if (const int room = 88 - 8 - 2, width = Label2->sizeHint().width(); width > room) {
        // The list box starts at x = 88 and the label at 8, which leaves 78 pixels with a gap of
        // 2. Stretch is a percentage: a label 96 wide gets 100 * 78 / 96 = 81. One 120 wide would
        // need 65 but stops at the lower limit of 75, so that the text stays readable. A label
        // that fits is left alone.
        QFont narrow = Label2->font();
        narrow.setStretch(std::max(75, 100 * room / width));
        Label2->setFont(narrow);
    }
    ListBox1 = named(new QListWidget(TabSheet1), "ListBox1");
    ListBox1->setGeometry(88, 56, 225, 82);
    // The selection is the mark: in this mode a plain click toggles one item and leaves the others
    // as they are, without Ctrl or Shift.
    ListBox1->setSelectionMode(QAbstractItemView::MultiSelection);
    // Qt measures one item and uses its size for the whole list, so items must not differ in
    // height.
    ListBox1->setUniformItemSizes(true);
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The mouse events over the items go to the viewport, not to the list box itself, so the
    // filter has to sit there.
    ListBox1->viewport()->installEventFilter(this);
    // The signal also comes when code changes the selection, and it comes during that change.
    // m_markingByProgram must therefore be set before such a change and cleared after it, or
    // ListBox1Click() runs as if the user had clicked.
    connectHandler(ListBox1, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_markingByProgram)
            ListBox1Click();
    });
    connect(ListBox1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // For a scrolling widget the position is in viewport coordinates, which is why itemAt()
        // takes it unchanged and the viewport maps it to the screen. Below the last item the
        // current row is used, which is -1 when there is none.
        const QListWidgetItem* under = ListBox1->itemAt(at);
        m_popupItem = under ? ListBox1->row(under) : ListBox1->currentRow();
        // m_popupItem must be set before this call, since aboutToShow runs PopupMenu1Popup() from
        // inside it. popup() returns at once, so the row number has to stay valid until a command
        // is chosen.
        PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(at));
    });

    // Builds one switch panel and hands its widgets back through the reference parameters, which
    // are the window's own members. Both panels are 65 high: the one at 8 ends at 73, and the next
    // starts at 80.
    auto makeSwitch = [](QWidget* page, const char* panelName, int top, const char* buttonName,
                         const QString& glyph, const char* titleName, const QString& title,
                         const char* textName, const QString& text, QFrame*& panel,
                         QToolButton*& button, QLabel*& titleLabel, QLabel*& textLabel) {
        panel = named(new QFrame(page), panelName);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Raised);
        panel->setGeometry(16, top, 289, 65);
        button = named(new SpeedButton(panel), buttonName);
        button->setGeometry(8, 8, 57, 49);
        button->setIcon(switchIcon(glyph));
        button->setIconSize(QSize(32, 32));
        titleLabel = named(new QLabel(title, panel), titleName);
        titleLabel->setFont(windowFont(11, /*bold=*/true));
        titleLabel->move(72, 9);
        textLabel = named(new QLabel(text, panel), textName);
        // Three lines where the stand-in font runs wider than the design font.
        textLabel->setGeometry(72, 25, 209, 38);
        // The text wraps at 209 pixels. Its box ends at 25 + 38 = 63 within the panel's 65, so a
        // text that needs more height is cut off.
        textLabel->setWordWrap(true);
        textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    };
    makeSwitch(TabSheet2, "Panel2", 8, "SpeedButton2", QStringLiteral(":/search_window/zip.png"),
               "Label5", QStringLiteral("In gepackten Dateien suchen"), "Label6",
               QStringLiteral("Mit dieser Option wird festgelegt, ob auch ZIP-Archive durchsucht "
                              "werden sollen."),
               Panel2, SpeedButton2, Label5, Label6);
    makeSwitch(
        TabSheet2, "Panel1", 80, "SpeedButton1", QStringLiteral(":/search_window/sounds.png"),
        "Label3", QStringLiteral("Sounds aktivieren"), "Label4",
        QStringLiteral("Das Abstellen dieser Option erhöht die Startperformance von Korvanex"),
        Panel1, SpeedButton1, Label3, Label4);
    // ZIP search starts switched on. setChecked() does not emit clicked, so SpeedButton2Click()
    // does not run, and the hint that belongs to the pressed state is set by hand in the next
    // line.
    SpeedButton2->setChecked(true);
    setHint(Panel2, QStringLiteral("Dateisuche in Archiven deaktivieren"));
    connectHandler(SpeedButton2, &QToolButton::clicked, this, &TSearchForm::SpeedButton2Click);
    connectHandler(SpeedButton1, &QToolButton::clicked, this, &TSearchForm::SpeedButton1Click);

    BitBtn1 = named(new QPushButton(QStringLiteral("Dateisuche"), central), "BitBtn1");
    BitBtn1->setGeometry(344, 34, 113, 47);
    BitBtn1->setIcon(QIcon(QStringLiteral(":/search_window/search.png")));
    BitBtn1->setIconSize(QSize(24, 24));
    setHint(BitBtn1, QStringLiteral("Markierte CD-Archive Durchsuchen"));
    connectHandler(BitBtn1, &QPushButton::clicked, this, &TSearchForm::BitBtn1Click);

    BitBtn2 = named(new QPushButton(QStringLiteral("CD Einlesen ..."), central), "BitBtn2");
    BitBtn2->setGeometry(344, 88, 113, 49);
    BitBtn2->setIcon(QIcon(QStringLiteral(":/search_window/readcd.png")));
    BitBtn2->setIconSize(QSize(24, 24));
    setHint(BitBtn2, QStringLiteral("Neue CD-Struktur Einlesen"));
    connectHandler(BitBtn2, &QPushButton::clicked, this, &TSearchForm::BitBtn2Click);

    Image1 = named(new QLabel(central), "Image1");
    // The three images and BitBtn3 share the same 34 by 34 spot. Image2, Image3 and BitBtn3 start
    // hidden, so they do not cover Image1.
    Image1->setGeometry(380, 152, 34, 34);
    // A QLabel has no signal for a double click, so the window watches the label's events.
    Image1->installEventFilter(this);
    Image2 = named(new QLabel(central), "Image2");
    Image2->setPixmap(QPixmap(QStringLiteral(":/search_window/frame1.png")));
    Image2->setGeometry(380, 152, 34, 34);
    Image2->hide();
    Image3 = named(new QLabel(central), "Image3");
    Image3->setPixmap(QPixmap(QStringLiteral(":/search_window/frame2.png")));
    Image3->setGeometry(380, 152, 34, 34);
    Image3->hide();

    BitBtn3 = named(new QPushButton(central), "BitBtn3");
    BitBtn3->setGeometry(380, 152, 34, 34);
    BitBtn3->setIcon(QIcon(QStringLiteral(":/search_window/collapse.png")));
    BitBtn3->setIconSize(QSize(24, 24));
    BitBtn3->hide();
    connectHandler(BitBtn3, &QPushButton::clicked, this, &TSearchForm::BitBtn3Click);

    // The window owns the model, as setModel() does not take ownership. The view, its column
    // widths and ResultActions all need it to exist first.
    m_results = new ResultModel(this);
    ListView1 = named(new QTableView(central), "ListView1");
    ListView1->setModel(m_results);
    ItemHints::install(ListView1);  // a cut name or folder shows whole in the status line
    ListView1->setGeometry(8, 200, 449, 177);
    // A list in report view: one line per row, no grid, no row numbers, whole rows selected.
    ListView1->setShowGrid(false);
    ListView1->setWordWrap(false);
    ListView1->setCornerButtonEnabled(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setTextElideMode(Qt::ElideRight);
    ListView1->setAlternatingRowColors(false);
    // Tab leaves the list for the next control, as it does from any list.
    ListView1->setTabKeyNavigation(false);
    // The view takes ownership of the new header and deletes the one it had, so no pointer to the
    // old header may be kept.
    ListView1->setVerticalHeader(newRowHeader());
    QHeaderView* columns = ListView1->horizontalHeader();
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setHighlightSections(false);
    // A click on a caption sorts the rows by that column (ListView1ColumnClick); it selects
    // nothing, since whole rows are the selection.
    columns->setSectionsClickable(true);
    // No arrow at first, because m_sortColumn starts at -1 and the rows stand in the order found.
    columns->setSortIndicatorShown(false);
    connectHandler(columns, &QHeaderView::sectionClicked, this,
                   [this](int column) { ListView1ColumnClick(column); });
    columns->setStretchLastSection(true);
    // Moving a column changes only where it is drawn. sectionClicked reports the logical number,
    // so ListView1ColumnClick() still gets the model's column after a move.
    columns->setSectionsMovable(true);
    // The first click on a row selects it; a further click on the selected row, or the platform's
    // edit key, starts editing where the model allows it. A double click is not a trigger of its
    // own.
    ListView1->setEditTriggers(QAbstractItemView::SelectedClicked |
                               QAbstractItemView::EditKeyPressed);
    // The first three widths add up to 440 of the list's 449 pixels. Size and date add 200 more,
    // so at the design width they are reached by scrolling.
    ListView1->setColumnWidth(0, 100);
    ListView1->setColumnWidth(1, 100);
    ListView1->setColumnWidth(2, 240);
    // Size and date follow the three columns at widths of their own; the three keep theirs.
    ListView1->setColumnWidth(ResultModel::SizeColumn, 90);
    ListView1->setColumnWidth(ResultModel::DateColumn, 110);
    ListView1->hide();
    // The index is the result model's catalogue index, not a row. m_runDiscs is read at the time
    // of the call, so the lambda follows each run; with three catalogues, 2 gives the third disc
    // and 3 an empty DiscWanted.
    m_resultActions = new ResultActions(ListView1, m_results, [this](std::uint32_t index) {
        return index < m_runDiscs.size() ? m_runDiscs[index] : DiscWanted{};
    });

    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setFixedHeight(22);
    StatusPanel0 = named(new QLabel(bar), "StatusPanel0");
    StatusPanel0->setFixedWidth(50);
    StatusPanel0->setAlignment(Qt::AlignCenter);
    StatusPanel0->setFrameShape(QFrame::Panel);
    StatusPanel0->setFrameShadow(QFrame::Sunken);
    StatusPanel1 = named(new QLabel(bar), "StatusPanel1");
    StatusPanel1->setFrameShape(QFrame::Panel);
    StatusPanel1->setFrameShadow(QFrame::Sunken);
    // Widgets added this way are hidden while the status bar shows a temporary message, so status
    // texts belong in these two labels and not in showMessage(). The second label takes the width
    // that the fixed 50 pixels leave.
    bar->addWidget(StatusPanel0);
    bar->addWidget(StatusPanel1, 1);

    Timer1 = named(new QTimer(this), "Timer1");
    // About 14 ticks a second once the timer runs; it is not started here.
    Timer1->setInterval(70);
    connectHandler(Timer1, &QTimer::timeout, this, &TSearchForm::Timer1Timer);
}

// Fills the menu bar and the catalogue list's context menu. Several commands exist in both, each
// with its own action and handler, so enabling or renaming one does not touch its twin.
void TSearchForm::createMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // Adds a command at the end of the menu, which owns the action, and connects it to a member
    // function without parameters. The name is read as Latin-1, so umlauts are left out of it.
    auto action = [this](QMenu* menu, const char* name, const QString& text,
                         void (TSearchForm::*handler)()) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connectHandler(a, &QAction::triggered, this, handler);
        return a;
    };

    Datei1 = named(bar->addMenu(QStringLiteral("&Datei")), "Datei1");
    Test2 = action(Datei1, "Test2", QStringLiteral("qmv-Datei in &Liste aufnehmen ..."),
                   &TSearchForm::Test2Click);
    Datei1->addSeparator();
    Schlieen1 =
        action(Datei1, "Schlieen1", QStringLiteral("&Schließen"), &TSearchForm::Schlieen1Click);

    Archive1 = named(bar->addMenu(QStringLiteral("&Archive")), "Archive1");
    // aboutToShow comes each time before the menu is drawn, so changes made to its actions in the
    // handler are visible at once.
    connectHandler(Archive1, &QMenu::aboutToShow, this, &TSearchForm::Archive1Click);
    AlleEintrgemarkieren2 =
        action(Archive1, "AlleEintrgemarkieren2", QStringLiteral("Alle Einträge &markieren"),
               &TSearchForm::AlleEintrgemarkieren2Click);
    AlleEintrgeabwhlen2 =
        action(Archive1, "AlleEintrgeabwhlen2", QStringLiteral("Alle Einträge &abwählen"),
               &TSearchForm::AlleEintrgeabwhlen2Click);
    EintraegeMarkieren1 =
        action(Archive1, "EintraegeMarkieren1", QStringLiteral("&Einträge markieren..."),
               &TSearchForm::EintraegeMarkieren1Click);
    MarkierungUmkehren1 =
        action(Archive1, "MarkierungUmkehren1", QStringLiteral("Markierung um&kehren"),
               &TSearchForm::MarkierungUmkehren1Click);
    Archive1->addSeparator();
    MarkierteEintrgelschen1 = action(Archive1, "MarkierteEintrgelschen1",
                                     QStringLiteral("Markierte Einträge &löschen..."),
                                     &TSearchForm::MarkierteEintrgelschen1Click);
    Eintragumbenennen2 =
        action(Archive1, "Eintragumbenennen2", QStringLiteral("Eintrag &umbenennen..."),
               &TSearchForm::Eintragumbenennen2Click);
    Archive1->addSeparator();
    DoppelteDateien1 = action(Archive1, "DoppelteDateien1", QStringLiteral("&Doppelte Dateien..."),
                              &TSearchForm::DoppelteDateien1Click);

    // The function settingsFilePath itself is passed, not a path it has returned.
    m_options = new OptionsMenu(bar, &settingsFilePath, this);

    Hilfe1 = named(bar->addMenu(QStringLiteral("&?")), "Hilfe1");
    Hinweise1 =
        action(Hilfe1, "Hinweise1", QStringLiteral("&Hinweise..."), &TSearchForm::Hinweise1Click);
    Hilfe1->addSeparator();
    Info = action(Hilfe1, "Info", QStringLiteral("&Info"), &TSearchForm::InfoClick);

    // This menu has the window as parent but no place in the menu bar; the list box's context menu
    // handler opens it.
    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    connectHandler(PopupMenu1, &QMenu::aboutToShow, this, &TSearchForm::PopupMenu1Popup);
    AlleEintrgemarkieren1 =
        action(PopupMenu1, "AlleEintrgemarkieren1", QStringLiteral("Alle Einträge markieren"),
               &TSearchForm::AlleEintrgemarkieren1Click);
    AlleEintrgeabwhlen1 =
        action(PopupMenu1, "AlleEintrgeabwhlen1", QStringLiteral("Alle Einträge abwählen"),
               &TSearchForm::AlleEintrgeabwhlen1Click);
    PopupMenu1->addSeparator();
    loeschen1 = action(PopupMenu1, "loeschen1", QStringLiteral("Markierte Einträge löschen..."),
                       &TSearchForm::loeschen1Click);
    Eintragumbenennen1 =
        action(PopupMenu1, "Eintragumbenennen1", QStringLiteral("Eintrag umbenennen..."),
               &TSearchForm::Eintragumbenennen1Click);
    PopupMenu1->addSeparator();
    KatalogAnzeigen1 = action(PopupMenu1, "KatalogAnzeigen1", QStringLiteral("Katalog anzeigen..."),
                              &TSearchForm::KatalogAnzeigen1Click);
    NeuEinlesen1 = action(PopupMenu1, "NeuEinlesen1", QStringLiteral("Neu einlesen..."),
                          &TSearchForm::NeuEinlesen1Click);
    // Before "Katalog anzeigen...", which stays the menu's last item.
    PopupMenu1->removeAction(NeuEinlesen1);
    // removeAction() only takes the action out of the menu and does not delete it, so the same
    // object goes back in with its name and connection intact.
    PopupMenu1->insertAction(KatalogAnzeigen1, NeuEinlesen1);
    CDPruefen1 = action(PopupMenu1, "CDPruefen1", QStringLiteral("CD prüfen..."),
                        &TSearchForm::CDPruefen1Click);
    SicherungPruefen1 =
        action(PopupMenu1, "SicherungPruefen1", QStringLiteral("Sicherung prüfen..."),
               &TSearchForm::SicherungPruefen1Click);
    // Also before "Katalog anzeigen...", which stays the menu's last item.
    for (QAction* check : {CDPruefen1, SicherungPruefen1}) {
        PopupMenu1->removeAction(check);
        // Each action lands directly before KatalogAnzeigen1 and so after the ones inserted
        // earlier. The group ends as NeuEinlesen1, CDPruefen1, SicherungPruefen1,
        // KatalogAnzeigen1; swapping the loop's list would swap the two checks.
        PopupMenu1->insertAction(KatalogAnzeigen1, check);
    }
}

}  // namespace korvanex

/*
 * Runs the dialog that reads a disc's folder tree and saves it as a catalogue. One button does
 * both: its click runs scanDisc, which fills m_state and the tree, and once files were found the
 * same button leads to saveCatalogue. The scan processes window events while it runs, so cancel
 * and close requests arrive in the midst of it; m_state.running is the flag by which they and the
 * scan understand each other. A showing begins in CDOnly, which hooks the drive list and the hint
 * handler, and ends in done, which undoes this through FormClose. In a row of discs, a finished
 * save goes to waitForNextDisc instead of closing, and the drive list's Change then leads over
 * lookForNextDisc to the next scan.
 */
#include "read_cd_window/read_cd_form.h"

#include <QBitmap>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <cerrno>
#include <chrono>
#include <limits>
#include <unordered_map>

#include "catalogue/catalogue_name.h"
#include "catalogue/disc_save.h"
#include "catalogue/new_catalogue.h"
#include "catalogue/reread_in_place.h"
#include "catalogue/scan_details.h"
#include "catalogue/scanner.h"
#include "platform/drives/disc_eject.h"
#include "platform/drives/disc_identifiers.h"
#include "platform/drives/drive_table.h"
#include "platform/fs/case_path.h"
#include "platform/fs/file_system.h"
#include "platform/fs/posix_folder_enumerator.h"
#include "platform/text/ascii_case.h"
#include "platform/text/failure_text.h"
#include "platform/text/size_text.h"
#include "platform/text/system_error_text.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/event_pump.h"
#include "platform/ui/handler_connection.h"
#include "platform/ui/item_hints.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/text_codec.h"
#include "platform/ui/window_look.h"
#include "read_cd_window/bit_btn.h"
#include "read_cd_window/drive_combo_box.h"
#include "register/archive_register.h"
#include "register/known_disc.h"
#include "register/numbered_description.h"
#include "register/settings_location.h"

namespace korvanex {

namespace {

// The captions double as state: saveMode compares the button's text with kSaveCaption. The two
// must therefore differ, and the button's text must come from these constants.
const QString kReadCaption = QStringLiteral("&CD Struktur einlesen");
const QString kSaveCaption = QStringLiteral("&Dateiliste speichern");
const QString kReadHint = QStringLiteral("Einlesen der CD-Dateistruktur");
const QString kSaveHint = QStringLiteral("Archiviere CD Struktur");
const QString kCatalogueFilter = QStringLiteral("CD-Struktur Datei (*.QMV)|*.QMV");

// FormResize works with offsets that fit this size. Of the 311 pixels of height, 57 go to the top
// panel and 22 to the status bar, which leaves 232 for Panel1.
constexpr int kDesignWidth = 571;
constexpr int kDesignHeight = 311;
constexpr int kTopPanelHeight = 57;
constexpr int kStatusHeight = 22;

QPixmap picture(const char* name) {
    return QPixmap(QStringLiteral(":/read_cd_window/") + QLatin1String(name));
}

// An image list entry: the picture with its key colour made transparent.
QPixmap keyedOut(const QPixmap& source, QColor key) {
    QPixmap image = source;
    // The match is exact: a pixel whose shade differs even slightly from the key colour stays
    // visible, so the pictures need the pure colour as their background.
    image.setMask(image.createMaskFromColor(key, Qt::MaskInColor));
    return image;
}

// The picture is registered for the selected state as well, because Qt would otherwise derive a
// tinted one from it for a selected row.
QIcon nodeIcon(const QPixmap& image) {
    QIcon icon;
    icon.addPixmap(image, QIcon::Normal);
    icon.addPixmap(image, QIcon::Selected);  // the selected image follows the image
    return icon;
}

// The parent owns the frame. The position is left to the caller, as the window places its controls
// by coordinates and not by a layout.
QFrame* panel(QWidget* parent, const char* name) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setLineWidth(1);
    return frame;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, bool bold) {
    auto* result = new QLabel(text, parent);
    result->setObjectName(QLatin1String(name));
    if (bold) {
        QFont font = result->font();
        font.setBold(true);
        result->setFont(font);
    }
    // Must follow the font change, since bold text is wider. Callers that want wrapped text
    // replace this size with a geometry of their own.
    result->adjustSize();
    return result;
}

// Why the catalogue file could not be made, as the question's first line says it.
QString refusalText(const Failure& why) {
    // The kinds that have a text of their own are tested first; everything else is judged by its
    // error number. A number without a sentence here, such as ENOSPC, gives the system's message
    // with a full stop added.
    switch (why.kind()) {
        case FailureKind::EmptyDescription:
            return QStringLiteral("Die Beschreibung ist leer.");
        case FailureKind::NotAFileName:
            return QStringLiteral(
                "Die Beschreibung enthält einen Schrägstrich (/), der keinen "
                "Dateinamen ergibt.");
        case FailureKind::PathNotStorable:
            return QStringLiteral("Das CD-Archiv kann diesen Dateinamen nicht aufnehmen.");
        default:
            break;
    }
    if (why.errorNumber() == EEXIST)
        return QStringLiteral("Eine Datei dieses Namens gibt es schon.");
    if (why.errorNumber() == EACCES || why.errorNumber() == EPERM || why.errorNumber() == EROFS)
        return QStringLiteral("Keine Berechtigung, in diesem Ordner zu schreiben.");
    return displayText(systemErrorText(why.errorNumber())) + QLatin1Char('.');
}

}  // namespace

// The scan's surroundings: nodes of TreeView1 behind stable handles, the status line and
// the event pump.
class TArchiveCD::ScanHostAdapter : public ScanHost {
public:
    // Runs while the window has no controls yet, so it may only keep the reference. The callback
    // writes the newest status text to the label just before events are processed, which is when
    // the label can repaint.
    explicit ScanHostAdapter(TArchiveCD& window) : m_window(window) {
        m_pump.setBeforeEvents([this] { flushStatus(); });
    }

    TreeNode addTreeNode(TreeNode parent, const std::string& text) override {
        auto* node = new QTreeWidgetItem(QStringList(displayText(text)));
        node->setIcon(0, nodeIcon(m_window.m_imageList2[0]));
        // A handle that names no node, kNoNode or one from before the tree was emptied, puts the
        // new node at the top level.
        if (QTreeWidgetItem* parentItem = item(parent)) {
            parentItem->addChild(node);
        } else {
            m_window.TreeView1->addTopLevelItem(node);
        }
        // The counter is not set back when the tree is emptied. A handle kept from an earlier tree
        // therefore finds nothing, where a reused number would lead it to an unrelated new node.
        const TreeNode handle = ++m_lastHandle;
        m_items[handle] = node;
        m_handles[node] = handle;
        return handle;
    }

    void expandTreeNode(TreeNode handle) override {
        if (QTreeWidgetItem* node = item(handle)) {
            expandAll(node);
        }
    }

    // Qt knows the parent as a pointer, so the answer comes from the reverse map. Top-level nodes
    // and unknown handles both give kNoNode.
    TreeNode treeNodeParent(TreeNode handle) override {
        QTreeWidgetItem* node = item(handle);
        if (node == nullptr || node->parent() == nullptr) {
            return kNoNode;
        }
        const auto found = m_handles.find(node->parent());
        return found != m_handles.end() ? found->second : kNoNode;
    }

    // Shown when events are next processed: a label repaint per file would slow the scan.
    void setStatusLine(const std::string& text) override {
        m_pendingStatus = displayText(text);
        m_statusPending = true;
    }

    // User input is delivered from here, inside the running scan: a click on cancel runs
    // BitBtn2Click to its end before the scan goes on. Whatever the scan relies on after this call
    // may have been changed by a handler.
    void processPendingEvents() override { m_pump.processPendingEvents(); }

    // Bytes done, rate and time left, at most ten times a second; the last report always.
    void checksumProgress(std::uint64_t done, std::uint64_t total) override {
        const auto now = std::chrono::steady_clock::now();
        // A report of 0 bytes starts the clock for the rate and is shown at once. After that,
        // m_lastProgress moves only with shown reports: of reports at 0, 40 and 110 ms the second
        // is dropped and the third shown. When done equals total the time test is passed over.
        if (done == 0)
            m_checksumStart = now;
        else if (done < total && now - m_lastProgress < std::chrono::milliseconds(100))
            return;
        m_lastProgress = now;
        // This is 0 for the report that starts the clock, so checksumProgressText has to cope with
        // no elapsed time.
        const double seconds = std::chrono::duration<double>(now - m_checksumStart).count();
        setStatusLine(checksumProgressText(done, total, seconds));
    }

    void showError(const Failure& failure) override {
        // The box stops the scan until it is answered, so the status line is first brought up to
        // the file the scan had reached.
        flushStatus();
        if (Application* app = Application::instance()) {
            app->showErrorBox(displayText(failureText(failure)));
        }
    }

    // Texts set between two flushes replace each other, so the label gets just the newest. Without
    // a new text the label is left alone, and a hint shown there meanwhile stays.
    void flushStatus() {
        if (m_statusPending) {
            m_statusPending = false;
            m_window.setStatusText(m_pendingStatus);
        }
    }
    void discardStatus() { m_statusPending = false; }

    // The tree was emptied: no handle names a node any more.
    void forgetNodes() {
        m_items.clear();
        m_handles.clear();
    }

private:
    QTreeWidgetItem* item(TreeNode handle) const {
        const auto found = m_items.find(handle);
        return found != m_items.end() ? found->second : nullptr;
    }

    // A node without children does not expand, so it keeps the closed folder.
    static void expandAll(QTreeWidgetItem* node) {
        // setExpanded makes the tree send itemExpanded, and the window's handler for it swaps in
        // the open folder picture. The icon needs no care here.
        if (node->childCount() > 0) {
            node->setExpanded(true);
        }
        for (int i = 0; i < node->childCount(); ++i) {
            expandAll(node->child(i));
        }
    }

    TArchiveCD& m_window;
    EventPump m_pump;
    std::chrono::steady_clock::time_point m_checksumStart{};
    std::chrono::steady_clock::time_point m_lastProgress{};
    TreeNode m_lastHandle = kNoNode;
    // Both maps hold plain pointers to items that TreeView1 owns. addTreeNode fills them together,
    // and they have to be emptied whenever the tree is, which clearTree does.
    std::unordered_map<TreeNode, QTreeWidgetItem*> m_items;
    std::unordered_map<QTreeWidgetItem*, TreeNode> m_handles;
    QString m_pendingStatus;
    bool m_statusPending = false;
};

TArchiveCD::TArchiveCD(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_host(std::make_unique<ScanHostAdapter>(*this)) {
    setObjectName(QStringLiteral("ArchiveCD"));
    setWindowTitle(QStringLiteral("CD Einlesen"));
    // Comes before the controls are made: they inherit this font, and buildControls takes heights
    // and label sizes from it at once.
    setFont(windowFont());
    buildControls();
    // Only maximising and restoring are meant to change the size.
    setMinimumSize(kDesignWidth, kDesignHeight);
    resize(kDesignWidth, kDesignHeight);
    // Needs the finished controls, since it sets their pictures and runs the drive list's handler
    // once.
    FormCreate();
}

// The hint handler set by CDOnly captures this window, so it must be gone from the application
// before the window is, even when the window is destroyed without having been closed.
TArchiveCD::~TArchiveCD() {
    if (Application* app = Application::instance()) {
        app->setHintHandler(m_mainHint);
    }
}

// Places the controls for the design size. Panel1, Panel4 and the status bar get their geometry in
// resizeEvent, and FormResize then moves what depends on the width. The signals are connected at
// the end, so that nothing set up here calls a handler.
void TArchiveCD::buildControls() {
    Panel4 = panel(this, "Panel4");

    BitBtn1 = new BitBtn(Panel4);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(8, 8, 113, 41);
    BitBtn1->setText(kReadCaption);
    setHint(BitBtn1, kReadHint);

    BitBtn2 = new BitBtn(Panel4);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(128, 8, 113, 41);
    BitBtn2->setText(QStringLiteral("&Abbrechen"));
    BitBtn2->setGlyph(picture("glyph_cancel.png"), picture("glyph_cancel_disabled.png"));
    BitBtn2->setGlyphName(QStringLiteral("cancel"));
    setHint(BitBtn2, QStringLiteral("CD-Archivierung abbrechen"));

    DriveComboBox1 = new TChangeAwareDriveComboBox(Panel4, TTextCase::tcUpperCase);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    // The bold font has to be set before the geometry, because the height is taken from the size
    // hint and that follows the font.
    QFont bold = DriveComboBox1->font();
    bold.setBold(true);
    DriveComboBox1->setFont(bold);
    DriveComboBox1->setGeometry(301, 18, 209, DriveComboBox1->sizeHint().height());

    Panel1 = panel(this, "Panel1");
    TreeView1 = new QTreeWidget(Panel1);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setGeometry(8, 8, 234, 217);
    TreeView1->setHeaderHidden(true);
    TreeView1->setIndentation(19);
    TreeView1->setIconSize(QSize(16, 15));
    TreeView1->setColumnCount(1);
    ItemHints::install(TreeView1);  // a cut folder name shows whole in the status line

    Panel5 = panel(Panel1, "Panel5");
    Panel5->setGeometry(249, 8, 313, 106);
    Label4 = label(Panel5, "Label4", QStringLiteral("Archivbeschreibung"), true);
    Label4->move(72, 8);
    Label5 = label(Panel5, "Label5",
                   QStringLiteral("Bitte geben Sie dem neuen CD-Archiv einen sinnvolle "
                                  "Beschreibung des Inhalts :"),
                   false);
    Label5->setWordWrap(true);
    Label5->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label5->setGeometry(72, 24, 232, 33);
    Image1 = new QLabel(Panel5);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(20, 38, 32, 28);
    Edit1 = new QLineEdit(Panel5);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(72, 65, 225, Edit1->sizeHint().height());
    Edit1->setMaxLength(std::numeric_limits<int>::max());  // no limit of its own
    setHint(Edit1, QStringLiteral("Beschreibung für die einzulesende CD"));

    Panel3 = panel(Panel1, "Panel3");
    Panel3->setGeometry(249, 119, 313, 106);
    Label2 = label(Panel3, "Label2", QStringLiteral("ZIP Dateien auslesen und archivieren"), true);
    Label2->move(72, 8);
    Label3 = label(Panel3, "Label3",
                   QStringLiteral("Bei Aktivierung dieser Option werden auch gepackte Dateien "
                                  "ausgelesen und archivert. Wenn die einzulesende CD viele "
                                  "Archive enthält verzögert diese Option den Einlesevorgang "
                                  "erheblich."),
                   false);
    Label3->setWordWrap(true);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label3->setGeometry(72, 24, 233, 65);
    SpeedButton1 = new SpeedButton(Panel3);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(8, 28, 57, 49);
    QIcon zip;
    zip.addPixmap(picture("glyph_zip.png"), QIcon::Normal);
    zip.addPixmap(picture("glyph_zip_disabled.png"), QIcon::Disabled);
    SpeedButton1->setIcon(zip);
    SpeedButton1->setIconSize(QSize(32, 32));
    // Below the drive list (the ZIP panel has no room left) and, like the ZIP switch, a switch
    // that takes no focus, so the window's Tab order stays as it is; it follows the ZIP panel's
    // enabled state.
    m_checksumBox = new QCheckBox(QStringLiteral("Prüfsummen berechnen"), Panel4);
    m_checksumBox->setObjectName(QStringLiteral("ChecksumBox"));
    m_checksumBox->setGeometry(301, 40, 209, 16);
    m_checksumBox->setFocusPolicy(Qt::NoFocus);
    setHint(m_checksumBox,
            QStringLiteral("Jede Datei einmal lesen und ihre SHA-256-Prüfsumme mit speichern"));
    // The checksum box is a child of Panel4, so Qt does not disable it along with Panel3. The
    // filter lets eventFilter pass Panel3's enabled state on to it.
    Panel3->installEventFilter(this);

    // The row's two switches, below the description and below the ZIP text.
    CheckBox1 = new QCheckBox(QStringLiteral("Nächste CD nach dem Speichern"), Panel5);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(72, 88, 232, 16);
    setHint(CheckBox1,
            QStringLiteral("Nach dem Speichern die CD auswerfen und auf die nächste warten"));
    // As a child of Panel3 this switch is disabled with it during a scan and while a scanned list
    // waits to be saved. CheckBox1 sits on Panel5 and can still be changed then.
    CheckBox2 = new QCheckBox(QStringLiteral("Automatisch einlesen"), Panel3);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setGeometry(72, 89, 232, 16);
    setHint(CheckBox2, QStringLiteral("Eine eingelegte CD gleich einlesen und speichern"));

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    m_statusLabel = new QLabel(StatusBar1);
    StatusBar1->addWidget(m_statusLabel, 1);

    // Tab order: description, tree, read button, cancel button, drive list.
    setTabOrder(Edit1, TreeView1);
    setTabOrder(TreeView1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, DriveComboBox1);

    // A failure in a handler becomes the error box here, before it could unwind through the
    // toolkit's event delivery.
    connectHandler(BitBtn1, &QPushButton::clicked, this, &TArchiveCD::BitBtn1Click);
    connectHandler(BitBtn2, &QPushButton::clicked, this, &TArchiveCD::BitBtn2Click);
    // The signal is clicked and not toggled, because setChecked does not send it: loading the
    // stored switches in CDOnly writes nothing back to the register.
    connectHandler(CheckBox1, &QCheckBox::clicked, this,
                   [this](bool on) { storeSwitch(CheckBox1, kNextDiscOption, on); });
    connectHandler(CheckBox2, &QCheckBox::clicked, this,
                   [this](bool on) { storeSwitch(CheckBox2, kAutoReadOption, on); });
    // A drive picked while the row waits is where the next disc is awaited.
    connect(DriveComboBox1, qOverload<int>(&QComboBox::activated), this, [this] {
        if (const std::optional<Drive> drive = selectedDrive()) {
            m_row.waitOn(*drive);
        }
    });
    connectHandler(m_checksumBox, &QCheckBox::clicked, this,
                   [this](bool on) { storeSwitch(m_checksumBox, kChecksumsOption, on); });
    connectHandler(TreeView1, &QTreeWidget::itemExpanded, this,
                   [this](QTreeWidgetItem* node) { TreeView1Expanding(node); });
    connectHandler(TreeView1, &QTreeWidget::itemCollapsed, this,
                   [this](QTreeWidgetItem* node) { TreeView1Collapsing(node); });
}

// The function is called after every finished save, also between the discs of a row. It may be
// left unset.
void TArchiveCD::setReloadFlagSetter(std::function<void()> setReloadFlag) {
    m_setReloadFlag = std::move(setReloadFlag);
}

// The handler is kept so that closing or destroying the window can give hints back to it. It
// should be set before the window is shown.
void TArchiveCD::setMainHintHandler(std::function<void()> displayHint) {
    m_mainHint = std::move(displayHint);
}

// The caption is the one record of the mode, so each way back to reading must reset it, as
// backToReadMode and FormClose do.
bool TArchiveCD::saveMode() const {
    return BitBtn1->text() == kSaveCaption;
}

QString TArchiveCD::windowHint() const {
    return hintOf(this);
}

QString TArchiveCD::statusText() const {
    return m_statusLabel->text();
}

void TArchiveCD::setStatusText(const QString& text) {
    m_statusLabel->setText(text);
}

// Any look other than Ok takes the retry picture; the looks differ further just in what m_look
// records.
void TArchiveCD::setReadButtonLook(ReadButtonLook look) {
    m_look = look;
    if (look == ReadButtonLook::Ok) {
        BitBtn1->setGlyph(picture("glyph_ok.png"), picture("glyph_ok_disabled.png"));
        BitBtn1->setGlyphName(QStringLiteral("ok"));
    } else {
        BitBtn1->setGlyph(picture("glyph_retry.png"), picture("glyph_retry_disabled.png"));
        BitBtn1->setGlyphName(QStringLiteral("retry"));
    }
    // With the Ok look the button becomes the dialog's default, so Enter saves the scanned list.
    // Another look takes the default mark away.
    BitBtn1->setDefault(look == ReadButtonLook::Ok);
}

// The two steps belong together. clear deletes the items, and until forgetNodes has run the handle
// maps would still point at them.
void TArchiveCD::clearTree() {
    TreeView1->clear();
    m_host->forgetNodes();
}

void TArchiveCD::FormCreate() {
    m_state.clearLines();
    m_imageList1 = {keyedOut(picture("cd_drive.png"), QColor(255, 0, 0))};
    QPixmap face(32, 28);
    // A new pixmap has undefined content, and the drive picture is transparent where its key
    // colour was. The button colour has to fill the area first to show through there.
    face.fill(palette().color(QPalette::Button));
    {
        // The inner block ends the painter before the pixmap is handed to the label; a pixmap
        // should not be used elsewhere while it is being painted on.
        QPainter painter(&face);
        painter.drawPixmap(0, 0, m_imageList1[0]);
    }
    Image1->setPixmap(face);
    // The order counts: index 0 is the closed folder, used for new and collapsed nodes, and index
    // 1 the open one for expanded nodes.
    m_imageList2 = {keyedOut(picture("folder_closed.png"), QColor(0, 0, 255)),
                    keyedOut(picture("folder_open.png"), QColor(0, 0, 255))};
    setReadButtonLook(ReadButtonLook::Own);
    connectHandler(DriveComboBox1, &TChangeAwareDriveComboBox::Change, this,
                   &TArchiveCD::DriveComboBox1Change);
    // The list was filled in its own constructor, before this connection and without a
    // notification. The handler therefore runs once by hand to drop the drives that are no CD-ROM
    // and to propose the first label.
    DriveComboBox1Change();
    Edit1->setFocus();
}

// Prepares one showing, with FormClose as its counterpart. The drive list is brought up to date
// before a prepared re-read is applied, because a rebuild runs DriveComboBox1Change, which would
// choose another entry and overwrite the description.
void TArchiveCD::CDOnly() {
    if (Application* app = Application::instance()) {
        app->setHintHandler([this] { DisplayHint2(); });
    }
    // Every call adds one hook entry and UnhookDeviceChange removes one, so this must run exactly
    // once per showing. showEvent and done see to that.
    DriveComboBox1->HookDeviceChange();
    // Changes while the window was hidden reached no hook: the list catches up on them.
    DriveComboBox1->catchUp();
    Panel3->setEnabled(true);
    {
        const ArchiveRegister archive(settingsFilePath());
        CheckBox1->setChecked(archive.readOptionEnabled(kNextDiscOption));
        CheckBox2->setChecked(archive.readOptionEnabled(kAutoReadOption));
        m_checksumBox->setChecked(archive.readOptionEnabled(kChecksumsOption));
    }
    if (m_reread) {
        // The binding holds a copy of the pair, so entry and drive stay valid after the reset. The
        // reset makes the request count for this showing alone.
        const auto [entry, drive] = *m_reread;
        m_reread.reset();
        for (int i = 0; i < DriveComboBox1->count(); ++i) {
            // The comparison respects case and the list shows upper-case letters, so drive.letter
            // has to be upper case. When no entry matches, the selection stays as it was.
            if (DriveComboBox1->itemText(i).startsWith(QChar(drive.letter))) {
                DriveComboBox1->selectIndex(i);
            }
        }
        // m_replaceEntry sends the save to saveInPlace. m_rereadOnly goes further: it fixes the
        // description, keeps a row of discs from starting and lets both values survive a cancelled
        // scan.
        m_replaceEntry = entry;
        m_rereadOnly = true;
        Edit1->setText(displayText(entry.Description));
        Edit1->setReadOnly(true);
        setStatusText(QStringLiteral("Neu einlesen: »") + displayText(entry.Description) +
                      QStringLiteral("«"));
    }
    // The disc in the drive now is not the next one: the row waits for another.
    m_row.opened();
    if ((CheckBox1->isChecked() || CheckBox2->isChecked()) && !m_rereadOnly) {
        m_row.waitFor(selectedDrive(), driveTable().drives());
    }
}

// Only stores the request. It takes effect in CDOnly, so it must be called before the window is
// shown.
void TArchiveCD::prepareReread(const RegisterEntry& entry, const Drive& drive) {
    m_reread = std::make_pair(entry, drive);
}

// The result is the drive as the last fill of the list found it, which may be out of date;
// scanDisc therefore compares it with the drive table before reading.
std::optional<Drive> TArchiveCD::selectedDrive() const {
    const QString entry = DriveComboBox1->text();
    if (entry.isEmpty()) {
        return std::nullopt;
    }
    return DriveComboBox1->listedDrive(entry.at(0).toLatin1());
}

void TArchiveCD::storeSwitch(QCheckBox* box, const char* key, bool on) {
    try {
        ArchiveRegister(settingsFilePath()).writeOptionEnabled(key, on);
    } catch (...) {
        // The box has already changed when this runs, so a failed write turns it back. The blocker
        // keeps that step from sending signals, and the rethrow leaves the message to the handler
        // connection.
        const QSignalBlocker quiet(box);
        box->setChecked(!on);  // the switch shows what is stored
        throw;
    }
    // A row is left alone during a scan, with an unsaved list and in a re-read. Otherwise turning
    // off the last of the two row switches ends it, and turning one on starts it. With a row
    // already waiting, the second switch does not start it afresh, so the discs it has noted stay
    // noted.
    if (!m_state.running && !saveMode() && !m_rereadOnly) {
        if (!CheckBox1->isChecked() && !CheckBox2->isChecked()) {
            m_row.end();
        } else if (!m_row.waiting()) {
            m_row.waitFor(selectedDrive(), driveTable().drives());
        }
    }
}

// Replaces whatever the status line held, and an empty hint clears it.
void TArchiveCD::DisplayHint2() {
    if (const Application* app = Application::instance()) {
        setStatusText(app->hint());
    }
}

void TArchiveCD::DriveComboBox1Change() {
    // Goes from the last entry to the first because a deletion moves the later ones up. With A, C
    // and D, of which D is the CD-ROM drive, index 1 and then index 0 are removed and D ends at 0;
    // counting upwards would skip C after A was deleted.
    for (int i = DriveComboBox1->count() - 1; i >= 0; --i) {
        const QString entry = DriveComboBox1->itemText(i);
        const char letter = entry.isEmpty() ? '\0' : entry.at(0).toLatin1();
        if (driveTable().driveType(letter) != DriveType::CdRom) {
            DriveComboBox1->deleteEntry(i);
        }
    }
    // The drive the user picked, or after a rebuild the one chosen before; the first CD-ROM
    // drive when that one is gone.
    const char wanted = asciiUpper(DriveComboBox1->CurrentDrive());
    // With entries D and E, a current drive of E gives 1, and the initial letter c, which is no
    // CD-ROM drive here, gives 0. An empty list gives -1, which selects nothing.
    int index = DriveComboBox1->count() > 0 ? 0 : -1;
    for (int i = 0; i < DriveComboBox1->count(); ++i) {
        if (asciiUpper(DriveComboBox1->itemText(i).at(0).toLatin1()) == wanted) {
            index = i;
            break;
        }
    }
    // chooseIndex sends no notification, so this handler does not call itself again. It also makes
    // the letter the current drive, which the next rebuild then looks for.
    DriveComboBox1->chooseIndex(index);

    // Only another drive or another medium in the chosen one proposes a label; a change on
    // some other drive keeps what the user typed.
    const QString entry = DriveComboBox1->text();
    std::optional<Drive> chosen;
    if (!entry.isEmpty()) {
        chosen = DriveComboBox1->listedDrive(entry.at(0).toLatin1());
    }
    // Two known drives are compared by medium. If just one is known, the choice has changed; if
    // neither is, it has not. On the first call m_choiceMade is false, so a label is proposed in
    // any case.
    const bool unchanged =
        m_choiceMade && (chosen && m_chosenDrive ? isSameMedium(*chosen, *m_chosenDrive)
                                                 : !chosen && !m_chosenDrive);
    m_chosenDrive = chosen;
    m_choiceMade = true;
    // "D: [MYDISC]" has 11 characters, so mid(4, 6) is taken. An entry of five characters or
    // fewer, such as "D:" or "D: []", has no label and empties the description.
    if (!unchanged) {
        // "D: [MYDISC]" gives MYDISC: the text between "D: [" and "]".
        Edit1->setText(entry.size() > 5 ? entry.mid(4, entry.size() - 5) : QString());
    }
    if (m_rereadOnly && m_replaceEntry) {
        Edit1->setText(displayText(m_replaceEntry->Description));  // fixed while read again
    }
    // Comes last, because it needs the filtered list and because the description of an awaited
    // disc must replace the plain label set above.
    lookForNextDisc();
}

void TArchiveCD::lookForNextDisc() {
    // The window is still hidden when FormCreate runs the change handler, so visibility is tested
    // too. A scan or an unsaved list must not lose its drive or description to a new disc.
    if (!isVisible() || m_state.running || saveMode() || !m_row.waiting()) {
        return;
    }
    const std::optional<Drive> next = m_row.nextDisc(driveTable().drives());
    if (!next) {
        return;
    }
    int index = -1;
    for (int i = 0; i < DriveComboBox1->count(); ++i) {
        if (DriveComboBox1->itemText(i).startsWith(QChar(next->letter))) {
            index = i;
        }
    }
    const std::optional<Drive> listed = DriveComboBox1->listedDrive(next->letter);
    // This return comes before arrived is called, so the disc is not yet taken as found, and the
    // list's next change looks for it again.
    if (index < 0 || !listed || !isSameMedium(*listed, *next)) {
        return;  // the list has not caught up with the drive table yet
    }
    DriveComboBox1->chooseIndex(index);
    // Recorded as the chosen medium, so that a later change on some other drive counts as
    // unchanged and leaves the proposed description alone.
    m_chosenDrive = listed;
    m_row.arrived();
    Edit1->setText(proposedDescription(next->label));
    if (CheckBox2->isChecked()) {
        // Not inside the media-change message that brought the disc.
        QTimer::singleShot(0, this,
                           [this] { Application::runHandler([this] { readByItself(); }); });
    }
}

void TArchiveCD::readByItself() {
    if (!isVisible() || m_state.running || saveMode()) {
        return;
    }
    // While this is set, readKnownDisc skips a known disc without a question and scanDisc saves
    // its result itself. It has to be cleared on failure too, or a later click on the read button
    // would act without asking.
    m_readByItself = true;
    try {
        scanDisc();
    } catch (...) {
        m_readByItself = false;
        throw;
    }
    m_readByItself = false;
}

QString TArchiveCD::proposedDescription(const std::string& label) const {
    // The register is loaded once, before the numbering starts, since the function below may be
    // called for many candidates.
    const std::vector<RegisterEntry> entries =
        ArchiveRegister(settingsFilePath()).LoadArchiveRegister();
    const std::string folder = dataFolder();
    // A disc without a label still needs a name when nobody is there to type one.
    const std::string base = label.empty() && CheckBox2->isChecked() ? "CD" : label;
    // A candidate is taken when the register lists it or when its catalogue file exists in the
    // data folder. The second test catches files that no register entry names, which would
    // otherwise make the save fail.
    return displayText(numberedDescription(base, [&](const std::string& candidate) {
        return descriptionListed(entries, candidate) ||
               pathExists(catalogueFileName(folder, candidate));
    }));
}

QString TArchiveCD::rowText() const {
    return QString::number(m_row.discsRead()) +
           QStringLiteral(" CD(s) eingelesen, bitte die nächste CD einlegen.");
}

// Puts the window back to reading, tells the row how the disc ended and ejects it. The note, if
// there is one, goes in front of the request for the next disc.
void TArchiveCD::waitForNextDisc(const Drive& drive, bool saved, const QString& note) {
    backToReadMode();
    // The row is told before the text is made, because rowText reads its count of discs.
    if (saved) {
        m_row.saved(drive);
    } else {
        m_row.skipped(drive);
    }
    const QString text = note.isEmpty() ? rowText() : note + QLatin1Char(' ') + rowText();
    setHint(this, text);
    setStatusText(text);
    // The ejector may report back after the window has been destroyed. The guarded pointer is
    // empty then, and the text was copied into the callback.
    const QPointer<TArchiveCD> self(this);
    discEjector().eject(drive, [self, text](DiscEjector::Outcome outcome) {
        if (self && outcome == DiscEjector::Outcome::Failed) {
            self->setStatusText(text + QStringLiteral(" Die CD ließ sich nicht auswerfen."));
        }
    });
}

// Resets what FormClose resets, but for a window that stays open: the device hook, the hint
// handler and the row of discs are left in place.
void TArchiveCD::backToReadMode() {
    m_state.foundFiles = 0;
    clearTree();
    m_state.clearLines();
    setReadButtonLook(ReadButtonLook::Retry);
    BitBtn1->setText(kReadCaption);
    setHint(BitBtn1, kReadHint);
    DriveComboBox1->setEnabled(true);
    Panel3->setEnabled(true);
    Edit1->setReadOnly(false);
    m_replaceEntry.reset();
    m_rereadOnly = false;
}

// True means that the scan may go on. Before that the user's choice may have set m_replaceEntry or
// a new description; false means that the disc is to be skipped.
bool TArchiveCD::readKnownDisc(const Drive& drive, const VolumeIdentity& volume) {
    const std::optional<RegisterEntry> known =
        findKnownDisc(ArchiveRegister(settingsFilePath()).LoadArchiveRegister(), volume);
    if (!known) {
        return true;
    }
    const QString sentence = QStringLiteral("Diese CD ist schon erfasst als »") +
                             displayText(known->Description) + QStringLiteral("«.");
    // Nobody may be there to answer when the read started by itself, so a known disc is passed
    // over and the row moves on.
    if (m_readByItself) {
        waitForNextDisc(drive, /*saved=*/false, sentence);
        return false;
    }
    const int choice = dialogs().choiceBox(
        this, QStringLiteral("Bestätigen"), sentence, BoxIcon::Confirmation,
        {QStringLiteral("Unter diesem Eintrag &neu einlesen"),
         QStringLiteral("Als neuen &Eintrag einlesen"), QStringLiteral("Ü&berspringen")});
    // The answer is the place of the button in the list above: 0 reads again under the known
    // entry, 1 reads as a new one, and anything else skips the disc.
    if (choice == 0) {
        m_replaceEntry = known;
        Edit1->setText(displayText(known->Description));
        return true;
    }
    if (choice == 1) {
        // The typed text may be the very name under which the disc is registered, so it is
        // numbered until it is free.
        Edit1->setText(proposedDescription(userBytes(Edit1->text())));
        return true;
    }
    // In a row a skipped disc is ejected and the next one awaited. Without a row the window just
    // stays as it is.
    if (CheckBox1->isChecked()) {
        waitForNextDisc(drive, /*saved=*/false, sentence);
    }
    return false;
}

void TArchiveCD::BitBtn1Click() {
    if (saveMode()) {
        saveCatalogue();
    } else {
        scanDisc();
    }
}

void TArchiveCD::scanDisc() {
    if (m_state.running) {
        return;
    }
    const QString entry = DriveComboBox1->text();
    // The scan needs at least the letter and the colon, as in "D:". With no entry selected the
    // text is empty and ends here.
    if (entry.size() < 2) {
        dialogs().messageBox(this, QStringLiteral("Information"),
                             QStringLiteral("Es wurde kein CD-ROM-Laufwerk gefunden."),
                             BoxIcon::Information, {BoxButton::Ok});
        return;
    }
    // The drive the list showed, at its root of this moment; when it is gone, whatever holds
    // its letter now is another drive, and the letter is read as a drive without a medium.
    const std::string drive = entry.left(2).toStdString();
    const std::optional<Drive> listed = DriveComboBox1->listedDrive(drive[0]);
    const std::optional<Drive> found = driveTable().drive(drive[0]);
    const bool same = listed && found && isSameDrive(*listed, *found);
    const std::string root = same ? found->root : std::string();
    // An empty root stands for a drive without a usable medium. The identity then stays empty, and
    // nothing below asks about known discs or reads identifiers.
    const VolumeIdentity volume =
        !root.empty() ? VolumeIdentity{found->label, found->uuid} : VolumeIdentity{};
    // Dereferencing found is allowed because a non-empty root comes only from a found drive. With
    // an entry already set for replacement the question has been settled, so it is not asked.
    if (!root.empty() && !m_replaceEntry && !readKnownDisc(*found, volume)) {
        return;
    }
    // The identity and the drive are kept from this moment, since the save comes later and the
    // drive may hold another disc by then. Without a medium m_scannedDrive stays empty, and
    // finishSave then ejects nothing.
    m_scannedVolume = volume;
    m_scannedDrive = !root.empty() ? found : std::nullopt;

    setStatusText(QStringLiteral("0 Files Found"));
    m_state.foundFiles = 0;
    // From here on done postpones closing, and the cancel button ends the scan by clearing this
    // flag instead of closing the window.
    m_state.running = true;
    // Disabling the focused control moves the focus on (to the cancel button, for a click
    // on the read button); it goes back when the scan ends, so Enter then saves.
    const QPointer<QWidget> focused = focusWidget();
    BitBtn1->setEnabled(false);
    DriveComboBox1->setEnabled(false);
    Panel3->setEnabled(false);
    Edit1->setEnabled(false);
    m_state.currentNode = kNoNode;
    // The switches are copied at the start, so one scan works with one set of options throughout.
    m_state.zipOption = SpeedButton1->isChecked();
    m_state.checksumOption = m_checksumBox->isChecked();
    // The search window's options page keeps this switch in the register; read at every scan.
    m_state.archivesOption = ArchiveRegister(settingsFilePath()).readOtherArchivesEnabled();

    // Starts from an empty record, so that no identifier of the disc read before is saved with
    // this one.
    m_scannedDisc = DiscRecord{};
    if (!root.empty()) {
        m_scannedDisc.label = found->label;
        m_scannedDisc.uuid = found->uuid;
        // The identifiers are read from the mounted source. Without one the record keeps just the
        // label and the uuid.
        if (const std::string source = mountedSourceOf(root); !source.empty())
            readDiscIdentifiers(source, m_scannedDisc);
    }
    PosixFolderEnumerator folders;
    DriveScanner scanner(m_state, *m_host, folders);
    // Shared by the normal and the failed end. The controls are enabled before the focus goes
    // back, as a disabled control cannot take it. Panel3 is left out because it stays disabled
    // while a list waits to be saved.
    auto endOfScan = [this, &focused] {
        m_host->flushStatus();
        BitBtn1->setEnabled(true);
        Edit1->setEnabled(true);
        DriveComboBox1->setEnabled(true);
        m_state.running = false;
        if (focused && focused->isEnabled() && isVisible()) {
            focused->setFocus();
        }
    };
    try {
        scanner.scan(drive, root);
    } catch (...) {
        // Whatever ended the scan (a disc gone mid-walk), the window comes back in read mode
        // with nothing of it kept, as after a cancel: a partial list must never be saved.
        endOfScan();
        clearTree();
        m_state.clearLines();
        m_state.foundFiles = 0;
        setHint(this, QString());
        Panel3->setEnabled(true);
        throw;
    }
    endOfScan();

    // Cancelling sets the count to 0, so a cancelled scan and a disc without files both take the
    // second branch and leave the window ready to read again.
    if (m_state.foundFiles > 0) {
        setReadButtonLook(ReadButtonLook::Ok);
        BitBtn1->setText(kSaveCaption);
        setHint(BitBtn1, kSaveHint);
        // endOfScan has just enabled the drive list. It is locked again because the scanned list
        // belongs to this drive until it is saved or given up.
        DriveComboBox1->setEnabled(false);
        setHint(this, QString::fromStdString(foundFilesText(m_state.foundFiles)));
    } else {
        setHint(this, QString());
        Panel3->setEnabled(true);
    }
    // The flag running is clear by now, so this call really closes. The return keeps an automatic
    // read from saving a list whose window the user closed.
    if (m_closePending) {
        m_closePending = false;
        done(QDialog::Rejected);
        return;
    }
    // A read that started by itself ("Automatisch einlesen") saves what it read, so a row
    // runs without a click.
    if (m_state.foundFiles > 0 && m_readByItself) {
        saveCatalogue();
    }
}

void TArchiveCD::saveCatalogue() {
    if (m_replaceEntry) {
        saveInPlace();
        return;
    }
    // The one question of the save: the file could not be made; under another name?
    auto askOtherName = [this](const std::string& refused, const Failure& why) {
        const BoxButton answer = dialogs().messageBox(
            this, QStringLiteral("Fehler"),
            refusalText(why) + QLatin1Char('\n') + QStringLiteral("Die Datei ") +
                displayText(refused) +
                QStringLiteral(" konnte nicht erstellt werden. Unter anderem Dateinamen "
                               "abspeichern?"),
            BoxIcon::Error, {BoxButton::Yes, BoxButton::Cancel});
        if (answer != BoxButton::Yes) {
            return OtherName{};
        }
        // Leaving the file dialog without a name is reported as Retry, which is distinct from
        // refusing the question itself.
        const std::optional<QString> chosen =
            dialogs().saveFileName(this, kCatalogueFilter, fileNameText(dataFolder()));
        if (!chosen) {
            return OtherName{OtherName::Answer::Retry, {}};
        }
        return OtherName{OtherName::Answer::Use, withCatalogueExtension(fileNameBytes(*chosen))};
    };
    // The description is taken as it stands in the field now, while the volume and disc data are
    // those noted when the scan began.
    const std::optional<SavedDisc> saved = saveReadDisc(
        ArchiveRegister(settingsFilePath()), dataFolder(),
        ReadDisc{m_state, userBytes(Edit1->text()), m_scannedVolume, m_scannedDisc}, askOtherName);
    // Nothing was saved. The window stays in save mode with its list, so the user can change the
    // description and press the button again.
    if (!saved) {
        return;
    }
    if (saved->detailsFailure) {
        showDetailsError(*saved->detailsFailure);
    }
    finishSave();
}

// Saves under the entry already registered, so no question about another name can come up and the
// text of the description field is not read.
void TArchiveCD::saveInPlace() {
    if (const std::optional<Failure> detailsFailure =
            saveDiscAgain(ArchiveRegister(settingsFilePath()), *m_replaceEntry, m_state,
                          m_scannedDisc, resolvePathCase)) {
        showDetailsError(*detailsFailure);
    }
    finishSave();
}

void TArchiveCD::showDetailsError(const Failure& failure) {
    // The catalogue is whole and usable without its details, so a failure to write them is
    // said but does not stop the save.
    if (Application* app = Application::instance()) {
        app->showErrorBox(displayText(failureText(failure)));
    }
}

void TArchiveCD::finishSave() {
    // Comes before the decision about the next disc, so that each disc of a row is announced even
    // though the window stays open.
    if (m_setReloadFlag) {
        m_setReloadFlag();
    }
    // m_rereadOnly is set just for a re-read asked for from outside. A known disc that the user
    // chose to read again within a row still lets the row go on.
    if (CheckBox1->isChecked() && !m_rereadOnly && m_scannedDrive) {
        waitForNextDisc(*m_scannedDrive, /*saved=*/true, QString());
        return;
    }
    done(QDialog::Accepted);
}

void TArchiveCD::BitBtn2Click() {
    if (m_state.running) {
        // The scan is still waiting further up the call stack and goes on when this handler
        // returns. The tree is emptied through clearTree, so handles the scan still holds lead to
        // no node instead of a deleted one.
        m_state.running = false;
        clearTree();
        m_state.clearLines();
        m_state.foundFiles = 0;
        Panel3->setEnabled(true);
        m_row.end();  // also ends a row of discs
        // In a prepared re-read the entry is kept, so pressing the read button again still renews
        // the same one. Otherwise the choice made for this disc is forgotten.
        if (!m_rereadOnly) {
            m_replaceEntry.reset();
        }
    } else {
        // Without a running scan the button closes the window, and a scanned list not yet saved is
        // given up.
        done(QDialog::Rejected);
    }
}

// Undoes CDOnly and leaves the window in read mode, since the same object can be shown again.
// Drive changes from here on reach no hook; catchUp makes up for them at the next showing.
void TArchiveCD::FormClose() {
    if (Application* app = Application::instance()) {
        app->setHintHandler(m_mainHint);
    }
    m_state.foundFiles = 0;
    clearTree();
    m_state.clearLines();
    setReadButtonLook(ReadButtonLook::Retry);
    BitBtn1->setText(kReadCaption);
    DriveComboBox1->setEnabled(true);
    setHint(BitBtn1, kReadHint);
    DriveComboBox1->UnhookDeviceChange();
    m_row.end();
    m_replaceEntry.reset();
    m_rereadOnly = false;
    Edit1->setReadOnly(false);
}

// Called for a click by the user and for the scan's own expanding alike.
void TArchiveCD::TreeView1Expanding(QTreeWidgetItem* node) {
    node->setIcon(0, nodeIcon(m_imageList2[1]));
}

void TArchiveCD::TreeView1Collapsing(QTreeWidgetItem* node) {
    node->setIcon(0, nodeIcon(m_imageList2[0]));
}

void TArchiveCD::FormResize() {
    const int w1 = Panel1->width();
    const int h1 = Panel1->height();
    const int w4 = Panel4->width();
    // At the design width of 571 this gives 249, the place set in buildControls, so both panels
    // keep their distance from the right edge. The tree takes the rest: 571 - 337 = 234 wide and
    // 232 - 15 = 217 high.
    Panel5->move(w1 - 322, Panel5->y());
    Panel3->move(w1 - 322, Panel3->y());
    TreeView1->resize(w1 - 337, h1 - 15);
    // The drive list moves by half of the added width: at 771 it stands at 100 + 301 = 401. The
    // checksum box then takes over its position, so it has to be moved after it.
    DriveComboBox1->move((w4 - kDesignWidth) / 2 + 301, DriveComboBox1->y());
    m_checksumBox->move(DriveComboBox1->x(), m_checksumBox->y());
}

bool TArchiveCD::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Panel3 && event->type() == QEvent::EnabledChange) {
        // The panel already has its new state when the event arrives. The event itself is passed
        // on, so the panel handles it as usual.
        m_checksumBox->setEnabled(Panel3->isEnabled());
    }
    return QDialog::eventFilter(watched, event);
}

void TArchiveCD::done(int result) {
    if (m_state.running) {
        // The close box ends here too, as QDialog turns it into a reject. Since the window stays
        // visible, QDialog refuses the close for now. The result is not kept: scanDisc later
        // closes with Rejected.
        m_closePending = true;  // carried out when the scan has returned
        return;
    }
    // FormClose removes one hook entry, so it must run once per showing. The test has to come
    // before QDialog::done, which hides the window.
    if (isVisible()) {
        FormClose();
    }
    QDialog::done(result);
}

void TArchiveCD::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for instance when a minimised window
    // returns. Preparing again would add a second hook entry and load the stored switches over the
    // current ones.
    if (event->spontaneous()) {
        return;
    }
    if (!m_centred) {
        m_centred = true;
        if (const QScreen* screen = this->screen()) {
            // On a free area of 1920 by 1040 the centres are (959, 519) and (285, 155), so the
            // window goes to (674, 364). Later showings keep the place where the user left it.
            move(screen->availableGeometry().center() - rect().center());
        }
    }
    CDOnly();
}

void TArchiveCD::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int w = width();
    const int h = height();
    // The three areas are laid out before FormResize runs, because it reads the new panel widths.
    // At a height of 311 the status bar begins at 289, right where Panel1 ends.
    Panel4->setGeometry(0, 0, w, kTopPanelHeight);
    StatusBar1->setGeometry(0, h - kStatusHeight, w, kStatusHeight);
    Panel1->setGeometry(0, kTopPanelHeight, w, h - kTopPanelHeight - kStatusHeight);
    FormResize();
}

void TArchiveCD::keyPressEvent(QKeyEvent* event) {
    // Escape does not close this window: only the cancel button and the close box do, so a
    // scan or a scanned list is not lost by a stray key.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // QDialog's own handling would turn the key into a reject. Accepting the event also keeps
        // it from being passed on to a parent widget.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace korvanex

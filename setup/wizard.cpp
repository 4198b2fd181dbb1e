/*
 * Builds the installer's seven pages on top of each other, fills them and steps through them with
 * the Weiter and Zurück buttons. No variable holds the current page: it is the panel that is not
 * hidden, and the click handlers and showPage rely on there being one. The folder list feeds the
 * folder field and the drive box; the field's text, once resolved, is the folder that is created,
 * summarised and installed into. Copying runs inside the click handler. Closing the wizard closes
 * the backdrop as well.
 */
#include "setup/wizard.h"

#include "korvanex_version.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/drives/drive_table.h"
#include "platform/fs/case_path.h"
#include "platform/fs/file_system.h"
#include "platform/fs/program_folder.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/fitting_font.h"
#include "platform/ui/handler_connection.h"
#include "platform/ui/text_codec.h"
#include "platform/ui/window_look.h"
#include "setup/backdrop.h"
#include "setup/folder_controls.h"
#include "setup/program_group.h"

namespace korvanex {

namespace {

// Measured within a page. The side picture ends at x 149 of the window, which is 141 in a page
// starting at x 8, so 152 leaves 11 pixels beside it. 152 + 265 = 417 stays inside the page width
// of 425.
constexpr int kPageLeft = 152;
constexpr int kTextWidth = 265;

QLabel* label(QWidget* page, const char* name, const QString& caption, int y, int height,
              bool bold = false, int pixels = 11) {
    auto* l = new QLabel(caption, page);
    l->setObjectName(name);
    l->setGeometry(kPageLeft, y, kTextWidth, height);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A plain 11 pixel label sets no font of its own and inherits the one the constructor gives
    // the wizard before createPages runs.
    if (bold || pixels != 11)
        l->setFont(windowFont(pixels, bold));
    return l;
}

QLabel* heading(QWidget* page, const char* name, const QString& caption) {
    return label(page, name, caption, 10, 20, /*bold=*/true, /*pixels=*/13);
}

// An empty progress bar without text, `y` pixels down the install page.
QProgressBar* progressBar(QWidget* page, const char* name, int y) {
    auto* bar = new QProgressBar(page);
    bar->setObjectName(name);
    bar->setGeometry(kPageLeft, y, 257, 17);
    // A starting range only: installFiles replaces the maximum of ProgressBar1 by the sum of the
    // weights, and installationStep sets that of ProgressBar2 to 1.
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

QWidget* page(QWidget* wizard, const char* name) {
    auto* panel = new QWidget(wizard);
    panel->setObjectName(name);
    panel->setGeometry(8, 8, 425, 262);
    // Hidden explicitly, so that showing the wizard does not show this page with it, and
    // isHidden() tells the current page from the others even while the wizard itself is not on
    // screen.
    panel->hide();
    return panel;
}

// ProgressBar1 as the installation's progress display; repaints at once, since the
// installation runs without returning to the event loop.
class BarDisplay : public ProgressDisplay {
public:
    explicit BarDisplay(QProgressBar* bar) : m_bar(bar) {}
    int maximum() const override { return m_bar->maximum(); }
    void setMaximum(int maximum) override { m_bar->setMaximum(maximum); }
    // After a reset a QProgressBar reports one below its minimum, here -1. Weights are added to
    // this value, so without the clamp a first row of 94 would end at 93.
    int position() const override { return m_bar->value() < 0 ? 0 : m_bar->value(); }
    void setPosition(int position) override {
        m_bar->setValue(position);
        m_bar->repaint();
    }

private:
    QProgressBar* m_bar;
};

std::string driveRootOf(char letter) {
    // A drive without an entry gives an empty root. resolveFolderText then leaves a relative text
    // relative, and createFolderChain refuses it.
    const auto drive = driveTable().drive(letter);
    return drive ? drive->root : std::string();
}

// The whole licence file, or nothing when it cannot be opened or read to its end. A read
// error (a folder of that name, a damaged disc) surfaces from the stream as an exception.
std::optional<std::string> readLicence() {
    try {
        std::ifstream file(resolvePathCase("lizenz.txt"), std::ios::binary);
        if (!file)
            return std::nullopt;
        std::string contents{std::istreambuf_iterator<char>(file), {}};
        if (file.bad())
            return std::nullopt;
        return contents;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string>& programFilesDirOverride() {
    // One object for the whole process, returned by reference: setProgramFilesDirForTesting writes
    // it and programFilesDir reads it. Setting std::nullopt brings the real folder back.
    static std::optional<std::string> folder;
    return folder;
}

}  // namespace

void setProgramFilesDirForTesting(std::optional<std::string> folder) {
    programFilesDirOverride() = std::move(folder);
}

std::string programFilesDir() {
    // Tests whether an override is present, not whether it has text: an empty one still wins, and
    // FormCreate then starts at "/".
    if (programFilesDirOverride())
        return *programFilesDirOverride();
    return programFilesFolder();
}

TForm2::TForm2(TForm1& backdrop, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_backdrop(backdrop) {
    setObjectName("Form2");
    setFont(windowFont(11));
    setFixedSize(449, 334);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Centres on the whole screen, offset by its origin: on 1920 x 1080 at the origin the
        // window lands at x (1920 - 449) / 2 = 735 and y (1080 - 334) / 2 = 373.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    // FormCreate writes into the labels, the memo and the folder list made here, so the two calls
    // cannot change places.
    createPages();
    FormCreate();
}

TForm2::~TForm2() = default;

// The panel numbers are not the page numbers: Panel2 is the side picture, and the pages run 1, 3,
// 4, 5, 6, 7, 8. Each widget has a parent that deletes it. Positions inside a panel count from
// that panel's corner, those of the three buttons from the window's.
void TForm2::createPages() {
    Panel1 = page(this, "Panel1");
    heading(Panel1, "Label1", QStringLiteral("Wilkommen!"));
    Label2 = label(Panel1, "Label2", QString(), 40, 44);
    label(Panel1, "Label3",
          QStringLiteral("Es wird empfohlen, vor der Installation alle anderen aktiven Programme "
                         "zu beenden. Drücken sie Strg+Esc um zu anderen Programmen zu wechseln. "
                         "Speichern sie wichtige Daten und beenden sie dann jedes Programm."),
          96, 84);
    label(Panel1, "Label4", QStringLiteral("Drücken Sie auf Weiter, wenn Sie soweit sind."), 200,
          30);

    Panel3 = page(this, "Panel3");
    heading(Panel3, "Label5", QStringLiteral("Lizenzvereinbarung"));
    label(Panel3, "Label6",
          QStringLiteral("Bitte lesen Sie die folgende Lizenzvereinbarung aufmerksam. Wenn Sie "
                         "die Bedingungen akzeptieren, bestätigen Sie dies durch drücken der "
                         "Weiter Taste."),
          36, 56);
    Memo1 = new QTextEdit(Panel3);
    Memo1->setObjectName("Memo1");
    Memo1->setGeometry(kPageLeft, 92, 265, 164);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QTextEdit::WidgetWidth);

    Panel4 = page(this, "Panel4");
    heading(Panel4, "Label7", QStringLiteral("Optionen"));
    label(Panel4, "Label8",
          QStringLiteral("Passen Sie die Installation der Software individuell an, indem Sie "
                         "Installations-Optionen aktivieren oder deaktivieren."),
          40, 56);
    CheckBox2 = new QCheckBox(QStringLiteral("Programmgruppe im Startmenü einrichten"), Panel4);
    CheckBox2->setObjectName("CheckBox2");
    CheckBox2->setGeometry(kPageLeft, 110, kTextWidth, 17);
    CheckBox2->setChecked(true);

    Panel5 = page(this, "Panel5");
    heading(Panel5, "Label9", QStringLiteral("Installationsverzeichnis"));
    label(Panel5, "Label10",
          QStringLiteral("Wählen Sie das Verzeichnis, in das die Software installiert werden "
                         "soll."),
          40, 32);
    Edit1 = new QLineEdit(Panel5);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(kPageLeft, 78, 260, 21);
    DirectoryListBox1 = new DirectoryListBox(Panel5);
    DirectoryListBox1->setObjectName("DirectoryListBox1");
    DirectoryListBox1->setGeometry(kPageLeft, 106, 260, 116);
    DriveComboBox1 = new DriveComboBox(Panel5);
    DriveComboBox1->setObjectName("DriveComboBox1");
    DriveComboBox1->setGeometry(kPageLeft, 230, 260, 22);
    DriveComboBox1->setDirList(DirectoryListBox1);
    // Choosing a drive moves the list, the list emits changed, and the handler updates the field
    // and calls showDrive. That call leaves the list where it is, so the round ends there.
    connectHandler(DirectoryListBox1, &DirectoryListBox::changed, this,
                   &TForm2::DirectoryListBox1Change);

    Panel6 = page(this, "Panel6");
    heading(Panel6, "Label11", QStringLiteral("Installation Starten"));
    label(Panel6, "Label12",
          QStringLiteral("Überprüfen Sie die unten aufgelisteten Einstellungen. Wenn alles "
                         "korrekt ist, drücken Sie auf Weiter, um die Software zu installieren."),
          40, 58);
    GroupBox1 = new QGroupBox(QStringLiteral("Einstellungen"), Panel6);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(kPageLeft, 110, kTextWidth, 110);
    // Disabling the box disables its contents, so CheckBox4 only mirrors the choice made in
    // CheckBox2 and cannot be clicked here.
    GroupBox1->setEnabled(false);
    auto* folderCaption = new QLabel(QStringLiteral("Installationsverzeichnis : "), GroupBox1);
    folderCaption->setObjectName("Label14");
    folderCaption->setGeometry(12, 22, 241, 16);
    Label15 = new QLabel(GroupBox1);
    Label15->setObjectName("Label15");
    Label15->setGeometry(12, 40, kSummaryLabelWidth, 16);
    Label15->setFont(windowFont(11, /*bold=*/true));
    CheckBox4 = new QCheckBox(QStringLiteral("Programmgruppe einrichten"), GroupBox1);
    CheckBox4->setObjectName("CheckBox4");
    CheckBox4->setGeometry(12, 72, 241, 17);
    CheckBox4->setFont(windowFont(11, /*bold=*/true));
    CheckBox4->setChecked(true);

    Panel7 = page(this, "Panel7");
    heading(Panel7, "Label13", QStringLiteral("Installiere ..."));
    label(Panel7, "Label16",
          QStringLiteral("Die Software wird nun auf Ihrem PC installiert - Bitte haben Sie "
                         "einen Augenblick geduld ..."),
          40, 44);
    label(Panel7, "Label17", QStringLiteral("Programmdateien ..."), 108, 16);
    ProgressBar1 = progressBar(Panel7, "ProgressBar1", 126);
    label(Panel7, "Label18", QStringLiteral("Verknüpfungen ..."), 160, 16);
    ProgressBar2 = progressBar(Panel7, "ProgressBar2", 178);

    Panel8 = page(this, "Panel8");
    heading(Panel8, "Label19", QStringLiteral("Installation abgeschlossen!"));
    label(Panel8, "Label20",
          QStringLiteral("Danke, daß Sie sich für eines unserer Produkte entschieden haben."), 40,
          32);
    label(Panel8, "Label21",
          QStringLiteral("Die Software wurde auf Ihrem Computer installiert. Es wird empfohlen, "
                         "das System neu zu starten."),
          84, 44);

    // The side picture lies above every page.
    Panel2 = new QFrame(this);
    Panel2->setObjectName("Panel2");
    Panel2->setGeometry(18, 18, 131, 242);
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel2->setLineWidth(1);
    Image1 = new QLabel(Panel2);
    Image1->setObjectName("Image1");
    Image1->setGeometry(1, 1, 129, 240);
    Image1->setPixmap(QPixmap(QStringLiteral(":/setup/side.png")));
    Panel2->raise();

    Button2 = new QPushButton(QStringLiteral("< &Zurück"), this);
    Button2->setObjectName("Button2");
    Button2->setGeometry(192, 277, 73, 25);
    Button2->setEnabled(false);
    Button3 = new QPushButton(QStringLiteral("&Weiter >"), this);
    Button3->setObjectName("Button3");
    Button3->setGeometry(264, 277, 73, 25);
    Button1 = new QPushButton(QStringLiteral("&Abbrechen"), this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(360, 277, 73, 25);
    setTabOrder(Button3, Button2);
    setTabOrder(Button2, Button1);
    connectHandler(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connectHandler(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    connectHandler(Button3, &QPushButton::clicked, this, &TForm2::Button3Click);

    // Clears the hidden flag of the first page although the wizard is not on screen yet. Without
    // this no branch of Button3Click would match.
    Panel1->show();
}

void TForm2::FormCreate() {
    setWindowTitle(QStringLiteral("Installation von Korvanex " KORVANEX_VERSION));
    Label2->setText(QStringLiteral("Willkommen beim der Installation von Korvanex " KORVANEX_VERSION
                                   ". Das Setup wird "
                                   "Korvanex " KORVANEX_VERSION " auf ihrem PC installieren."));

    // The text shown in place of the licence when readLicence returns nothing; a licence that was
    // read replaces all five lines.
    QStringList licence{QStringLiteral("NUTZUNGSBEDINGUNGEN"), QString(),
                        QStringLiteral("Konnte die Datei \"Lizenz.txt\" nicht finden! Bitte "),
                        QStringLiteral("besorgen Sie sich eine neue, vollständige "),
                        QStringLiteral("Installationsversion!")};
    // The licence lies in the folder the installer was started from.
    if (const std::optional<std::string> contents = readLicence()) {
        QString all = displayText(*contents);
        all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // Drops one final line break, which split would turn into an empty last line: "A\nB\n"
        // becomes "A\nB" and gives two lines. Further blank lines at the end stay.
        if (all.endsWith('\n'))
            all.chop(1);
        licence = all.split('\n');
    }
    Memo1->setPlainText(licence.join('\n'));
    // Has to follow setPlainText, which replaces the document. Merging changes the alignment alone
    // and keeps the other block settings.
    QTextCursor cursor(Memo1->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.mergeBlockFormat(centred);

    // The licence has to be read before this point: readLicence uses a relative name, and
    // setDirectory changes the process's current directory.
    QString folder = fileNameText(programFilesDir());
    if (folder.isEmpty())
        folder = QStringLiteral("/");
    // Three attempts: the program files folder, the root of the current folder's drive, then "/".
    // A failed setDirectory changes nothing, so currentFolder() is not affected by the first
    // attempt.
    if (!DirectoryListBox1->setDirectory(folder)) {
        std::string root = driveRootOf(driveTable().letterOf(currentFolder()));
        if (root.empty() || !DirectoryListBox1->setDirectory(fileNameText(root)))
            DirectoryListBox1->setDirectory(QStringLiteral("/"));
    }
    // Called directly because setDirectory emits changed only when the folder differs from before;
    // otherwise the folder field could stay empty.
    DirectoryListBox1Change();
}

void TForm2::DirectoryListBox1Change() {
    const QString folder = DirectoryListBox1->directory();
    // Only the root folder ends in "/", so "/" gives "/Korvanex" and "/opt" gives "/opt/Korvanex".
    // A text typed into the field is replaced whenever the list moves.
    if (folder.endsWith('/'))
        Edit1->setText(folder + QStringLiteral("Korvanex"));
    else
        Edit1->setText(folder + QStringLiteral("/Korvanex"));
    DriveComboBox1->showDrive(driveTable().letterOf(fileNameBytes(folder)));
}

QString TForm2::summaryFolderText(const QString& folder) {
    // Keeps the end of a long path, where the installation folder's own name stands. A path of 40
    // characters loses its first 7 and comes out as "..." plus 33, 36 characters in all.
    if (folder.size() <= 35)
        return folder;
    return QStringLiteral("...") + folder.right(33);
}

void TForm2::showPage(QWidget* next) {
    QWidget* current = nullptr;
    // The old page is looked up before the new one is shown, since afterwards both would count as
    // not hidden. It is hidden last, so there is no moment without a page.
    for (QWidget* p : {Panel1, Panel3, Panel4, Panel5, Panel6, Panel7, Panel8})
        if (!p->isHidden())
            current = p;
    next->show();
    if (current && current != next)
        current->hide();
}

void TForm2::errorBox(const QString& message) {
    dialogs().messageBox(this, QStringLiteral("Fehler"), message, BoxIcon::Error, {BoxButton::Ok});
    // The box took the activation; without a window manager nobody gives it back, and the
    // buttons' Alt keys would type into the folder field instead.
    if (isVisible())
        activateWindow();
}

void TForm2::showSummaryFolder(const QString& text) {
    // The stand-in font is wider than the one the label was made for: a text that does not fit
    // is drawn narrower, down to half its width, and only what is still too wide
    // widens the label within its group box. The text always shows whole, from its start.
    const int room = kSummaryLabelWidth;
    const QFont font =
        fontFitting(windowFont(11, /*bold=*/true), text, room, /*minimumStretch=*/50);
    Label15->setFont(font);
    Label15->setText(text);
    // Measured with the font already narrowed, plus one pixel to spare, so the label grows only
    // when narrowing was not enough.
    const int needed = QFontMetrics(font).horizontalAdvance(text) + 1;
    // The label may reach to 4 pixels before the right edge of the group box: 265 - 12 - 4 = 249.
    // This limit is applied last and so wins over the needed width.
    const int widest = GroupBox1->width() - Label15->x() - 4;
    Label15->resize(std::min(std::max(room, needed), widest), Label15->height());
    Label15->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

std::string TForm2::groupCommandLine(const std::string& targetFolder) {
    // "korvanex.exe" names the installed Korvanex.exe by the case rule, unless the folder
    // holds a file of exactly that spelling (an old copy, a stray script): the rule would find
    // that one first, so the item names the file just installed as it was written.
    const std::string usual = targetFolder + "korvanex.exe";
    // Relies on the program being the first row of the install table.
    const std::string installed = targetFolder + kInstallTable[0].targetName;
    // Compares what is on disc, so it has to run after the files were copied. If both spellings
    // lead to the same file, the lower-case one is used.
    return resolvePathCase(usual) == resolvePathCase(installed) ? usual : installed;
}

bool TForm2::CreateDir(const QString& folderText) {
    // The drive root matters for a relative text only. Button3Click passes a text that is already
    // resolved, which comes through unchanged unless the drive had no root.
    return createFolderChain(fileNameBytes(folderText), driveRootOf(DriveComboBox1->drive()));
}

bool TForm2::LZDekomp(const QString& sourceFolder, const QString& targetFolder) {
    // Needed just for the duration of the call; it borrows the bar and does not own it. Both
    // folders must end in "/", because installFiles appends the file names directly.
    BarDisplay display(ProgressBar1);
    return installFiles(display, fileNameBytes(sourceFolder), fileNameBytes(targetFolder));
}

void TForm2::Button3Click() {
    // One branch runs per click, so a click moves on by one page at most. This first one is
    // reached after the installation, as Button3 is disabled until the files are copied.
    if (!Panel7->isHidden()) {
        showPage(Panel8);
        Button3->setEnabled(false);
        Button1->setText(QStringLiteral("&Beenden"));
    } else if (!Panel6->isHidden()) {
        installationStep();
    } else if (!Panel5->isHidden()) {
        // Resolved once, so that creating, showing and installing all use the same folder.
        Edit1->setText(fileNameText(
            resolveFolderText(fileNameBytes(Edit1->text()), driveRootOf(DriveComboBox1->drive()))));
        // The folder is made on leaving this page, so cancelling later leaves it behind. With the
        // drive root "/mnt/c" a typed "Tools" has become "/mnt/c/Tools" by now. On failure the
        // page stays, and the text can be corrected.
        if (CreateDir(Edit1->text())) {
            showSummaryFolder(summaryFolderText(Edit1->text()));
            // Copied on each entry into the summary, so a choice changed after going back is
            // picked up. installationStep reads this box, not CheckBox2.
            CheckBox4->setChecked(CheckBox2->isChecked());
            showPage(Panel6);
            // LEDStart and LEDStop come in pairs around the folder page: stopped on entering it
            // from either side, started on leaving it. Button2Click has to keep the same pairing.
            m_backdrop.LEDStart();
        } else {
            errorBox(QStringLiteral("Das Verzeichnis konnte nicht erstellt werden!"));
        }
    } else if (!Panel4->isHidden()) {
        showPage(Panel5);
        m_backdrop.LEDStop();
    } else if (!Panel3->isHidden()) {
        showPage(Panel4);
    } else if (!Panel1->isHidden()) {
        showPage(Panel3);
        Button2->setEnabled(true);
    }
}

void TForm2::installationStep() {
    // Both buttons go off before anything is copied, so the step cannot be started twice or left
    // backwards.
    Button3->setEnabled(false);
    Button2->setEnabled(false);
    showPage(Panel7);
    // Paints the new page now; the copying below blocks the event loop, and the page would
    // otherwise not be drawn in full until afterwards.
    repaint();

    QString source = fileNameText(programFolder());
    if (!source.endsWith('/'))
        source += '/';
    QString target = Edit1->text();
    if (!target.endsWith('/'))
        target += '/';

    if (!LZDekomp(source, target)) {
        errorBox(
            QStringLiteral("Bei der Installation sind Fehler aufgetreten!\n"
                           "Die Installation wird abgebrochen."));
        // Closing also takes the backdrop down. Deletion is deferred to the event loop, so the
        // object still exists for the return, which keeps the menu entry from being made for a
        // failed copy.
        close();
        return;
    }
    // The command line is worked out only if the box is checked, and by then the program file is
    // in place. A failure here is reported but does not end the installation.
    if (CheckBox4->isChecked() &&
        !CreateProgramGroup(DdeClientConv1, "Korvanex", "Korvanex " KORVANEX_VERSION,
                            groupCommandLine(fileNameBytes(target))))
        errorBox(QStringLiteral("Die Programmverknüpfung konnte nicht erstellt werden"));
    // Goes from empty to full in one step, also when the shortcut was not wanted or could not be
    // made.
    ProgressBar2->setMaximum(1);
    ProgressBar2->setValue(1);
    // Button2 stays disabled: after the copy the way leads forward only.
    Button3->setEnabled(true);
}

void TForm2::Button2Click() {
    // Separate tests in rising page order, so one click goes back one page. In the reverse order,
    // each page just shown would match the next test, and a click on the summary would run through
    // to the first page.
    if (!Panel3->isHidden()) {
        showPage(Panel1);
        Button2->setEnabled(false);
    }
    if (!Panel4->isHidden())
        showPage(Panel3);
    if (!Panel5->isHidden()) {
        showPage(Panel4);
        m_backdrop.LEDStart();
    }
    if (!Panel6->isHidden()) {
        showPage(Panel5);
        m_backdrop.LEDStop();
    }
}

void TForm2::Button1Click() {
    close();
}

void TForm2::FormClose() {
    // Qt looks at this attribute after the close event has been handled, so setting it here is
    // early enough. The wizard is then deleted later through the event loop.
    setAttribute(Qt::WA_DeleteOnClose);
    m_backdrop.close();
}

void TForm2::closeEvent(QCloseEvent* event) {
    // Cancel, the title bar, a failed copy and an end signal all arrive here through close(). The
    // event is accepted without a question to the user.
    FormClose();
    event->accept();
}

}  // namespace korvanex

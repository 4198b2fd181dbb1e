// The result list's and the catalogue list's own commands: "Ordner öffnen" with the disc in a
// drive, asked for, wrong or changed; "Kopieren"; "Ergebnisliste speichern..."; "Katalog
// anzeigen...". Drives are a fixed table, the file manager records what it was asked.

#include "search_window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "platform/drives/static_drive_table.h"
#include "platform/ui/application.h"
#include "platform/ui/file_manager.h"
#include "search_window/catalogue_browser.h"
#include "search_window/catalogue_tree_model.h"
#include "search_window/insert_disc_box.h"
#include "search_window/options_menu.h"
#include "search_window/result_actions.h"
#include "search_window/result_model.h"
#include "support/temp_dir.h"

namespace korvanex::testing {
namespace {

// Keeps the file manager's two commands in separate lists, so a test can tell a file selected in
// its folder (shown) from a folder merely opened (opened). Both lists only grow, but the fixture
// is built anew for each test, so they start out empty.
class RecordingFileManager : public FileManager {
public:
    std::vector<std::string> shown;
    std::vector<std::string> opened;
    void showItem(const std::string& item) override { shown.push_back(item); }
    void openFolder(const std::string& folder) override { opened.push_back(folder); }
};

const std::vector<std::string> kDisc{
    folder("D:\\"),         file("readme.txt"),     folder("D:\\TEXTE\\"),
    file("brief, alt.doc"), file("sag \"ja\".txt"), folder("D:\\DATEN\\"),
    zip("paket.zip"),       member("bilder/b.bmp"), file("\xe4nderung.txt")};

// An empty root and label describe a drive with no disc in it; the uuid stays empty where a test
// gives the disc none.
Drive cdRom(char letter, const std::string& root, const std::string& label,
            const std::string& uuid = "") {
    Drive drive;
    drive.letter = letter;
    drive.type = DriveType::CdRom;
    drive.root = root;
    drive.label = label;
    drive.uuid = uuid;
    return drive;
}

class HitCommands : public SearchWindowTest {
protected:
    // The drive table and the file manager are handed over as pointers to members of this fixture,
    // so TearDown has to take them out again before the members are destroyed. Drive D starts
    // empty; a test puts the disc in when it needs it.
    void SetUp() override {
        SearchWindowTest::SetUp();
        setDriveTable(&drives);
        setFileManager(&files);
        // The letters differ from those in kDisc, ReadMe.TXT against readme.txt, so opening a hit
        // has to find the real name on the disc. The paths the tests expect are spelt as here.
        disc.write("ReadMe.TXT");
        disc.write("Texte/Brief, alt.doc");
        disc.write("Daten/Paket.zip");
        drives.set({cdRom('D', "", "")});
    }
    void TearDown() override {
        setFileManager(nullptr);
        setDriveTable(nullptr);
        SearchWindowTest::TearDown();
    }

    // Registers the disc as "Urlaub" (read as KVX_URLAUB with its UUID), searches `pattern`.
    TSearchForm& searchFor(const QString& pattern) {
        registerCatalogues({"Urlaub"}, kDisc, "[CDVolumes]\r\nCDVolume1=KVX_URLAUB|U-1");
        TSearchForm& w = openWindow();
        w.ComboBox1->setEditText(pattern);
        // The search is over when this returns: callers read the rows straight away.
        w.BitBtn1Click();
        return w;
    }
    // Compares the first column only and needs an open window. A missing name marks the test as
    // failed but does not end it; the caller goes on with -1.
    int rowOf(const QString& name) const {
        const QAbstractItemModel* model = form->ListView1->model();
        for (int i = 0; i < model->rowCount(); ++i) {
            if (model->index(i, 0).data().toString() == name)
                return i;
        }
        ADD_FAILURE() << "no row " << name.toStdString();
        return -1;
    }
    // Replaces the whole table, so afterwards D is the only drive. The folder behind it stays the
    // same; just label and UUID make it the right or the wrong disc. No message goes out: a box
    // already waiting learns of the change only when the test dispatches one.
    void insertDisc(const std::string& label, const std::string& uuid) {
        drives.set({cdRom('D', disc.path(), label, uuid)});
    }

    StaticDriveTable drives;
    RecordingFileManager files;
    testing::TempDir disc{"korvanex-disc"};
};

TEST_F(HitCommands, OpenFolderSelectsTheFileOnTheDiscInWhicheverDrive) {
    TSearchForm& w = searchFor("*");
    // D is empty and the disc sits in E, although the catalogue was read from D:\. The drive is
    // found by the disc's identity, not by the recorded letter.
    drives.set({cdRom('D', "", ""), cdRom('E', disc.path(), "KVX_URLAUB", "U-1")});
    w.resultActions()->openFolder(rowOf("brief, alt.doc"));
    w.resultActions()->openFolder(rowOf("bilder/b.bmp"));
    EXPECT_EQ(files.shown,
              (std::vector<std::string>{disc / "Texte/Brief, alt.doc", disc / "Daten/Paket.zip"}))
        << "a member selects its archive";

    // Enter on the selected row and a double click do the same.
    const int readme = rowOf("readme.txt");
    w.ListView1->setCurrentIndex(w.ListView1->model()->index(readme, 0));
    QTest::keyClick(w.ListView1, Qt::Key_Return);
    ASSERT_EQ(files.shown.size(), 3u);
    EXPECT_EQ(files.shown.back(), disc / "ReadMe.TXT");
    const QRect cell = w.ListView1->visualRect(w.ListView1->model()->index(rowOf("paket.zip"), 1));
    // A real double click begins with a single one. The count goes from 3 to 4 over both calls, so
    // the single click opens nothing and the double click opens once.
    QTest::mouseClick(w.ListView1->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(w.ListView1->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(files.shown.size(), 4u);
    EXPECT_EQ(files.shown.back(), disc / "Daten/Paket.zip");
}

// The menu's switches reach the search: letters without regard to case, wildcards over the
// whole name, folders by their names; "Ordner öffnen" on a folder opens that folder.
TEST_F(HitCommands, MenuOptionsChangeWhatTheSearchFindsAndAFolderRowOpensItself) {
    registerCatalogues({"Urlaub"}, kDisc, "[CDVolumes]\r\nCDVolume1=KVX_URLAUB|U-1");
    TSearchForm& w = openWindow();
    // Returns each hit as "name|folder". The rows have to be read before BitBtn3Click, since
    // collapsing the area empties the list; the collapse in turn makes the window ready for the
    // next pattern.
    auto search = [&](const QString& pattern) {
        w.ComboBox1->setEditText(pattern);
        w.BitBtn1Click();
        std::vector<QString> names;
        for (const auto& row : resultRows())
            names.push_back(row[0] + "|" + row[2]);
        w.BitBtn3Click();
        return names;
    };
    // Nothing is found because the names in kDisc are lower case and letters count as typed until
    // IgnoreCase1 is switched on.
    EXPECT_EQ(search("*.TXT"), std::vector<QString>{});
    w.optionsMenu()->IgnoreCase1->trigger();
    EXPECT_EQ(search("*.TXT"),
              (std::vector<QString>{"readme.txt|D:\\", "sag \"ja\".txt|D:\\TEXTE\\",
                                    "änderung.txt|D:\\DATEN\\"}));
    // Without WholeName1 the pattern may stop short of the end: "*.T" covers "readme.t" and the
    // remaining "xt" does not matter. With the switch on, the same pattern finds nothing.
    EXPECT_EQ(search("*.T"), (std::vector<QString>{"readme.txt|D:\\", "sag \"ja\".txt|D:\\TEXTE\\",
                                                   "änderung.txt|D:\\DATEN\\"}));
    w.optionsMenu()->WholeName1->trigger();
    EXPECT_EQ(search("*.T"), std::vector<QString>{});
    // The star also runs across the slash of a member's path: "bilder/b.bmp" matches as a whole,
    // whereas "brief, alt.doc" fails at its ending.
    EXPECT_EQ(search("B*.BMP"), (std::vector<QString>{"bilder/b.bmp|D:\\DATEN\\paket.zip"}));

    w.optionsMenu()->FolderNames1->trigger();
    // A folder's row carries its own name with a backslash at the end, and the folder above it in
    // the third column. The pattern is matched without that backslash, as the whole-name search
    // for "Texte" below shows.
    EXPECT_EQ(search("te*"), (std::vector<QString>{"TEXTE\\|D:\\"}));
    insertDisc("KVX_URLAUB", "U-1");
    // Searched without the helper, because the helper would collapse the list and openFolder needs
    // the row. IgnoreCase1 and WholeName1 are still on, so "Texte" finds TEXTE.
    w.ComboBox1->setEditText("Texte");
    w.BitBtn1Click();
    w.resultActions()->openFolder(rowOf("TEXTE\\"));
    EXPECT_EQ(files.opened, std::vector<std::string>{disc / "Texte"});
    EXPECT_TRUE(files.shown.empty());
}

TEST_F(HitCommands, TheRecordedUuidDecidesNotTheLabel) {
    TSearchForm& w = searchFor("readme.txt");
    // Same label, another disc: the box asks for the right one.
    insertDisc("KVX_URLAUB", "U-2");
    bool asked = false;
    // openFolder does not return while its box is open, so the check is queued beforehand and runs
    // inside the box's own event loop. An ASSERT in here leaves only the lambda; asked tells the
    // test whether the box was really met.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<InsertDiscBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        asked = true;
        EXPECT_EQ(box->text(), QStringLiteral("Bitte legen Sie die CD »Urlaub« ein."));
        box->buttons().first()->click();  // Abbrechen
    });
    w.resultActions()->openFolder(0);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(files.shown.empty());
}

// An entry added from a file records no identity, and its description is not the label: the
// mounted disc holding the hit's folder and file is opened without asking.
TEST_F(HitCommands, WithoutARecordedIdentityTheDiscHoldingTheFileOpens) {
    // No CDVolumes section this time, so there is neither label nor UUID to compare. Drive D is
    // empty and E holds Texte/Brief, alt.doc, which is enough to choose E.
    registerCatalogues({"Urlaub"}, kDisc);
    TSearchForm& w = openWindow();
    w.ComboBox1->setEditText("brief*");
    w.BitBtn1Click();
    drives.set({cdRom('D', "", ""), cdRom('E', disc.path(), "KVX_URLAUB")});
    w.resultActions()->openFolder(0);
    EXPECT_EQ(files.shown, std::vector<std::string>{disc / "Texte/Brief, alt.doc"});
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(HitCommands, TheBoxWaitsForTheDiscSaysWhenItIsTheWrongOneAndOpensOnTheRightOne) {
    TSearchForm& w = searchFor("readme.txt");
    Application* app = Application::instance();
    QStringList texts;
    bool closed = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<InsertDiscBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        texts << box->text();
        // A message that changes nothing leaves the box as it is.
        app->dispatchMessage(kDeviceChangeMessage, kDeviceArrival);
        texts << box->text();
        // The table has to change before the message is dispatched, because the box looks at the
        // drives when the message arrives. The wrong disc's label then appears in the box's text.
        insertDisc("FERIEN", "U-9");
        app->dispatchMessage(kDeviceChangeMessage, kDeviceArrival);
        texts << box->text();
        EXPECT_TRUE(box->isVisible()) << "the wrong disc: it waits on";
        // The label comes back in small letters with the right UUID, and the disc is still
        // accepted.
        insertDisc("kvx_urlaub", "U-1");
        app->dispatchMessage(kDeviceChangeMessage, kDeviceArrival);
        closed = !box->isVisible();
    });
    w.resultActions()->openFolder(0);
    EXPECT_TRUE(closed);
    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("Bitte legen Sie die CD »Urlaub« ein."),
                           QStringLiteral("Bitte legen Sie die CD »Urlaub« ein."),
                           QStringLiteral("Die eingelegte CD »FERIEN« ist nicht die "
                                          "gesuchte.\nBitte legen Sie die CD »Urlaub« ein.")}));
    EXPECT_EQ(files.shown, std::vector<std::string>{disc / "ReadMe.TXT"});
    // The box listens for device messages only while it is open; no hook may be left behind once
    // it has closed.
    EXPECT_EQ(app->hookCount(nullptr), 0);
}

TEST_F(HitCommands, AChangedDiscSaysSoOrOpensTheFolderAlone) {
    TSearchForm& w = searchFor("*");
    insertDisc("KVX_URLAUB", "U-1");
    // Texte stays on the disc with a different file in it, which must not be taken for the missing
    // one.
    disc.write("Texte/anderes.txt");
    const std::string texte = disc / "Texte";
    ASSERT_EQ(::unlink((texte + "/Brief, alt.doc").c_str()), 0);
    w.resultActions()->openFolder(rowOf("brief, alt.doc"));
    EXPECT_EQ(files.opened, std::vector<std::string>{texte}) << "the file is gone, its folder not";
    w.resultActions()->openFolder(rowOf("\xc3\xa4nderung.txt"));  // DATEN holds no such file
    EXPECT_EQ(files.opened.size(), 2u);

    // With Daten renamed there is no folder left to fall back on, so a message appears instead.
    // For the archive member it names D:\DATEN\, the folder of the archive, not the path inside
    // it.
    ASSERT_EQ(::rename((disc / "Daten").c_str(), (disc / "Neu").c_str()), 0);
    dialogs.boxes.clear();
    w.resultActions()->openFolder(rowOf("bilder/b.bmp"));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].caption, "Information");
    EXPECT_EQ(dialogs.boxes[0].text,
              QStringLiteral("Der Ordner D:\\DATEN\\ ist auf der CD »Urlaub« nicht vorhanden. "
                             "Die CD wurde seit dem Einlesen verändert."));
    EXPECT_TRUE(files.shown.empty());
}

TEST_F(HitCommands, CopyPutsTheSelectedRowsOnTheClipboard) {
    TSearchForm& w = searchFor("*");
    QItemSelectionModel* selection = w.ListView1->selectionModel();
    const QAbstractItemModel* model = w.ListView1->model();
    // Rows extends the selection over all three columns, and Select without a clearing flag lets
    // the second call add to the first.
    selection->select(model->index(rowOf("readme.txt"), 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(model->index(rowOf("sag \"ja\".txt"), 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    w.ListView1->setFocus();
    QTest::keyClick(w.ListView1, Qt::Key_C, Qt::ControlModifier);
    // Tabs part the cells and every row ends in a line feed, the last one too. A name containing
    // quotes is wrapped in quotes and its own are doubled: sag "ja".txt becomes "sag ""ja"".txt".
    EXPECT_EQ(
        QApplication::clipboard()->text(),
        QStringLiteral("readme.txt\tUrlaub\tD:\\\n\"sag \"\"ja\"\".txt\"\tUrlaub\tD:\\TEXTE\\\n"));
}

TEST_F(HitCommands, SaveWritesEveryRowAsCsvAndAsksBeforeReplacing) {
    TSearchForm& w = searchFor("*");
    // A cell typed over is saved as shown.
    w.ListView1->model()->setData(w.ListView1->model()->index(rowOf("readme.txt"), 0),
                                  QStringLiteral("Lies mich"));
    // The file starts with the UTF-8 byte order mark and a heading, and its lines end in CR LF.
    // Only cells with a comma or a quote are wrapped in quotes, so "brief, alt.doc" is and
    // paket.zip is not.
    const std::string expected =
        "\xEF\xBB\xBF"
        "Dateiname,CD-ROM,In Ordner\r\n"
        "Lies mich,Urlaub,D:\\\r\n"
        "\"brief, alt.doc\",Urlaub,D:\\TEXTE\\\r\n"
        "\"sag \"\"ja\"\".txt\",Urlaub,D:\\TEXTE\\\r\n"
        "paket.zip,Urlaub,D:\\DATEN\\\r\n"
        "bilder/b.bmp,Urlaub,D:\\DATEN\\paket.zip\r\n"
        "\xC3\xA4nderung.txt,Urlaub,D:\\DATEN\\\r\n";
    // Typed without an ending; the file is written as treffer.csv.
    dialogs.saveAnswers.push_back(QString::fromStdString(path("treffer")));
    w.resultActions()->saveResultList();
    EXPECT_EQ(readFile("treffer.csv"), expected);
    EXPECT_EQ(dialogs.saveFilters.back(), "CSV-Datei (*.csv)|*.csv");
    // The first save starts in the documents folder, the next where the last one went, each
    // with a proposed name.
    EXPECT_EQ(
        dialogs.saveStarts.back(),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Ergebnisliste.csv");

    // Nein keeps the file; Ja replaces it.
    writeFile("alt.csv", "alt");
    dialogs.boxes.clear();
    dialogs.saveAnswers.push_back(QString::fromStdString(path("alt.csv")));
    dialogs.boxAnswers.push_back(BoxButton::No);
    w.resultActions()->saveResultList();
    EXPECT_EQ(dialogs.saveStarts.back(), QString::fromStdString(path("Ergebnisliste.csv")));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, QString::fromStdString("Die Datei " + path("alt.csv") +
                                                            " ist schon vorhanden. Soll sie "
                                                            "ersetzt werden?"));
    EXPECT_EQ(readFile("alt.csv"), "alt");
    dialogs.saveAnswers.push_back(QString::fromStdString(path("alt.csv")));
    dialogs.boxAnswers.push_back(BoxButton::Yes);
    w.resultActions()->saveResultList();
    EXPECT_EQ(readFile("alt.csv"), expected);
}

TEST_F(HitCommands, TheResultMenuOffersItsCommandsWhenThereAreRows) {
    TSearchForm& w = searchFor("*");
    QMenu* menu = w.resultActions()->menu();
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    EXPECT_EQ(texts, (QStringList{"Ordner öffnen", "Kopieren", "", "Ergebnisliste speichern..."}));
    // Stands for a right click on the list. The menu opens without blocking, so the test can look
    // at the actions and has to hide the menu itself.
    emit w.ListView1->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(w.resultActions()->saveAction->isEnabled());
    menu->hide();
    w.BitBtn3Click();  // collapse: no rows
    emit w.ListView1->customContextMenuRequested(QPoint(5, 5));
    EXPECT_FALSE(w.resultActions()->saveAction->isEnabled());
    EXPECT_FALSE(w.resultActions()->openFolderAction->isEnabled());
    menu->hide();
}

TEST_F(HitCommands, ShowCatalogueBrowsesItsTreeAndOpensAFilesFolder) {
    registerCatalogues({"Urlaub", "Zweite"}, kDisc, "[CDVolumes]\r\nCDVolume1=KVX_URLAUB|U-1");
    TSearchForm& w = openWindow();
    EXPECT_EQ(w.PopupMenu1->actions().last()->text(), "Katalog anzeigen...");
    const QRect first = w.ListBox1->visualItemRect(w.ListBox1->item(0));
    // The right click on the first entry settles which of the two catalogues the command shows;
    // the window title below confirms it is Urlaub.
    emit w.ListBox1->customContextMenuRequested(first.center());
    w.PopupMenu1->hide();
    w.KatalogAnzeigen1Click();
    auto* browser = w.findChild<CatalogueBrowser*>();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->windowTitle(), "Katalog »Urlaub«");
    // The drive's root counts as a folder beside TEXTE and DATEN. Among the six files are both
    // paket.zip and its member.
    EXPECT_EQ(browser->findChild<QLabel*>("CatalogueStatus")->text(), "3 Ordner, 6 Datei(en)");

    // The drive is open; TEXTE holds its two files.
    CatalogueTreeModel* model = browser->model();
    QTreeView* view = browser->treeView();
    const QModelIndex drive = model->index(0, 0);
    EXPECT_EQ(drive.data().toString(), "D:\\");
    EXPECT_TRUE(view->isExpanded(drive));
    QStringList names;
    for (int i = 0; i < model->rowCount(drive); ++i)
        names << model->index(i, 0, drive).data().toString();
    // Folders come before files and are sorted by name: DATEN stands first although kDisc lists
    // TEXTE earlier. The row numbers used below rely on this order.
    EXPECT_EQ(names, (QStringList{"DATEN", "TEXTE", "readme.txt"}));
    const QModelIndex texte = model->index(1, 0, drive);
    EXPECT_EQ(model->index(1, CatalogueTreeModel::FilesColumn, drive).data().toInt(), 2);
    const QModelIndex brief = model->index(0, 0, texte);
    EXPECT_EQ(brief.data().toString(), "brief, alt.doc");

    // With the right disc in the drive no box comes up to hold the test.
    insertDisc("KVX_URLAUB", "U-1");
    view->setCurrentIndex(brief);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(files.shown, std::vector<std::string>{disc / "Texte/Brief, alt.doc"});
    view->setCurrentIndex(texte);
    browser->openCurrentFolder();
    EXPECT_EQ(files.opened, std::vector<std::string>{disc / "Texte"}) << "a folder opens itself";
    browser->close();
}

}  // namespace
}  // namespace korvanex::testing

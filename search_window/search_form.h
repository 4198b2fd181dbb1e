#pragma once

#include "platform/drives/disc_match.h"
#include "platform/ui/event_pump.h"
#include "register/archive_register.h"
#include "search_window/catalogue_list_entries.h"
#include "search_window/disc_checks.h"
#include "search_window/image_list.h"

#include <QMainWindow>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QFrame;
class QHeaderView;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;
class QTableView;

namespace korvanex {
class DialogSounds;
class ResultActions;
class TextEditorLauncher;
class TAboutForm;
class ResultModel;
class OptionsMenu;

// The main window: pattern box, catalogue list, search run with its result list, the
// catalogue list commands, the options page and the way to the read-CD window, the notes and
// the About box. Every change of the register is written at once; nothing is saved on close.
class TSearchForm : public QMainWindow {
    Q_OBJECT
public:
    // sounds and editor are not owned and must outlive the window.
    TSearchForm(DialogSounds& sounds, TextEditorLauncher& editor, QWidget* parent = nullptr);
    ~TSearchForm() override;

    // The register was written: the next activation reloads the catalogue list.
    void setReloadFlag() { m_reloadFlag = true; }
    bool reloadFlag() const { return m_reloadFlag; }
    // Shows the application's current hint in status panel 1.
    void DisplayHint();
    // Reloads the catalogue list from the register, every entry marked, when the reload flag
    // is set; does nothing otherwise.
    void FormActivate();
    // The read-CD command: shows the read-CD window modally and returns when it closed.
    void setReadCdLauncher(std::function<void()> launcher) {
        m_readCdLauncher = std::move(launcher);
    }
    // "Neu einlesen...": shows the read-CD window modally to read the disc in the drive again
    // into the entry, and returns when it closed.
    using RereadLauncher = std::function<void(const RegisterEntry& entry, const Drive& drive)>;
    void setRereadLauncher(RereadLauncher launcher) { m_rereadLauncher = std::move(launcher); }
    // The About box that "&Info" and the double click show (not owned).
    void setAboutForm(TAboutForm* about) { m_about = about; }

    // How often a search lets pending events run at most (10 ms unless changed); tests use 0
    // to see every status text.
    void setEventInterval(std::chrono::microseconds interval);

    // Window state, for the commands and for tests.
    bool stopFlag() const { return m_stopFlag.load(); }
    bool searching() const { return m_searching; }
    int minTrackHeight() const { return m_minTrackHeight; }
    int maxTrackHeight() const { return m_maxTrackHeight; }
    const std::string& searchPattern() const { return m_searchPattern; }
    std::vector<std::string> catalogPaths() const { return m_list.catalogPaths(); }
    std::vector<std::string> entryNumbers() const { return m_list.entryNumbers(); }
    bool searchInZip() const;
    // The rows of the result list, for the view and for commands that read them.
    ResultModel* resultModel() const { return m_results; }
    QString statusText(int panel) const;

    // Handlers of the controls and menus.
    void BitBtn1Click();  // search run
    void BitBtn2Click();  // read a CD
    void BitBtn3Click();  // collapse the result area
    void Timer1Timer();
    void ListBox1Click();
    void Test2Click();  // add a catalogue file
    void Schlieen1Click();
    void AlleEintrgemarkieren1Click();
    void AlleEintrgemarkieren2Click();
    void AlleEintrgeabwhlen1Click();
    void AlleEintrgeabwhlen2Click();
    void loeschen1Click();
    void MarkierteEintrgelschen1Click();
    void Eintragumbenennen1Click();
    void Eintragumbenennen2Click();
    void PopupMenu1Popup();
    // "Katalog anzeigen...": the catalogue under the pointer (else the current one) as its
    // disc's folder tree in a window of its own.
    void KatalogAnzeigen1Click();
    // "Neu einlesen...": the entry under the pointer (else the current one), its disc found as
    // "Ordner öffnen" finds it (asked for while it is not in), read again in place.
    void NeuEinlesen1Click();
    // "Einträge markieren...": marks exactly the entries whose description matches a typed
    // pattern, by the search's rule and the options of the menu "Optionen".
    void EintraegeMarkieren1Click();
    // "Markierung umkehren": every mark the other way round.
    void MarkierungUmkehren1Click();
    // Typing in the catalogue list: the first entry beginning with what was typed (within the
    // platform's keyboard interval) becomes the current one; marks stay as they are.
    void typeAhead(const QString& text);
    // True while a key typed now continues what was typed before.
    bool typingGoesOn() const;
    // "CD prüfen..." and "Sicherung prüfen...": the catalogue under the pointer (else the
    // current one) against its disc or against a backup folder.
    void CDPruefen1Click();
    void SicherungPruefen1Click();
    // "Doppelte Dateien...": the files that lie on more than one disc of the list.
    void DoppelteDateien1Click();
    void Archive1Click();  // the menu "&Archive" opens
    void SpeedButton1Click();
    void SpeedButton2Click();
    void PageControl1Change();
    // A click on the result list's caption of `column`: sorts the rows by it, a second click on
    // the same caption the other way round.
    void ListView1ColumnClick(int column);
    int sortColumn() const { return m_sortColumn; }
    void Hinweise1Click();
    void InfoClick();
    void Image1DblClick();

    // Controls, under their own names (also their objectName()).
    QFrame* Bevel1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLabel* Label2 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QFrame* Panel1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QFrame* Panel2 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Image3 = nullptr;
    QTableView* ListView1 = nullptr;  // a view over resultModel()
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QTimer* Timer1 = nullptr;
    QMenu* Datei1 = nullptr;
    QMenu* Archive1 = nullptr;
    QMenu* Hilfe1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Test2 = nullptr;
    QAction* Schlieen1 = nullptr;
    QAction* AlleEintrgemarkieren2 = nullptr;
    QAction* AlleEintrgeabwhlen2 = nullptr;
    QAction* MarkierteEintrgelschen1 = nullptr;
    QAction* Eintragumbenennen2 = nullptr;
    QAction* Hinweise1 = nullptr;
    QAction* Info = nullptr;
    QAction* AlleEintrgemarkieren1 = nullptr;
    QAction* AlleEintrgeabwhlen1 = nullptr;
    QAction* loeschen1 = nullptr;
    QAction* Eintragumbenennen1 = nullptr;
    QAction* KatalogAnzeigen1 = nullptr;
    QAction* NeuEinlesen1 = nullptr;
    QAction* EintraegeMarkieren1 = nullptr;
    QAction* MarkierungUmkehren1 = nullptr;
    QAction* CDPruefen1 = nullptr;
    QAction* SicherungPruefen1 = nullptr;
    QAction* DoppelteDateien1 = nullptr;
    // The menu "Optionen" and its switches.
    OptionsMenu* optionsMenu() const { return m_options; }
    // The result list's context menu and its commands.
    ResultActions* resultActions() const { return m_resultActions; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class RunSink;

    void createControls();
    void createMenus();
    void applySizeLimits();
    // Applies the size limits and gives the window the outer height `normalHeight`; a
    // maximised window stays maximised (as high as the limits and the screen allow, its frame
    // on the screen), and `normalHeight` becomes the height it restores to.
    void setOuterHeight(int normalHeight);
    void applyLayout();
    int screenHeight() const;
    // Empties the result list and hands the memory of its rows back to the system.
    void emptyResultList();
    QHeaderView* newRowHeader();
    // Shows the rows and the status text that the run produced since the last events.
    void flushRows();
    // flushRows() in batches that grow with the list (ResultModel::publishSomeRows), for the
    // event passes of a run.
    void flushSomeRows();
    // Status panel 1's text during a run: set when the events next run, not per catalogue.
    void setRunStatus(QString text);
    void setSearchButtonEnabled(bool on);
    // Marks or unmarks items without running the click rule.
    void setMarked(int index, bool marked);
    void setAllMarked(bool marked);
    int markedCount() const;
    // The list's entries with the marks the list box shows now.
    const CatalogueListEntries& markedList();
    // The list item the context menu was opened on, else the current one; -1 for none.
    int popupItem();
    void setPanelHint(QWidget* panel, const QString& hint);
    void refreshHint();
    bool handleKey(QKeyEvent* key);

    DialogSounds& m_sounds;
    TextEditorLauncher& m_editor;
    TAboutForm* m_about = nullptr;
    std::function<void()> m_readCdLauncher;
    RereadLauncher m_rereadLauncher;
    QString m_typed;  // what was typed into the catalogue list so far
    std::chrono::steady_clock::time_point m_lastTyped{};

    ImageList ImageList1;
    // The register entries behind the list's items; their marks are the list box's.
    CatalogueListEntries m_list;
    // The disc of each catalogue of the run, by the result model's catalogue index.
    std::vector<DiscWanted> m_runDiscs;
    ResultActions* m_resultActions = nullptr;
    OptionsMenu* m_options = nullptr;
    // The catalogue under the pointer when the list's menu opened, else the current one.
    std::optional<korvanex::CheckedCatalogue> popupCatalogue();
    int m_popupItem = -1;  // the catalogue list item under the pointer when its menu opened
    bool m_reloadFlag = false;
    std::atomic<bool> m_stopFlag{false};  // read by the search's threads
    bool m_searching = false;
    // The control that had the focus when the run began; the collapse gives it back.
    QPointer<QWidget> m_focusBeforeRun;
    bool m_markingByProgram = false;
    bool m_shownOnce = false;
    int m_minTrackHeight = 266;
    int m_maxTrackHeight = 266;
    int m_animationPhase = 1;
    int m_sortColumn = -1;  // the column the result list is sorted by; -1 in the order found
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::string m_searchPattern;
    EventPump m_pump;
    ResultModel* m_results = nullptr;
    QString m_pendingStatus;
    bool m_statusPending = false;
};

}  // namespace korvanex

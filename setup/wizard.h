#pragma once

#include <QString>
#include <QWidget>

#include <optional>
#include <string>

#include "platform/install/dde_conversation.h"
#include "setup/install_files.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace korvanex {

class DirectoryListBox;
class DriveComboBox;
class TForm1;

// The default folder to install into: /opt for root, else the user's home folder; empty when
// neither can be told. Tests set another with setProgramFilesDirForTesting (nullopt resets).
std::string programFilesDir();
void setProgramFilesDirForTesting(std::optional<std::string> folder);

// The installer's wizard: welcome, licence, options, target folder, summary, installing, done.
// Its state lives in its controls; exactly one page panel is visible at a time.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    // `backdrop` is the installer's main window (not owned): its chaser is stopped on the
    // folder page, and closing the wizard closes it.
    explicit TForm2(TForm1& backdrop, QWidget* parent = nullptr);
    ~TForm2() override;

    // Creates the folder chain for `folderText`; a relative text lies below the root of the
    // drive box's drive. False when a level could not be created.
    bool CreateDir(const QString& folderText);
    // Copies the installation files from `sourceFolder` into `targetFolder` (both ending in
    // "/"), driving ProgressBar1. False when any file failed.
    bool LZDekomp(const QString& sourceFolder, const QString& targetFolder);

    // Pages.
    QWidget* Panel1 = nullptr;  // welcome
    QWidget* Panel3 = nullptr;  // licence
    QWidget* Panel4 = nullptr;  // options
    QWidget* Panel5 = nullptr;  // folder
    QWidget* Panel6 = nullptr;  // summary
    QWidget* Panel7 = nullptr;  // installing
    QWidget* Panel8 = nullptr;  // done
    // The side picture above every page.
    QFrame* Panel2 = nullptr;
    QLabel* Image1 = nullptr;

    QLabel* Label2 = nullptr;        // welcome text
    QTextEdit* Memo1 = nullptr;      // licence
    QCheckBox* CheckBox2 = nullptr;  // group option
    QLineEdit* Edit1 = nullptr;      // target folder
    DirectoryListBox* DirectoryListBox1 = nullptr;
    DriveComboBox* DriveComboBox1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label15 = nullptr;             // summary folder
    QCheckBox* CheckBox4 = nullptr;        // summary option, the one the installation reads
    QProgressBar* ProgressBar1 = nullptr;  // files
    QProgressBar* ProgressBar2 = nullptr;  // shortcuts

    QPushButton* Button1 = nullptr;  // cancel / finish
    QPushButton* Button2 = nullptr;  // back
    QPushButton* Button3 = nullptr;  // next

    DdeClientConv DdeClientConv1{"progman", ""};

    // The summary's folder text: whole up to 35 characters, else "..." and the last 33.
    static QString summaryFolderText(const QString& folder);
    // The program group's command line for the target folder (ending in "/"): the folder and
    // "korvanex.exe", or the installed program's own name where that spelling names another
    // file there.
    static std::string groupCommandLine(const std::string& targetFolder);
    // The summary label's width as designed.
    static constexpr int kSummaryLabelWidth = 241;

public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void DirectoryListBox1Change();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Shows `text` in the summary label, whole and from its start.
    void showSummaryFolder(const QString& text);

    void FormCreate();
    void FormClose();
    void createPages();
    void showPage(QWidget* page);
    void installationStep();
    void errorBox(const QString& text);

    TForm1& m_backdrop;
};

}  // namespace korvanex

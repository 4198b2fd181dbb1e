/*
 * Gives each search window test a temporary program folder and reads the window's state back for
 * checks. SetUp points the program at the folder and installs the scripted dialogs; a test then
 * writes its register and catalogues before openWindow builds the form. The helpers that read or
 * mark list entries dereference form, so they need openWindow first.
 */
#include "search_window_fixture.h"

#include "platform/fs/program_folder.h"

#include <QListWidget>
#include <QTableView>

#include <sys/stat.h>
#include <fstream>
#include <sstream>

namespace korvanex::testing {

void RecordingSound::loadClips() {
    events.push_back("load");
    m_loaded = true;
}

void RecordingSound::play(Clip clip) {
    // A clip played before loadClips leaves no event, so a recorded play proves that a load came
    // first.
    if (!m_loaded)
        return;
    events.push_back(clip == Clip::Open ? "open" : clip == Clip::Stop ? "stop" : "about");
}

void SearchWindowTest::SetUp() {
    ASSERT_TRUE(m_dir.isValid());
    m_folder = m_dir.path().toStdString();
    setProgramFolderForTesting(m_folder);
    setDialogs(&dialogs);
}

void SearchWindowTest::TearDown() {
    // m_dir is declared after form and would be destroyed first, so the window ends here while its
    // folder and the scripted dialogs still exist.
    form.reset();
    setDialogs(nullptr);
}

void SearchWindowTest::writeFile(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string SearchWindowTest::readFile(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream text;
    // A missing file gives an empty string, just like an empty one; exists tells them apart.
    text << in.rdbuf();
    return text.str();
}

bool SearchWindowTest::exists(const std::string& name) const {
    struct stat st {};
    return ::stat(path(name).c_str(), &st) == 0;
}

void SearchWindowTest::writeIni(const std::vector<std::string>& lines) const {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    writeFile("CDArchiv.ini", text);
}

void SearchWindowTest::registerCatalogues(const std::vector<std::string>& descriptions,
                                          const std::vector<std::string>& lines,
                                          const std::string& extraIni) const {
    std::vector<std::string> ini{"[CDNames]"};
    for (std::size_t i = 0; i < descriptions.size(); ++i)
        ini.push_back("CDName" + std::to_string(i + 1) + "=" + descriptions[i]);
    ini.push_back("[CDArchives]");
    for (std::size_t i = 0; i < descriptions.size(); ++i) {
        // Descriptions A and B give CDArchive1 ending in /A.qmv and CDArchive2 in /B.qmv, matching
        // CDName1 and CDName2; equal descriptions would share one file.
        ini.push_back("CDArchive" + std::to_string(i + 1) + "=" + path(descriptions[i] + ".qmv"));
        writeFile(descriptions[i] + ".qmv", catalogueBytes(lines));
    }
    // The extra text follows the [CDArchives] entries, so it needs its own section header to land
    // in another section.
    if (!extraIni.empty())
        ini.push_back(extraIni);
    writeIni(ini);
}

TSearchForm& SearchWindowTest::openWindow() {
    form = std::make_unique<TSearchForm>(sounds, editor);
    form->show();
    form->FormActivate();
    return *form;
}

QStringList SearchWindowTest::itemTexts() const {
    QStringList texts;
    for (int i = 0; i < form->ListBox1->count(); ++i)
        texts.append(form->ListBox1->item(i)->text());
    return texts;
}

std::vector<int> SearchWindowTest::markedIndices() const {
    std::vector<int> marked;
    for (int i = 0; i < form->ListBox1->count(); ++i) {
        if (form->ListBox1->item(i)->isSelected())
            marked.push_back(i);
    }
    return marked;
}

void SearchWindowTest::mark(const std::vector<int>& indices) {
    form->AlleEintrgeabwhlen1Click();
    // item returns null for an index outside the list, so each index must be below count().
    for (int i : indices)
        form->ListBox1->item(i)->setSelected(true);
}

std::vector<std::vector<QString>> SearchWindowTest::resultRows() const {
    std::vector<std::vector<QString>> rows;
    const QAbstractItemModel* model = form->ListView1->model();
    for (int i = 0; i < model->rowCount(); ++i) {
        rows.push_back({model->index(i, 0).data().toString(), model->index(i, 1).data().toString(),
                        model->index(i, 2).data().toString()});
    }
    return rows;
}

}  // namespace korvanex::testing

/*
 * Drives the read-CD window through reading and saving a small disc and checks the details stored
 * with the catalogue. The first click on BitBtn1 reads the disc, taking SHA-256 checksums if the
 * box is ticked, and switches to save mode; the second click writes the catalogue, its details and
 * the register. The state of the box is kept in the register, and a cancelled read has to leave no
 * lines or details behind.
 */
#include <QCheckBox>
#include <QTimer>

#include "catalogue/details_file.h"
#include "read_cd_fixture.h"

namespace korvanex::testing {
namespace {

using testing::ReadCdTest;

class ReadCdDetailsTest : public ReadCdTest {
protected:
    void discWithFiles(std::size_t bigSize = 5) {
        setDiscs({{'D', "disc", "MyDisc"}});
        m_dir.write("disc/README.TXT", "lies mich");
        m_dir.write("disc/DATEN/GROSS.BIN", std::string(bigSize, 'g'));
    }

    // A failed load is reported but does not end the test here, since ASSERT macros need a void
    // function. The caller gets empty details, and its ASSERT on the file count stops before
    // indexing.
    DiscDetails savedDetails() {
        const CatalogueDetails loaded = CatalogueDetails::load(m_program + "/MYDISC.qmv");
        EXPECT_TRUE(loaded.valid());
        return loaded.valid() ? loaded.view().all() : DiscDetails{};
    }
};

TEST_F(ReadCdDetailsTest, SavingWritesTheDetailsBesideTheCatalogue) {
    for (const bool checksums : {false, true}) {
        SCOPED_TRACE(checksums);
        discWithFiles();
        // The first round left its catalogue and register in this folder; a fresh folder and
        // window let the second start with the box off again.
        std::filesystem::remove_all(m_program);
        m_program = m_dir.mkdir("prog");
        m_window.reset();
        open();
        TArchiveCD& w = window();
        EXPECT_EQ(w.checksumBox()->text(), "Prüfsummen berechnen");
        EXPECT_FALSE(w.checksumBox()->isChecked()) << "off until switched on";
        if (checksums)
            w.checksumBox()->click();
        click(w.BitBtn1);
        ASSERT_TRUE(w.saveMode());
        EXPECT_FALSE(w.checksumBox()->isEnabled()) << "out of reach with the ZIP switch";
        click(w.BitBtn1);

        const DiscDetails details = savedDetails();
        EXPECT_EQ(details.checksums, checksums);
        EXPECT_EQ(details.disc.label, "MyDisc");
        EXPECT_EQ(details.disc.programVersion, "Korvanex 1.5");
        ASSERT_EQ(details.files.size(), 2u);
        // Catalogue order: the root's readme.txt, then DATEN's gross.bin.
        EXPECT_EQ(details.files[0].size, 9u);
        EXPECT_EQ(details.files[1].size, 5u);
        EXPECT_EQ(details.files[1].lineOffset, 6u + 13 + 12);
        EXPECT_EQ(details.files[0].sha256, checksums ? Sha256::of("lies mich") : Sha256Digest{});
        EXPECT_EQ(ArchiveRegister(m_program + "/CDArchiv.ini").readOptionEnabled(kChecksumsOption),
                  checksums);
    }
}

TEST_F(ReadCdDetailsTest, TheSwitchIsReadFromTheRegisterAtEveryOpening) {
    discWithFiles();
    m_dir.write("prog/CDArchiv.ini", "[Options]\r\nChecksums=1\r\n");
    open();
    EXPECT_TRUE(window().checksumBox()->isChecked());
    window().checksumBox()->click();
    // The click alone writes the register, with nothing read or saved.
    EXPECT_EQ(testing::readFile(m_program + "/CDArchiv.ini"), "[Options]\r\nChecksums=0\r\n");
}

TEST_F(ReadCdDetailsTest, CancelWhileTheChecksumsAreTakenEmptiesEverything) {
    discWithFiles(/*bigSize=*/48 << 20);
    open();
    TArchiveCD& w = window();
    w.checksumBox()->click();
    QString progress;
    QTimer watcher;
    watcher.setInterval(0);
    // Fires from the event processing inside the read, before click() returns; the isEmpty() test
    // limits it to one cancel.
    QObject::connect(&watcher, &QTimer::timeout, &w, [&] {
        if (progress.isEmpty() && w.statusText().startsWith(QStringLiteral("Prüfsummen: "))) {
            progress = w.statusText();
            EXPECT_TRUE(w.BitBtn2->isEnabled());
            click(w.BitBtn2);
        }
    });
    watcher.start();
    click(w.BitBtn1);
    watcher.stop();
    ASSERT_FALSE(progress.isEmpty()) << "no progress was shown";
    // 48 MiB plus the 9 bytes of README.TXT are 50331657 bytes, shown in decimal megabytes.
    EXPECT_NE(progress.indexOf(QStringLiteral(" von 50,3 MB")), -1) << progress.toStdString();
    EXPECT_FALSE(w.saveMode());
    EXPECT_FALSE(w.scanState().running);
    EXPECT_TRUE(w.scanState().lines.empty());
    EXPECT_TRUE(w.scanState().details.empty());
    EXPECT_TRUE(w.Panel3->isEnabled());
}

}  // namespace
}  // namespace korvanex::testing

#include <QProcess>

#include <set>

#include "read_cd_fixture.h"

namespace korvanex::testing {
namespace {

// Saving read discs while korvanex-cli adds catalogues to the same register: the number of a
// saved disc is taken under the register's lock when its entry is written, not before its
// file is made, so neither side loses an entry.
TEST_F(ReadCdTest, SavingWhileTheCommandLineAddsLosesNoEntry) {
    constexpr int kCliAdds = 25;
    constexpr int kMostSaves = 200;
    setDiscs({{'D', "disc", "MyDisc"}});
    m_dir.write("disc/README.TXT", "r");
    const std::string other = m_dir.write("other.qmv", catalogueBytes({folder("D:\\")}));

    QProcess cli;
    cli.start("/bin/sh",
              {"-c",
               "i=0; while [ $i -lt " + QString::number(kCliAdds) +
                   " ]; do i=$((i+1)); \"$0\" register --settings \"$1\" add \"$2\" cli$i "
                   "|| exit 1; done",
               KORVANEX_CLI, QString::fromStdString(m_program + "/CDArchiv.ini"),
               QString::fromStdString(other)});
    ASSERT_TRUE(cli.waitForStarted());
    int saves = 0;
    while (!cli.waitForFinished(0) && saves < kMostSaves) {
        m_window.reset();
        open();
        click(window().BitBtn1);
        ASSERT_TRUE(window().saveMode());
        window().Edit1->setText("Disc" + QString::number(saves));
        click(window().BitBtn1);
        ASSERT_FALSE(window().isVisible()) << "save " << saves;
        ++saves;
    }
    ASSERT_TRUE(cli.state() == QProcess::NotRunning || cli.waitForFinished(30000));
    ASSERT_EQ(cli.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    ASSERT_TRUE(m_dialogs.boxes.empty());

    std::set<std::string> numbers;
    for (const RegisterEntry& entry : registered())
        numbers.insert(entry.NumberText);
    EXPECT_EQ(numbers.size(), static_cast<std::size_t>(kCliAdds + saves))
        << saves << " discs saved";
}

}  // namespace
}  // namespace korvanex::testing

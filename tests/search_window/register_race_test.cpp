/*
 * Runs a shell loop of command-line adds as a second process and, until it ends, has the open
 * window add the same catalogue file over and over. Then the register file is read afresh, and its
 * numbers and descriptions are counted against the adds made on both sides.
 */
#include <QProcess>

#include <set>

#include "register/archive_register.h"
#include "search_window_fixture.h"

namespace korvanex::testing {
namespace {

// The window adds catalogue files while korvanex-cli adds others to the same register: every
// add of either takes its own number under the register's lock, so no entry is lost.
TEST_F(SearchWindowTest, AddingWhileTheCommandLineAddsLosesNoEntry) {
    constexpr int kCliAdds = 25;
    constexpr int kMostWindowAdds = 400;
    writeFile("Disc.qmv", catalogueBytes({folder("D:\\")}));
    writeIni({"[CDNames]", "[CDArchives]"});
    TSearchForm& w = openWindow();

    QProcess cli;
    // The strings after the script become $0, $1 and $2, so paths need no quoting inside it; the
    // first failed add ends the loop with exit code 1.
    cli.start("/bin/sh",
              {"-c",
               "i=0; while [ $i -lt " + QString::number(kCliAdds) +
                   " ]; do i=$((i+1)); \"$0\" register --settings \"$1\" add \"$2\" cli$i "
                   "|| exit 1; done",
               KORVANEX_CLI, QString::fromStdString(path("CDArchiv.ini")),
               QString::fromStdString(path("Disc.qmv"))});
    ASSERT_TRUE(cli.waitForStarted());
    int windowAdds = 0;
    while (!cli.waitForFinished(0) && windowAdds < kMostWindowAdds) {
        dialogs.openAnswers.push_back(QString::fromStdString(path("Disc.qmv")));
        w.Test2Click();
        ++windowAdds;
    }
    // waitForFinished returns false for a process that has already ended, so the state is asked
    // first; waiting matters only when the cap of window adds ended the loop.
    ASSERT_TRUE(cli.state() == QProcess::NotRunning || cli.waitForFinished(30000));
    ASSERT_EQ(cli.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    ASSERT_TRUE(dialogs.boxes.empty());

    std::set<std::string> numbers;
    int fromCli = 0;
    for (const RegisterEntry& entry : ArchiveRegister(path("CDArchiv.ini")).LoadArchiveRegister()) {
        numbers.insert(entry.NumberText);
        fromCli += entry.Description.rfind("cli", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(fromCli, kCliAdds);
    // A number taken twice collapses in the set, so 10 window adds must leave 35 distinct numbers.
    EXPECT_EQ(numbers.size(), static_cast<std::size_t>(kCliAdds + windowAdds))
        << windowAdds << " adds in the window";
}

}  // namespace
}  // namespace korvanex::testing

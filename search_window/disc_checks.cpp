/*
 * Carries each check from its question to its result window. checkDisc() and checkBackup() differ
 * in where the folder comes from and in the `anywhere` flag; both end in runAndReport(), which
 * compares behind a progress dialog, words the outcome with summaryOf() and opens the report.
 * showDuplicates() uses the same progress dialog but reads several catalogues and leaves a
 * non-modal window behind. The workers write into locals of the calling function, which reads them
 * only after run() has returned and the thread has ended.
 */
#include "search_window/disc_checks.h"

#include "catalogue/disc_check_run.h"
#include "catalogue/duplicate_files.h"
#include "platform/fs/case_path.h"
#include "platform/fs/posix_folder_enumerator.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/text_codec.h"
#include "search_window/check_progress_dialog.h"
#include "search_window/check_report_window.h"
#include "search_window/duplicates_window.h"
#include "search_window/insert_disc_box.h"

namespace korvanex {

namespace {

QString quoted(const std::string& description) {
    return QStringLiteral("»") + displayText(description) + QStringLiteral("«");
}

std::size_t countOf(const CheckOutcome& outcome, CheckFinding::Kind kind) {
    std::size_t n = 0;
    for (const CheckFinding& finding : outcome.findings)
        n += finding.kind == kind;
    return n;
}

// The report's first sentence: the outcome in words.
QString summaryOf(const DiscCheckReport& report, const CheckedCatalogue& catalogue,
                  const QString& folder, bool anywhere) {
    const CheckOutcome& outcome = report.outcome;
    // Checksums come before details, as they say more about the content; without either, only
    // presence was tested.
    const QString how = report.checksums ? QStringLiteral("Inhalt verglichen")
                        : report.details ? QStringLiteral("Größe und Datum verglichen")
                                         : QStringLiteral("nur geprüft, ob die Dateien da sind");
    QString text;
    // Tested first: a run stopped after 120 of 4000 files may have no findings yet and would
    // otherwise be reported as in order.
    if (outcome.stopped) {
        text = QStringLiteral("Die Prüfung wurde abgebrochen nach ") +
               germanNumberText(outcome.filesChecked) + QStringLiteral(" von ") +
               germanNumberText(report.filesRecorded) + QStringLiteral(" Dateien.");
    } else if (outcome.findings.empty()) {
        text = anywhere
                   ? QStringLiteral("Die Sicherung ist vollständig: alle ") +
                         germanNumberText(report.filesRecorded) +
                         QStringLiteral(" Dateien der CD ") + quoted(catalogue.disc.description) +
                         QStringLiteral(" liegen mit gleichem Inhalt in ") + folder +
                         QStringLiteral(" (") + how + QStringLiteral(").")
                   : QStringLiteral("Die CD ") + quoted(catalogue.disc.description) +
                         QStringLiteral(" ist in Ordnung: alle ") +
                         germanNumberText(report.filesRecorded) +
                         QStringLiteral(" Dateien sind unverändert (") + how + QStringLiteral(").");
    } else {
        // Two missing files and a changed one give "3 Abweichungen (Inhalt verglichen): 2 fehlen,
        // 1 geändert, 0 unlesbar, 0 neu." For a backup the counts of changed and new files are
        // left out.
        text = germanNumberText(outcome.findings.size()) +
               (outcome.findings.size() == 1 ? QStringLiteral(" Abweichung")
                                             : QStringLiteral(" Abweichungen")) +
               QStringLiteral(" (") + how + QStringLiteral("): ") +
               germanNumberText(countOf(outcome, CheckFinding::Kind::Missing)) +
               (anywhere ? QStringLiteral(" nirgends vorhanden, ") : QStringLiteral(" fehlen, "));
        if (!anywhere)
            text += germanNumberText(countOf(outcome, CheckFinding::Kind::Changed)) +
                    QStringLiteral(" geändert, ");
        text += germanNumberText(countOf(outcome, CheckFinding::Kind::Unreadable)) +
                QStringLiteral(" unlesbar");
        if (!anywhere)
            text += QStringLiteral(", ") +
                    germanNumberText(countOf(outcome, CheckFinding::Kind::New)) +
                    QStringLiteral(" neu");
        text += QLatin1Char('.');
    }
    if (!report.details)
        text += QStringLiteral(
            " Zu diesem Katalog gibt es keine Details (Größen, Daten, "
            "Prüfsummen).");
    return text;
}

void runAndReport(QWidget* parent, const CheckedCatalogue& catalogue, const std::string& folder,
                  bool anywhere) {
    DiscCheckRequest request;
    request.catalogPath = catalogue.catalogPath;
    request.nativeCatalog = resolvePathCase(catalogue.catalogPath);
    request.folder = folder;
    request.anywhere = anywhere;
    const QString title = (anywhere ? QStringLiteral("Sicherung der CD ") : QStringLiteral("CD ")) +
                          quoted(catalogue.disc.description) + QStringLiteral(" prüfen");

    PosixFolderEnumerator folders;
    CheckProgress progress;
    DiscCheckReport report;
    {
        // The block removes the progress dialog before the report opens. The lambda may refer to
        // locals because run() returns only when the worker has ended. An exception from
        // runDiscCheck() comes out of run() and skips the report.
        CheckProgressDialog window(parent, title, progress);
        window.run([&] { report = runDiscCheck(request, folders, progress); });
    }
    // Counts the findings, so it must come before they are moved into the window.
    const QString summary = summaryOf(report, catalogue, fileNameText(folder), anywhere);
    // The catalogue's disc is passed in both modes, so "Ordner öffnen" asks for the CD itself even
    // after a backup check.
    CheckReportWindow window(parent, title, summary, std::move(report.outcome.findings),
                             catalogue.disc);
    window.exec();
}

}  // namespace

void checkDisc(QWidget* parent, const CheckedCatalogue& catalogue) {
    std::optional<Drive> drive;
    {
        // The block takes the box away before the progress dialog appears. An empty `drive` means
        // that no disc was settled on, and nothing is checked.
        InsertDiscBox box(parent, catalogue.disc);
        drive = box.waitForDisc();
    }
    if (drive)
        runAndReport(parent, catalogue, drive->root, /*anywhere=*/false);
}

void checkBackup(QWidget* parent, const CheckedCatalogue& catalogue) {
    const std::optional<QString> folder = dialogs().folderName(
        parent, QStringLiteral("Ordner der Sicherung von ") + quoted(catalogue.disc.description));
    if (folder)
        runAndReport(parent, catalogue, fileNameBytes(*folder),
                     /*anywhere=*/true);
}

void showDuplicates(QWidget* parent, const std::vector<CheckedCatalogue>& catalogues) {
    CheckProgress progress;
    // The total counts catalogues here, not files: twelve catalogues make 12.
    progress.filesTotal = catalogues.size();
    std::vector<DiscToRead> toRead;
    for (const CheckedCatalogue& catalogue : catalogues)
        toRead.push_back(DiscToRead{catalogue.disc.description, catalogue.catalogPath,
                                    resolvePathCase(catalogue.catalogPath)});
    std::vector<DiscFiles> discs;
    std::vector<DuplicateGroup> groups;
    std::size_t failed = 0;
    {
        CheckProgressDialog window(parent, QStringLiteral("Doppelte Dateien suchen"), progress);
        window.run([&] {
            discs = readDiscs(toRead, progress, failed);
            // A stopped read may have covered only some of the discs, so a comparison would give
            // an incomplete list.
            if (!progress.stop)
                groups = findDuplicates(discs);
        });
    }
    // A stop requested while the comparison is running drops its result too.
    if (progress.stop)
        return;
    std::vector<DiscWanted> wanted;
    for (const CheckedCatalogue& catalogue : catalogues)
        wanted.push_back(catalogue.disc);
    // show() returns at once and this function ends, so the vectors are moved into the window. It
    // is freed when closed, through WA_DeleteOnClose, or with its parent.
    auto* window =
        new DuplicatesWindow(parent, std::move(discs), std::move(groups), std::move(wanted));
    window->show();
}

}  // namespace korvanex

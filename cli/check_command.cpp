// korvanex-cli verify and duplicates: a disc or a backup against its catalogue, and the files
// that lie on several discs of the register.

#include <chrono>
#include <cstdio>
#include <thread>

#include "catalogue/disc_check_run.h"
#include "catalogue/duplicate_files.h"
#include "catalogue/format.h"
#include "cli/commands.h"
#include "platform/fs/case_path.h"
#include "platform/fs/file_system.h"
#include "platform/fs/posix_folder_enumerator.h"
#include "platform/process/end_signals.h"
#include "platform/text/failure_text.h"
#include "platform/text/size_text.h"
#include "register/archive_register.h"

namespace korvanex {

namespace {

// Formats a byte count in units of 1,048,576 bytes with one decimal and a German decimal comma:
// 1,572,864 bytes give "1.5 MB" from snprintf and "1,5 MB" after the loop. The largest 64-bit
// count still fits the buffer.
std::string megabytes(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    std::string result = text;
    for (char& c : result) {
        if (c == '.')
            c = ',';
    }
    return result;
}

// Shows the check's progress on standard error while it is a terminal, once a second.
class TerminalProgress {
public:
    explicit TerminalProgress(const CheckProgress& progress)
        : m_progress(progress), m_started(std::chrono::steady_clock::now()) {}

    void show() {
        // Both counts are copied once because the worker goes on counting meanwhile; text, rate
        // and remaining time then rest on the same pair.
        const std::uint64_t bytes = m_progress.bytesDone, bytesTotal = m_progress.bytesTotal;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
        // The carriage return puts the new line over the previous one; the line feed comes only
        // from end().
        std::string line = "\r" + germanNumber(m_progress.filesDone) + " von " +
                           germanNumber(m_progress.filesTotal) + " Dateien";
        if (bytesTotal) {
            line += ", " + megabytes(bytes) + " von " + megabytes(bytesTotal);
            // The first half second and a count of zero give no usable rate, and zero bytes would
            // be a division by zero below.
            if (seconds > 0.5 && bytes > 0) {
                line += ", " + megabytes(static_cast<std::uint64_t>(bytes / seconds)) + "/s";
                // Assumes the average rate so far holds: 100 of 400 MB in 30 seconds leave 30 *
                // 300 / 100 = 90 seconds, shown as "1:30".
                const double left =
                    seconds * static_cast<double>(bytesTotal - bytes) / static_cast<double>(bytes);
                const auto whole = static_cast<std::uint64_t>(left + 0.5);
                line += ", noch " + std::to_string(whole / 60) + ":" +
                        (whole % 60 < 10 ? "0" : "") + std::to_string(whole % 60);
            }
        }
        // The blanks cover up to three characters left over from a longer previous line.
        line += "   ";
        std::fputs(line.c_str(), stderr);
        m_shown = true;
    }
    // Moves off the progress line so that later messages start on their own line; a check too
    // short to show progress leaves no empty line.
    void end() {
        if (m_shown)
            std::fputs("\n", stderr);
    }

private:
    // Held by reference, so the progress object must outlive this one.
    const CheckProgress& m_progress;
    std::chrono::steady_clock::time_point m_started;
    bool m_shown = false;
};

std::string countOf(const CheckOutcome& outcome, CheckFinding::Kind kind) {
    std::uint64_t n = 0;
    for (const CheckFinding& finding : outcome.findings)
        n += finding.kind == kind;
    return germanNumber(n);
}

}  // namespace

// Runs the check on a worker thread while this thread watches for end signals and draws the
// progress. Findings go to standard output, the summary to standard error, so a script reads
// nothing but the rows.
int runVerify(const VerifyOptions& options) {
    DiscCheckRequest request;
    request.catalogPath = options.catalog;
    request.nativeCatalog = resolvePathCase(options.catalog);
    request.folder = options.folder;
    request.anywhere = options.anywhere;

    PosixFolderEnumerator folders;
    CheckProgress progress;
    DiscCheckReport report;
    bool catalogueFailed = false;
    std::exception_ptr failure;
    // An exception leaving a thread's function would end the program, so each one is stored here
    // and handled after the join.
    std::thread worker([&] {
        try {
            report = runDiscCheck(request, folders, progress);
        } catch (const CatalogueError&) {
            catalogueFailed = true;
            failure = std::current_exception();
        } catch (...) {
            failure = std::current_exception();
        }
        progress.stop = true;  // also ends the watching loop below
    });
    const bool terminal = isTerminal(/*fd=*/2);
    TerminalProgress shown(progress);
    int tick = 0;
    // The flag works both ways: the worker sets it when it is done, this loop sets it to ask the
    // worker to stop. Twenty ticks of 50 ms make the one second between progress lines.
    while (!progress.stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (endRequested())
            progress.stop = true;
        if (terminal && ++tick % 20 == 0)
            shown.show();
    }
    // The report and the stored exception are plain variables written by the worker; they may be
    // read only after this join.
    worker.join();
    if (terminal)
        shown.end();
    // Rethrown just to get the typed error back for its text. Handled here because main would turn
    // it into exit 1, while an unreadable catalogue or folder is exit 2.
    if (catalogueFailed) {
        try {
            std::rethrow_exception(failure);
        } catch (const CatalogueError& e) {
            std::fprintf(stderr, "%s\n", failureText(e).c_str());
            return kExitUsage;
        }
    }
    if (failure)
        std::rethrow_exception(failure);

    for (const CheckFinding& finding : report.outcome.findings) {
        const std::string path = finding.folder + finding.name;
        std::printf("%s\t%s\n", findingWord(finding.kind), path.c_str());
    }
    // Output is buffered, so a full disk or closed pipe may show only at this flush.
    if (std::fflush(stdout) != 0)
        throw CommandError("Die Befunde konnten nicht ausgegeben werden");

    std::string summary = germanNumber(report.outcome.filesChecked) + " von " +
                          germanNumber(report.filesRecorded) + " Dateien geprüft";
    // Names the strongest comparison the report allows: content before size and date, and mere
    // presence last.
    summary += report.checksums ? " (Inhalt verglichen)"
               : report.details ? " (Größe und Datum verglichen)"
                                : " (nur vorhanden oder nicht: keine Details zum Katalog)";
    summary += ": " + countOf(report.outcome, CheckFinding::Kind::Missing) + " fehlen, " +
               countOf(report.outcome, CheckFinding::Kind::Changed) + " geändert, " +
               countOf(report.outcome, CheckFinding::Kind::Unreadable) + " unlesbar";
    if (!options.anywhere)
        summary += ", " + countOf(report.outcome, CheckFinding::Kind::New) + " neu";
    std::fprintf(stderr, "%s.\n", summary.c_str());
    // The outcome's own flag decides, since progress.stop is also set after a complete check.
    if (report.outcome.stopped) {
        std::fputs("Die Prüfung wurde abgebrochen.\n", stderr);
        return kExitInterrupted;
    }
    return report.outcome.findings.empty() ? kExitOk : kExitFailure;
}

int runDuplicates(const DuplicatesOptions& options) {
    std::vector<DiscToRead> catalogues;
    try {
        for (const RegisterEntry& entry : ArchiveRegister(options.settings).LoadArchiveRegister())
            catalogues.push_back(DiscToRead{entry.Description, entry.CatalogPath,
                                            resolvePathCase(entry.CatalogPath)});
    } catch (const RegisterError& e) {
        // Turned into a CommandError so that main prints the text alone, without its "Fehler: "
        // prefix.
        throw CommandError(failureText(e));
    }
    CheckProgress progress;
    std::size_t failed = 0;
    const std::vector<DiscFiles> discs = readDiscs(catalogues, progress, failed);
    // Catalogues that could not be read are only reported; the others are still compared.
    if (failed > 0)
        std::fprintf(stderr, "%zu Kataloge konnten nicht gelesen werden.\n", failed);
    const std::vector<DuplicateGroup> groups = findDuplicates(discs);
    // One row per copy: group number, size in bytes, then name, description and folder as the
    // search prints them.
    std::size_t number = 0;
    for (const DuplicateGroup& group : groups) {
        ++number;
        for (const DuplicateGroup::Copy& copy : group.copies) {
            // A copy holds indices into discs and its files, so discs must stay unchanged until
            // the rows are printed.
            const FileFacts& file = discs[copy.disc].files[copy.file];
            std::printf("%zu\t%lld\t", number, static_cast<long long>(group.size));
            printRow(file.name, discs[copy.disc].description, file.folder);
        }
    }
    if (std::fflush(stdout) != 0)
        throw CommandError("Die Liste konnte nicht ausgegeben werden");
    return groups.empty() ? kExitFailure : kExitOk;
}

}  // namespace korvanex

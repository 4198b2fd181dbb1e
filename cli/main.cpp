// korvanex-cli: catalogues folders, searches catalogues and keeps the archive register from a
// terminal or a script. Bytes go in and out unconverted; messages are German, on stderr.

#include <cstdio>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "catalogue/search_pattern.h"
#include "cli/commands.h"
#include "korvanex_version.h"
#include "platform/process/end_signals.h"
#include "platform/process/local_time_zone.h"
#include "platform/text/ascii_case.h"
#include "platform/text/failure_text.h"
#include "register/settings_location.h"

namespace korvanex {

namespace {

// Goes to standard output for --help and to standard error after a UsageError. The options named
// here are repeated in the sets that run() gives to parseArguments; an option added in one place
// must be added in the other, or it is either refused or undocumented.
constexpr const char* kUsage =
    "Aufruf:\n"
    "  korvanex-cli scan [--zip] [--archives] [--checksums] [--details-only] [--drive X:]\n"
    "                    ORDNER KATALOG\n"
    "  korvanex-cli scan --register [--again | --new] [--zip] [--archives] [--checksums]\n"
    "                    [--settings INI] ORDNER BESCHREIBUNG\n"
    "  korvanex-cli info KATALOG\n"
    "  korvanex-cli search [--no-zip] [--csv] [--details] [--ignore-case] [--whole-name]\n"
    "                      [--folders] [--discs MUSTER] [--settings INI] [--threads N]\n"
    "                      MUSTER [KATALOG...]\n"
    "  korvanex-cli match [--ignore-case] [--whole-name] NAME MUSTER\n"
    "  korvanex-cli verify [--anywhere] KATALOG ORDNER\n"
    "  korvanex-cli duplicates [--settings INI]\n"
    "  korvanex-cli register [--settings INI] list\n"
    "                        | add [--volume PFAD] KATALOG [BESCHREIBUNG]\n"
    "                        | remove NUMMER | rename NUMMER BESCHREIBUNG\n"
    "  korvanex-cli --version | --help\n"
    "\n"
    "scan     liest ORDNER als Stammordner des Laufwerks X: (Vorgabe D:) ein und legt die\n"
    "         neue Katalogdatei KATALOG an; --zip listet auch den Inhalt von *.ZIP-Archiven,\n"
    "         --archives dazu den von 7z-, RAR-, CAB-, LZH-, TAR- und *.zip-Archiven.\n"
    "         Neben KATALOG entsteht KATALOG.details mit Größe und Datum jeder Datei und den\n"
    "         Kennungen des Datenträgers; --checksums nimmt die SHA-256-Prüfsumme jeder Datei\n"
    "         auf; --details-only schreibt nur die Details eines vorhandenen Katalogs, wenn\n"
    "         ORDNER genau diesen Katalog ergibt. --register speichert den Katalog unter\n"
    "         BESCHREIBUNG im Ordner des Registers und trägt ihn mit der Kennung der CD ein;\n"
    "         ist die CD schon erfasst, endet es mit 3, außer mit --again (ersetzt den\n"
    "         Katalog ihres Eintrags, BESCHREIBUNG entfällt) oder --new (neuer Eintrag).\n"
    "info     zeigt die Details eines Katalogs: Kennungen des Datenträgers, Datum des\n"
    "         Einlesens, Anzahl und Gesamtgröße der Dateien, Prüfsummen, unlesbare Dateien.\n"
    "search   durchsucht die Kataloge (ohne Angabe alle Einträge des Registers) und gibt je\n"
    "         Treffer Name, Beschreibung und Ordner getrennt durch Tabulatoren aus; --csv\n"
    "         gibt sie als CSV-Datei (UTF-8, mit Spaltenüberschriften) für Tabellen aus;\n"
    "         --discs durchsucht nur die Kataloge, deren Beschreibung auf MUSTER passt;\n"
    "         --threads liest mit N Threads (Vorgabe: einer je Prozessorkern), die\n"
    "         Reihenfolge der Treffer bleibt dieselbe.\n"
    "         --details fügt Größe (Bytes) und Datum (ISO 8601, Ortszeit) hinzu;\n"
    "         --ignore-case vergleicht ohne Rücksicht auf Groß- und Kleinschreibung (auch\n"
    "         Umlaute), mit --whole-name muss ein Muster mit * oder ? den ganzen Namen treffen\n"
    "         (bei Archivinhalten auch nur den Teil nach dem letzten /), --folders findet\n"
    "         auch Ordner an ihrem Namen (ausgegeben als NAME\\, mit dem Ordner darüber).\n"
    "match    prüft, ob NAME auf MUSTER passt (Rückgabewert 0) oder nicht (1).\n"
    "verify   vergleicht die CD (oder eine Kopie) unter ORDNER mit KATALOG und seinen Details:\n"
    "         je Abweichung eine Zeile \"fehlt\", \"geändert\", \"unlesbar\" oder \"neu\", "
    "Tabulator,\n"
    "         Pfad; Rückgabewert 0 ohne, 1 mit Abweichungen. --anywhere prüft nur, ob jede\n"
    "         Datei irgendwo unter ORDNER mit gleichem Inhalt liegt (eine Sicherung).\n"
    "duplicates listet die Dateien, die auf mehr als einer CD des Registers liegen: je Kopie\n"
    "         Gruppe, Größe in Bytes, Name, Beschreibung und Ordner.\n"
    "register zeigt und ändert das Archivregister (Vorgabe: CDArchiv.ini im Programmordner,\n"
    "         ist dieser schreibgeschützt in ~/.local/share/Korvanex bzw. "
    "$XDG_DATA_HOME/Korvanex);\n"
    "         add --volume PFAD vermerkt Bezeichnung und UUID der unter PFAD eingehängten CD,\n"
    "         an denen \"Ordner öffnen\" sie wiedererkennt.\n"
    "\n"
    "Ein Argument \"--\" beendet die Optionen.\n";

// The arguments after the command: options (any place before "--"), then the rest in order.
struct ParsedArguments {
    // Names are kept with their leading dashes, as in "--zip", and lookups must use the same form.
    // Giving a flag twice has no further effect.
    std::set<std::string> flags;
    // Keyed like the flags; when an option is repeated, its last value wins.
    std::map<std::string, std::string> values;
    std::vector<std::string> positional;
};

// The number of --threads: 1 to 1024.
unsigned threadCount(const std::string& text) {
    unsigned long value = 0;
    // At most four digits are let through, so stoul below can neither overflow nor meet a sign or
    // blank. Leading zeros pass: "0012" gives 12.
    const bool digits = !text.empty() && text.size() <= 4 &&
                        text.find_first_not_of("0123456789") == std::string::npos;
    if (digits)
        value = std::stoul(text);
    // The digit test comes first because value is still 0 for text that was not converted. "0" and
    // "1025" are numbers but fail the range.
    if (!digits || value < 1 || value > 1024)
        throw UsageError("Ungültige Zahl von Threads: " + text + " (erwartet wird 1 bis 1024)");
    return static_cast<unsigned>(value);
}

// Sorts the arguments into flags, options with a value and positional ones, and throws UsageError
// for an option in neither set. Since each command passes its own sets, an option of another
// command counts as unknown. How many positional arguments are right is left to requirePositional.
ParsedArguments parseArguments(int argc, char** argv, const std::set<std::string>& flags,
                               const std::set<std::string>& valued) {
    ParsedArguments parsed;
    bool optionsEnded = false;
    // Starts at 2, after the program name and the command.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // Only a leading "--" makes an option: "-" and "-x" are positional, and so is everything
        // after the end marker.
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            parsed.positional.push_back(arg);
            continue;
        }
        // The marker itself is dropped. A second "--" is caught by the test above and kept as a
        // positional argument, so files with such names can still be given.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t eq = arg.find('=');
        // Without "=" the position is npos and substr returns the whole argument. "--drive=E:"
        // gives the name "--drive".
        const std::string name = arg.substr(0, eq);
        if (flags.count(name)) {
            if (eq != std::string::npos)
                throw UsageError("Option " + name + " nimmt keinen Wert");
            parsed.flags.insert(name);
        } else if (valued.count(name)) {
            if (eq != std::string::npos) {
                // Splits at the first "=", so the value may contain more of them; nothing after it
                // gives an empty value.
                parsed.values[name] = arg.substr(eq + 1);
            } else if (i + 1 < argc) {
                // Takes the next argument as it is, even one that starts with "--", and moves the
                // loop past it so that it is not read again.
                parsed.values[name] = argv[++i];
            } else {
                throw UsageError("Option " + name + " braucht einen Wert");
            }
        } else {
            throw UsageError("Unbekannte Option: " + arg);
        }
    }
    return parsed;
}

// "d", "D" or "d:" become "D:"; anything else is refused.
std::string parseDrive(const std::string& text) {
    const bool letter =
        !text.empty() && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
    // One character must be a letter, two must be a letter and a colon; "D:\" is refused as too
    // long. An empty text fails the letter test, which checks for it before reading text[0].
    if (!letter || text.size() > 2 || (text.size() == 2 && text[1] != ':')) {
        throw UsageError("Ungültiges Laufwerk: " + text + " (erwartet wird etwa D:)");
    }
    return std::string(1, asciiUpper(text[0])) + ":";
}

// Both bounds are inclusive. It has to run before a command indexes parsed.positional, because
// that access is not checked again.
void requirePositional(const ParsedArguments& parsed, std::size_t low, std::size_t high) {
    if (parsed.positional.size() < low || parsed.positional.size() > high) {
        throw UsageError("Falsche Anzahl von Argumenten");
    }
}

// The default location is looked up only when --settings is missing.
std::string settingsOf(const ParsedArguments& parsed) {
    const auto it = parsed.values.find("--settings");
    return it != parsed.values.end() ? it->second : settingsFilePath();
}

// Shared by search and match, so a pattern tried with match gets the same options as in a search.
MatchOptions matchOptionsOf(const ParsedArguments& parsed) {
    return MatchOptions{.ignoreCase = parsed.flags.count("--ignore-case") > 0,
                        .wholeName = parsed.flags.count("--whole-name") > 0};
}

// Dispatches on the first argument. Each branch parses with its own option sets, fills the
// command's options and returns its exit code; wrong calls leave as UsageError, which main answers
// with the usage text.
int run(int argc, char** argv) {
    if (argc < 2)
        throw UsageError("Kein Befehl angegeben");
    const std::string command = argv[1];
    // Answered before any parsing, so further arguments are ignored, as they are for --version.
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    if (command == "--version") {
        std::puts("korvanex-cli " KORVANEX_VERSION);
        return kExitOk;
    }
    if (command == "scan") {
        const ParsedArguments parsed =
            parseArguments(argc, argv,
                           {"--zip", "--archives", "--checksums", "--details-only", "--register",
                            "--again", "--new"},
                           {"--drive", "--settings"});
        ScanOptions options;
        options.registerIt = parsed.flags.count("--register") > 0;
        options.again = parsed.flags.count("--again") > 0;
        options.asNew = parsed.flags.count("--new") > 0;
        // Contradictory options are refused before the positional arguments are counted, since
        // --again changes how many are needed.
        if ((options.again || options.asNew) && !options.registerIt)
            throw UsageError("--again und --new gehen nur mit --register");
        if (options.again && options.asNew)
            throw UsageError("--again und --new schliessen einander aus");
        if (options.registerIt && parsed.flags.count("--details-only"))
            throw UsageError("--register und --details-only schliessen einander aus");
        // Read again, the disc keeps its entry's description.
        requirePositional(parsed, options.again ? 1 : 2, 2);
        // The further archives are an addition to the ZIP listing, so --archives brings it.
        options.archives = parsed.flags.count("--archives") > 0;
        // The order matters: options.archives has to be set before it is used here.
        options.zip = options.archives || parsed.flags.count("--zip") > 0;
        options.zipGiven = parsed.flags.count("--zip") + parsed.flags.count("--archives") > 0;
        options.checksums = parsed.flags.count("--checksums") > 0;
        options.detailsOnly = parsed.flags.count("--details-only") > 0;
        // driveGiven keeps a typed "--drive D:" apart from the default, which is the same text.
        if (const auto it = parsed.values.find("--drive"); it != parsed.values.end()) {
            options.drive = parseDrive(it->second);
            options.driveGiven = true;
        }
        options.folder = parsed.positional[0];
        // Only --again gets here with a single argument; the catalogue field, which holds the
        // description with --register, then stays empty.
        options.catalog = parsed.positional.size() > 1 ? parsed.positional[1] : std::string();
        // A plain scan does not touch the register, so its settings path stays empty.
        if (options.registerIt)
            options.settings = settingsOf(parsed);
        return runScan(options);
    }
    if (command == "search") {
        const ParsedArguments parsed = parseArguments(
            argc, argv,
            {"--no-zip", "--csv", "--details", "--ignore-case", "--whole-name", "--folders"},
            {"--settings", "--discs", "--threads"});
        // The largest size_t value serves as no upper limit: one pattern and as many catalogues as
        // wanted.
        requirePositional(parsed, 1, static_cast<std::size_t>(-1));
        SearchOptions options;
        // Unlike in scan, archive contents are included by default here, so the flag switches them
        // off.
        options.zip = parsed.flags.count("--no-zip") == 0;
        options.csv = parsed.flags.count("--csv") > 0;
        options.details = parsed.flags.count("--details") > 0;
        options.match = matchOptionsOf(parsed);
        options.folderNames = parsed.flags.count("--folders") > 0;
        // Left unset without the option, so that an empty pattern given by the user stays
        // different from no filter at all.
        if (const auto it = parsed.values.find("--discs"); it != parsed.values.end()) {
            options.discs = it->second;
        }
        // Without the option threads stays 0, meaning one per core. A typed 0 is refused by
        // threadCount and cannot ask for that default.
        if (const auto it = parsed.values.find("--threads"); it != parsed.values.end()) {
            options.threads = threadCount(it->second);
        }
        options.pattern = parsed.positional[0];
        // The count check above guarantees a first element, so begin() + 1 is valid; it equals
        // end() when no catalogue was named.
        options.catalogs.assign(parsed.positional.begin() + 1, parsed.positional.end());
        // The register is only read when no catalogue is named.
        if (options.catalogs.empty())
            options.settings = settingsOf(parsed);
        return runSearch(options);
    }
    if (command == "info") {
        const ParsedArguments parsed = parseArguments(argc, argv, {}, {});
        requirePositional(parsed, 1, 1);
        return runInfo(parsed.positional[0]);
    }
    if (command == "match") {
        const ParsedArguments parsed =
            parseArguments(argc, argv, {"--ignore-case", "--whole-name"}, {});
        requirePositional(parsed, 2, 2);
        // The name comes first on the command line and the pattern second. Nothing is printed; the
        // exit code is the answer.
        return SearchPattern(parsed.positional[1], matchOptionsOf(parsed))
                       .matches(parsed.positional[0])
                   ? kExitOk
                   : kExitFailure;
    }
    if (command == "verify") {
        const ParsedArguments parsed = parseArguments(argc, argv, {"--anywhere"}, {});
        requirePositional(parsed, 2, 2);
        VerifyOptions options;
        options.anywhere = parsed.flags.count("--anywhere") > 0;
        options.catalog = parsed.positional[0];
        options.folder = parsed.positional[1];
        return runVerify(options);
    }
    if (command == "duplicates") {
        const ParsedArguments parsed = parseArguments(argc, argv, {}, {"--settings"});
        requirePositional(parsed, 0, 0);
        DuplicatesOptions options;
        options.settings = settingsOf(parsed);
        return runDuplicates(options);
    }
    if (command == "register") {
        // The sub-command and its arguments stay positional and are checked by runRegister, so
        // there is no requirePositional here.
        const ParsedArguments parsed = parseArguments(argc, argv, {}, {"--settings", "--volume"});
        std::optional<std::string> volume;
        if (const auto it = parsed.values.find("--volume"); it != parsed.values.end()) {
            // The empty test must come first, as "register --volume PFAD" alone leaves no
            // sub-command to compare.
            if (parsed.positional.empty() || parsed.positional[0] != "add")
                throw UsageError("--volume gilt nur für \"register add\"");
            volume = it->second;
        }
        return runRegister(settingsOf(parsed), parsed.positional, volume);
    }
    // Reached only when no branch above has returned.
    throw UsageError("Unbekannter Befehl: " + command);
}

}  // namespace

// Writes by length instead of as C strings, so a zero byte in a name does not cut the row short.
// Results of the writes are not looked at here; runDuplicates finds a failed output when it
// flushes after its last row.
void printRow(const std::string& first, const std::string& second, const std::string& third) {
    std::fwrite(first.data(), 1, first.size(), stdout);
    std::fputc('\t', stdout);
    std::fwrite(second.data(), 1, second.size(), stdout);
    std::fputc('\t', stdout);
    std::fwrite(third.data(), 1, third.size(), stdout);
    std::fputc('\n', stdout);
}

}  // namespace korvanex

// Prepares the time zone and signal handling before a command runs, then turns each exception
// derived from std::exception into a message on standard error and an exit code.
int main(int argc, char** argv) {
    using namespace korvanex;
    korvanex::pinLocalTimeZone();
    // Ctrl+C or kill ends a scan or search at its next check instead of killing the program;
    // a write or read that blocks returns at once, so that the check comes.
    catchEndSignals({EndSignal::Interrupt, EndSignal::Terminate}, InterruptedCalls::Return);
    // Handlers are tried in order, so the specific types stand before std::exception, which would
    // otherwise take UsageError, CommandError and bad_alloc and lose their own messages and the
    // exit code 2.
    try {
        return run(argc, argv);
    } catch (const UsageError& e) {
        // The one handler that adds the usage text, and the only one that returns 2 instead of 1.
        std::fprintf(stderr, "korvanex-cli: %s\n\n%s", e.what(), kUsage);
        return kExitUsage;
    } catch (const CommandError& e) {
        // Printed without a prefix, because commands throw complete German sentences meant for the
        // user.
        std::fprintf(stderr, "%s\n", e.what());
        return kExitFailure;
    } catch (const Failure& e) {
        // The text comes from failureText, not from what(), as with the catalogue errors in
        // runVerify.
        std::fprintf(stderr, "Fehler: %s\n", failureText(e).c_str());
        return kExitFailure;
    } catch (const std::bad_alloc&) {
        // Under a memory limit: a German message, never the library's "std::bad_alloc".
        std::fputs("Fehler: Nicht genügend Arbeitsspeicher\n", stderr);
        return kExitFailure;
    } catch (const std::exception& e) {
        // The last resort for library exceptions, whose what() text may not be German.
        std::fprintf(stderr, "Fehler: %s\n", e.what());
        return kExitFailure;
    }
}

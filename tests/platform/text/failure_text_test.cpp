/*
 * Pins the German user text for failures built from a kind, a path, an error number and a detail.
 * A table pairs each failure with its complete expected text, and one loop compares them exactly,
 * so any change of wording, path placement or punctuation shows up. The same loop checks that the
 * exception's own what() line differs from the user text.
 */
#include "platform/text/failure_text.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace korvanex::testing {
namespace {

// Every kind to the exact text the error box (before its ".") and korvanex-cli show.
TEST(FailureTextTest, EveryKindHasItsMessage) {
    struct Case {
        Failure failure;
        // Holds no closing full stop, as the error box adds that itself.
        std::string text;
    };
    // Which parts appear depends on the kind. RegisterNotWritten turns ENOSPC into a reason after
    // the colon, while SettingsNotRead is given EACCES and shows only the path.
    // CatalogueNotWritten shows the reason alone. The last argument fills a place in the sentence:
    // "16" becomes "größer als 16 MiB", and for NotAFileName "a/b" is shown in place of the path.
    const Case cases[] = {
        {Failure(FailureKind::SettingsNotRead, "/d/CDArchiv.ini", EACCES),
         "Kann /d/CDArchiv.ini nicht lesen"},
        {Failure(FailureKind::SettingsNotRegularFile, "/d/CDArchiv.ini"),
         "Kann /d/CDArchiv.ini nicht lesen: keine gewöhnliche Datei"},
        {Failure(FailureKind::SettingsTooLarge, "/d/CDArchiv.ini", 0, "16"),
         "Kann /d/CDArchiv.ini nicht lesen: größer als 16 MiB"},
        {Failure(FailureKind::RegisterNotWritten, "/d/CDArchiv.ini", ENOSPC),
         "Kann nicht nach /d/CDArchiv.ini schreiben: Kapazität der Diskette/Festplatte "
         "erschöpft"},
        {Failure(FailureKind::NotAnInteger, "/d/CDArchiv.ini", 0, "X"),
         "'X' ist kein gültiger Integerwert"},
        {Failure(FailureKind::EmptyDescription), "Die Beschreibung darf nicht leer sein"},
        {Failure(FailureKind::NotAFileName, "/d/a/b.qmv", 0, "a/b"),
         "Die Beschreibung a/b kann kein Dateiname sein"},
        {Failure(FailureKind::PathNotStorable, " /d/a.qmv"),
         "Der Pfad \" /d/a.qmv\" lässt sich nicht unverändert im Register speichern "
         "(Leerzeichen am Anfang oder Ende oder ein Zeilenumbruch)"},
        {Failure(FailureKind::EntryNotRemoved, "/d/CDArchiv.ini", 0, "7"),
         "Eintrag 7 lässt sich in /d/CDArchiv.ini nicht entfernen: er bliebe im Register "
         "aufgeführt"},
        {Failure(FailureKind::EntryNotRenamed, "/d/CDArchiv.ini", 0, "7"),
         "Eintrag 7 lässt sich in /d/CDArchiv.ini nicht umbenennen: das Register zeigte die "
         "neue Beschreibung nicht"},
        {Failure(FailureKind::CatalogueNotOpened, "C:\\KAT\\CD1.QMV"),
         "Konnte C:\\KAT\\CD1.QMV nicht öffnen!"},
        {Failure(FailureKind::CatalogueNotCreated, "/d/CD1.qmv", ENOSPC),
         "Kann /d/CD1.qmv nicht anlegen: Kapazität der Diskette/Festplatte erschöpft"},
        {Failure(FailureKind::CatalogueNotWritten, "/d/CD1.qmv", ENOSPC),
         "Kapazität der Diskette/Festplatte erschöpft"},
        {Failure(FailureKind::FolderNotThere, "/mnt/cd"), "Der Ordner /mnt/cd ist nicht vorhanden"},
        {Failure(FailureKind::FolderUnreadable, "/mnt/cd/a/", ENOSPC),
         "Der Ordner /mnt/cd/a/ kann nicht gelesen werden: Kapazität der Diskette/Festplatte "
         "erschöpft"},
        {Failure(FailureKind::ArchiveNotOpened, "D:\\A.ZIP"), "Kann Datei D:\\A.ZIP nicht öffnen"},
        {Failure(FailureKind::DetailsNotWritten, "/d/CD1.qmv", ENOSPC),
         "Die Details zu /d/CD1.qmv konnten nicht gespeichert werden: Kapazität der "
         "Diskette/Festplatte erschöpft"},
    };
    for (const Case& c : cases) {
        // The what() line is added to the output because it tells which row failed.
        EXPECT_EQ(failureText(c.failure), c.text) << c.failure.what();
        // The developer's line is no user text: it never repeats the German message.
        EXPECT_NE(std::string(c.failure.what()), c.text);
    }
}

}  // namespace
}  // namespace korvanex::testing

/*
 * Carries out the register subcommands list, add, remove and rename on the register named by
 * `settings`. The first argument picks the branch, which checks its argument count and, where
 * needed, the entry number, file or disc before it asks ArchiveRegister for a change. Wrong usage
 * leaves as UsageError and a refused request as CommandError; a RegisterError from loading or
 * changing is turned into a CommandError at the end of runRegister.
 */
#include <cstdio>

#include "cli/commands.h"
#include "platform/drives/drive_table.h"
#include "platform/fs/file_system.h"
#include "platform/text/failure_text.h"
#include "register/archive_register.h"
#include "register/ini_document.h"

namespace korvanex {

namespace {

// Both bounds are inclusive and count the command word itself: "add" with a path and an optional
// description is 2 to 3. The message reads arguments[0], so the list must not be empty.
void requireCount(const std::vector<std::string>& arguments, std::size_t low, std::size_t high) {
    if (arguments.size() < low || arguments.size() > high) {
        throw UsageError("Falsche Anzahl von Argumenten für \"register " + arguments[0] + "\"");
    }
}

// Blanking or renaming the keys of a number that is not listed would only add dead keys.
void requireListed(const ArchiveRegister& reg, const std::string& numberText) {
    for (const RegisterEntry& entry : reg.LoadArchiveRegister()) {
        // The number is part of the key names, so it is matched as they are.
        if (sameIniName(entry.NumberText, numberText))
            return;
    }
    throw CommandError("Kein Eintrag mit der Nummer " + numberText + " in " +
                       reg.SettingsFilePath());
}

// The identity of the disc mounted at `mountPoint`, as the read-CD window records it.
VolumeIdentity volumeAt(const std::string& mountPoint) {
    std::string wanted = resolvedPath(mountPoint);
    // Roots are compared as exact text, so the resolved form is preferred and the typed one stands
    // in when resolving gives nothing.
    if (wanted.empty())
        wanted = mountPoint;
    for (const Drive& drive : driveTable().drives()) {
        // `wanted` can still be empty here, and without the first test it would match a drive that
        // has no root.
        if (drive.root.empty() || drive.root != wanted)
            continue;
        // Either a label or a UUID is enough; with neither, the entry would look like one added
        // without a volume.
        if (drive.label.empty() && drive.uuid.empty())
            throw CommandError("Die CD unter " + mountPoint + " hat weder Bezeichnung noch UUID");
        return {drive.label, drive.uuid};
    }
    throw CommandError("Unter " + mountPoint + " ist keine CD eingehängt");
}

}  // namespace

int runRegister(const std::string& settings, const std::vector<std::string>& arguments,
                const std::optional<std::string>& volume) {
    if (arguments.empty())
        throw UsageError("Kein Register-Befehl angegeben");
    const ArchiveRegister reg(settings);
    const std::string& command = arguments[0];
    try {
        if (command == "list") {
            requireCount(arguments, 1, 1);
            for (const RegisterEntry& entry : reg.LoadArchiveRegister()) {
                printRow(entry.NumberText, entry.Description, entry.CatalogPath);
            }
            // Rows may still wait in the stdio buffer, so a full disk can first show here rather
            // than in printRow.
            if (std::fflush(stdout) != 0) {
                throw CommandError("Das Register konnte nicht ausgegeben werden");
            }
        } else if (command == "add") {
            requireCount(arguments, 2, 3);
            const std::string& path = arguments[1];
            const std::string description =
                arguments.size() == 3 ? arguments[2] : descriptionFromFileName(path);
            // An empty description is how the register marks a deleted entry; blanks alone
            // read back empty.
            if (descriptionReadsEmpty(description))
                throw UsageError("Die Beschreibung darf nicht leer sein");
            if (fileKind(path) != FileKind::File) {
                throw CommandError("Katalogdatei " + path + " nicht gefunden");
            }
            // Looked up before the entry is added, so a mount point without a usable disc leaves
            // the register unchanged.
            const VolumeIdentity identity = volume ? volumeAt(*volume) : VolumeIdentity{};
            reg.AddRegisterEntry(EntryAllocation::AfterHighest, description, path, identity);
        } else if (command == "remove") {
            requireCount(arguments, 2, 2);
            requireListed(reg, arguments[1]);
            reg.ClearRegisterEntry(arguments[1]);
        } else if (command == "rename") {
            requireCount(arguments, 3, 3);
            requireListed(reg, arguments[1]);
            reg.RenameRegisterEntry(arguments[1], arguments[2]);
        } else {
            throw UsageError("Unbekannter Register-Befehl: " + command);
        }
    } catch (const RegisterError& e) {
        throw CommandError(failureText(e));
    }
    return kExitOk;
}

}  // namespace korvanex

#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "catalogue/name_index.h"
#include "catalogue/name_search.h"
#include "platform/fs/file_snapshot.h"
#include "register/archive_register.h"

namespace korvanex {

// The desktop search over the user's register: every listed catalogue, answered from the name
// index where it is current and read directly where not. The index file is built again on a
// thread of its own whenever a search finds it outdated (a catalogue added, changed or
// removed), written atomically, and taken up by the next search; a search never waits for it.
// A register or catalogue that cannot be read gives fewer hits, never a failure.
//
// Not thread-safe: one thread (the service's event loop) calls everything but the builder.
class OfflineSearch {
public:
    // settingsPath: the register (CDArchiv.ini); indexPath: where the index file is kept.
    OfflineSearch(std::string settingsPath, std::string indexPath);
    ~OfflineSearch();  // waits for a build that is running
    OfflineSearch(const OfflineSearch&) = delete;
    OfflineSearch& operator=(const OfflineSearch&) = delete;

    // A hit as the desktop shows it. Texts are bytes as the catalogue and register hold them.
    struct Hit {
        std::string id;           // hitIdentityText
        std::string name;         // the line's text
        std::string folder;       // its folder (for a member, its archive's path)
        std::string description;  // the register's description of its catalogue
        int rank = 2;             // searchRank
    };
    // The best `limit` hits for the words of `terms`.
    std::vector<Hit> search(const std::vector<std::string>& terms, std::size_t limit);

    // The hit an identity stands for, when its catalogue is still listed and unchanged.
    std::optional<Hit> describe(const std::string& id);

    // What "Ordner öffnen" needs for a hit: the entry's number text with the hit's folder and
    // name (the program finds the disc's identity in the register itself).
    struct Target {
        std::string numberText;
        std::string folder;
        std::string name;
    };
    std::optional<Target> target(const std::string& id);

    // Looks at the register and the index now and starts a build when it is outdated.
    void refresh();
    // Whether a search that finds the index outdated starts a build (on unless switched off,
    // which the benchmark does to time the searches that read catalogues directly).
    void setAutomaticBuild(bool on) { m_automaticBuild = on; }
    // True while the index is being built.
    bool building() const { return m_building.load(); }
    // Waits until a running build has ended (tests and the benchmark).
    void waitForBuild();

    // Figures of the last search, for the benchmark and the tests.
    const NameSearchOutcome& lastOutcome() const { return m_lastOutcome; }

private:
    struct Listed {
        std::vector<RegisterEntry> entries;
        std::vector<std::string> nativePaths;  // per entry, letter case resolved
    };
    const Listed& listed();
    const NameIndex* currentIndex();
    void startBuild(std::vector<std::string> nativePaths);
    std::optional<Hit> hitFor(const HitIdentity& identity);

    std::string m_settingsPath;
    std::string m_indexPath;

    std::optional<FileStamp> m_registerStamp;
    bool m_registerRead = false;
    Listed m_listed;
    std::unordered_map<std::string, std::string> m_resolved;  // registered path -> native path

    // The index in use: a mapping of the file, or the bytes themselves when the file could
    // not be written.
    std::optional<MappedFile> m_mapped;
    std::string m_heldBytes;
    std::optional<NameIndex> m_index;
    std::optional<FileStamp> m_indexFileStamp;

    std::thread m_builder;
    std::atomic<bool> m_building{false};
    std::mutex m_builtMutex;
    std::optional<std::string> m_built;  // bytes of a build the file could not take

    NameSearchOutcome m_lastOutcome;
    bool m_automaticBuild = true;
};

}  // namespace korvanex

#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <string>
#include <vector>

#include "search_provider/offline_search.h"

namespace korvanex {

// The object /org/korvanex/Korvanex/SearchProvider: the desktop search over the register for
// both desktops' interfaces (ShellSearchAdaptor, KRunnerAdaptor). Hits are opened by starting
// the program beside this one: "korvanex --open-folder" for a hit, "korvanex --search" for a
// search in the window. The service ends itself after `idleMs` without a call, once no index
// is being built; the bus starts it again on the next call.
class SearchProviderService : public QObject {
    Q_OBJECT
public:
    // At most this many hits a search.
    static constexpr std::size_t kHitLimit = 30;

    SearchProviderService(OfflineSearch& search, std::string programPath, int idleMs,
                          QObject* parent = nullptr);

    OfflineSearch& search() { return m_search; }

    // Everything a call does goes through these, which also keep the service alive.
    std::vector<OfflineSearch::Hit> find(const QStringList& terms);
    void openHit(const QString& identifier);
    // The search window with `text` in the pattern box.
    void openSearch(const QString& text);

signals:
    // No call for the idle time and no build running.
    void idle();

private:
    void touch();

    OfflineSearch& m_search;
    std::string m_programPath;
    QTimer m_idleTimer;
};

// Text for the desktop from bytes of a catalogue or the register (the display rule).
QString desktopText(const std::string& bytes);

// The pattern for the search window that finds what the words found, in their order: the
// words (split at blanks) joined by "*", ASCII letters in lower case as catalogues hold them.
QString windowPattern(const QStringList& terms);

}  // namespace korvanex

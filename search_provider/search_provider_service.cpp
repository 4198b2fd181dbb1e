/*
 * Passes the desktop's search words on to the OfflineSearch it is given and answers a chosen hit
 * or search by starting the program at m_programPath. The service holds no hits: a hit comes back
 * as an identity text, which openHit looks up again. find, openHit and openSearch each restart one
 * idle timer first, and idle() is emitted when that timer runs out with no build in progress.
 */
#include "search_provider/search_provider_service.h"

#include <QRegularExpression>

#include "platform/fs/start_program.h"
#include "platform/text/display_text.h"

namespace korvanex {

QString desktopText(const std::string& bytes) {
    return QString::fromStdString(displayUtf8(bytes));
}

// Terms {"Foo Bar", "Baz"} give "foo*bar*baz". SkipEmptyParts keeps doubled or leading blanks from
// leaving empty words, which would put "**" into the pattern.
QString windowPattern(const QStringList& terms) {
    QStringList words;
    for (const QString& term : terms)
        words << term.split(QRegularExpression(QStringLiteral("[ \\t]+")), Qt::SkipEmptyParts);
    QString pattern = words.join(QLatin1Char('*'));
    // Lowers A to Z only; an "Ä" stays as typed.
    for (QChar& c : pattern) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = c.toLower();
    }
    return pattern;
}

SearchProviderService::SearchProviderService(OfflineSearch& search, std::string programPath,
                                             int idleMs, QObject* parent)
    : QObject(parent), m_search(search), m_programPath(std::move(programPath)) {
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(idleMs);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        // The check comes once per interval, so idle() can follow the end of a build by up to
        // idleMs.
        if (m_search.building())
            m_idleTimer.start();  // a build is finished before the service ends
        else
            emit idle();
    });
    m_idleTimer.start();
}

void SearchProviderService::touch() {
    // start() on a running timer begins the full interval again.
    m_idleTimer.start();
}

std::vector<OfflineSearch::Hit> SearchProviderService::find(const QStringList& terms) {
    touch();
    std::vector<std::string> words;
    for (const QString& term : terms)
        words.push_back(term.toStdString());
    return m_search.search(words, kHitLimit);
}

void SearchProviderService::openHit(const QString& identifier) {
    touch();
    const std::optional<OfflineSearch::Target> target = m_search.target(identifier.toStdString());
    if (!target)
        return;  // the catalogue changed or left the register since the hit was found
    startDetachedProgram(
        {m_programPath, "--open-folder", target->numberText, target->folder, target->name});
}

void SearchProviderService::openSearch(const QString& text) {
    touch();
    startDetachedProgram({m_programPath, "--search", text.toStdString()});
}

}  // namespace korvanex

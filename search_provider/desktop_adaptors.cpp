/*
 * Answers the D-Bus calls of two desktop searches, GNOME Shell and KRunner, from one shared
 * service, each in its own result form. The shell first gets bare ids and asks for names and icons
 * in a second call, while KRunner gets complete matches at once. The adaptors keep no results
 * between calls: a later call brings an id back and it is looked up afresh, so one that no longer
 * resolves is left out or ignored. The stream operators at the end define the wire layout of
 * KRunner's structures.
 */
#include "search_provider/desktop_adaptors.h"

#include <QDBusMetaType>

#include "search_provider/search_provider_service.h"

namespace korvanex {

namespace {

// Results show a disc: the hit's catalogue is an offline medium.
const QString kHitIcon = QStringLiteral("media-optical");

QString descriptionOf(const OfflineSearch::Hit& hit) {
    return desktopText(hit.description) + QStringLiteral(" — ") + desktopText(hit.folder);
}

// Keeps the order of the hits, which is the ranking the shell receives.
QStringList identifiers(const std::vector<OfflineSearch::Hit>& hits) {
    QStringList ids;
    for (const OfflineSearch::Hit& hit : hits)
        ids << QString::fromStdString(hit.id);
    return ids;
}

}  // namespace

// The lists are registered beside their elements because slots return the lists, and Qt needs a
// marshaller for each type by itself.
void registerDesktopSearchTypes() {
    qDBusRegisterMetaType<ResultMetas>();
    qDBusRegisterMetaType<RemoteAction>();
    qDBusRegisterMetaType<RemoteActions>();
    qDBusRegisterMetaType<RemoteMatch>();
    qDBusRegisterMetaType<RemoteMatches>();
}

// The service is also the QObject parent: Qt finds adaptors among the children of the registered
// object, and the parent deletes them, so m_service stays valid as long as the adaptor.
ShellSearchAdaptor::ShellSearchAdaptor(SearchProviderService* service)
    : QDBusAbstractAdaptor(service), m_service(service) {}

QStringList ShellSearchAdaptor::GetInitialResultSet(const QStringList& terms) {
    return identifiers(m_service->find(terms));
}

QStringList ShellSearchAdaptor::GetSubsearchResultSet(const QStringList& previousResults,
                                                      const QStringList& terms) {
    Q_UNUSED(previousResults);
    return identifiers(m_service->find(terms));
}

ResultMetas ShellSearchAdaptor::GetResultMetas(const QStringList& identifiers) {
    ResultMetas metas;
    for (const QString& id : identifiers) {
        const std::optional<OfflineSearch::Hit> hit =
            m_service->search().describe(id.toStdString());
        // A stale id is skipped, so the reply may be shorter than the request; the "id" entry
        // tells which result a map belongs to.
        if (!hit)
            continue;
        QVariantMap meta;
        meta.insert(QStringLiteral("id"), id);
        meta.insert(QStringLiteral("name"), desktopText(hit->name));
        meta.insert(QStringLiteral("description"), descriptionOf(*hit));
        // A plain string is a serialised themed icon for the shell.
        meta.insert(QStringLiteral("icon"), kHitIcon);
        metas << meta;
    }
    return metas;
}

void ShellSearchAdaptor::ActivateResult(const QString& identifier, const QStringList& terms,
                                        uint timestamp) {
    Q_UNUSED(terms);
    Q_UNUSED(timestamp);
    m_service->openHit(identifier);
}

void ShellSearchAdaptor::LaunchSearch(const QStringList& terms, uint timestamp) {
    Q_UNUSED(timestamp);
    m_service->openSearch(windowPattern(terms));
}

KRunnerAdaptor::KRunnerAdaptor(SearchProviderService* service)
    : QDBusAbstractAdaptor(service), m_service(service) {}

// The id given here is the one each match lists under "actions" and the one that comes back to
// Run.
RemoteActions KRunnerAdaptor::Actions() {
    return {{QString::fromLatin1(kSearchAction), QStringLiteral("In Korvanex suchen"),
             QStringLiteral("korvanex")}};
}

RemoteMatches KRunnerAdaptor::Match(const QString& query) {
    RemoteMatches matches;
    // The query is passed as a single term, spaces included.
    const std::vector<OfflineSearch::Hit> hits = m_service->find({query});
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const OfflineSearch::Hit& hit = hits[i];
        RemoteMatch match;
        match.id = QString::fromStdString(hit.id);
        match.text = desktopText(hit.name);
        match.iconName = kHitIcon;
        // Rank 0 gets relevance 1.0; the rest fall from 0.8 towards 0.5 by position and so stay
        // below it. With four hits, positions 1, 2 and 3 give 0.725, 0.65 and 0.575.
        match.type = hit.rank == 0 ? 100 : 30;
        // Best first, as the hits come.
        match.relevance = hit.rank == 0 ? 1.0 : 0.8 - 0.3 * static_cast<double>(i) / hits.size();
        match.properties.insert(QStringLiteral("subtext"), descriptionOf(hit));
        match.properties.insert(QStringLiteral("category"), QStringLiteral("Korvanex"));
        match.properties.insert(QStringLiteral("actions"),
                                QStringList{QString::fromLatin1(kSearchAction)});
        matches << match;
    }
    return matches;
}

void KRunnerAdaptor::Run(const QString& matchId, const QString& actionId) {
    if (actionId.isEmpty()) {
        m_service->openHit(matchId);
        return;
    }
    // The window searches by name, so the id is resolved first. A stale id or an unknown action
    // does nothing.
    if (actionId == QLatin1String(kSearchAction)) {
        if (const auto hit = m_service->search().describe(matchId.toStdString()))
            m_service->openSearch(desktopText(hit->name));
    }
}

// No state is held per search session, so there is nothing to release.
void KRunnerAdaptor::Teardown() {}

// Qt also derives the type's signature by running this on a default value, so the same fields must
// be written whatever they contain.
QDBusArgument& operator<<(QDBusArgument& argument, const RemoteAction& action) {
    argument.beginStructure();
    argument << action.id << action.text << action.iconName;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, RemoteAction& action) {
    argument.beginStructure();
    argument >> action.id >> action.text >> action.iconName;
    argument.endStructure();
    return argument;
}

// The field order has to agree with the reading operator and with the signature (sssida{sv}).
QDBusArgument& operator<<(QDBusArgument& argument, const RemoteMatch& match) {
    argument.beginStructure();
    argument << match.id << match.text << match.iconName << match.type << match.relevance
             << match.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, RemoteMatch& match) {
    argument.beginStructure();
    argument >> match.id >> match.text >> match.iconName >> match.type >> match.relevance >>
        match.properties;
    argument.endStructure();
    return argument;
}

}  // namespace korvanex

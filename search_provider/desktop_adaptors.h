#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace korvanex {

class SearchProviderService;

// A result list of the shell's search provider interface, aa{sv}.
using ResultMetas = QList<QVariantMap>;

// org.gnome.Shell.SearchProvider2: the GNOME Shell overview's calls.
class ShellSearchAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Shell.SearchProvider2")
public:
    explicit ShellSearchAdaptor(SearchProviderService* service);

public slots:
    QStringList GetInitialResultSet(const QStringList& terms);
    // A narrower search than the last one; answered by a search of its own, which is as fast.
    QStringList GetSubsearchResultSet(const QStringList& previousResults, const QStringList& terms);
    // name, description "<disc> — <folder>", icon and id for each identity still valid.
    ResultMetas GetResultMetas(const QStringList& identifiers);
    void ActivateResult(const QString& identifier, const QStringList& terms, uint timestamp);
    void LaunchSearch(const QStringList& terms, uint timestamp);

private:
    SearchProviderService* m_service;
};

// One action of KRunner's interface, (sss): id, text, icon name.
struct RemoteAction {
    QString id;
    QString text;
    QString iconName;
};
using RemoteActions = QList<RemoteAction>;

// One match of KRunner's interface, (sssida{sv}).
struct RemoteMatch {
    QString id;
    QString text;
    QString iconName;
    int type = 0;  // 100 for an exact match, 30 for a possible one
    double relevance = 0;
    QVariantMap properties;  // subtext, category, actions
};
using RemoteMatches = QList<RemoteMatch>;

// org.kde.krunner1: KRunner's calls.
class KRunnerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.krunner1")
public:
    explicit KRunnerAdaptor(SearchProviderService* service);

    // The one action besides opening the folder: the search window with the hit's name.
    static constexpr const char* kSearchAction = "suchen";

public slots:
    RemoteActions Actions();
    RemoteMatches Match(const QString& query);
    // An empty action opens the hit's folder ("Ordner öffnen").
    void Run(const QString& matchId, const QString& actionId);
    void Teardown();

private:
    SearchProviderService* m_service;
};

// Registers the D-Bus types of both interfaces; call once before the adaptors are used.
void registerDesktopSearchTypes();

QDBusArgument& operator<<(QDBusArgument& argument, const RemoteAction& action);
const QDBusArgument& operator>>(const QDBusArgument& argument, RemoteAction& action);
QDBusArgument& operator<<(QDBusArgument& argument, const RemoteMatch& match);
const QDBusArgument& operator>>(const QDBusArgument& argument, RemoteMatch& match);

}  // namespace korvanex

Q_DECLARE_METATYPE(korvanex::RemoteAction)
Q_DECLARE_METATYPE(korvanex::RemoteMatch)

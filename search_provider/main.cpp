// korvanex-search-provider: the register's catalogues in the desktop's own search (GNOME Shell
// and KRunner), started by the session bus when a desktop first asks and ending itself when
// idle.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QTimer>

#include <cstdio>

#include "platform/fs/data_folder.h"
#include "platform/fs/program_folder.h"
#include "register/settings_location.h"
#include "search_provider/desktop_adaptors.h"
#include "search_provider/search_provider_service.h"

namespace {

// One index file per register, so registers in different folders never share one.
std::string indexPathFor(const std::string& settingsPath) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : settingsPath) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char name[40];
    std::snprintf(name, sizeof name, "names-%016llx.idx", static_cast<unsigned long long>(hash));
    return korvanex::cacheFolder() + "/" + name;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    korvanex::registerDesktopSearchTypes();

    const std::string settings = korvanex::settingsFilePath();
    korvanex::OfflineSearch search(settings, indexPathFor(settings));
    korvanex::SearchProviderService service(search, korvanex::programFolder() + "/korvanex",
                                            /*idleMs=*/5 * 60 * 1000);
    new korvanex::ShellSearchAdaptor(&service);
    new korvanex::KRunnerAdaptor(&service);
    QObject::connect(&service, &korvanex::SearchProviderService::idle, &app,
                     &QCoreApplication::quit);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/korvanex/Korvanex/SearchProvider"), &service)) {
        std::fprintf(stderr, "korvanex-search-provider: kein Sitzungsbus\n");
        return 1;
    }
    if (!bus.registerService(QStringLiteral("org.korvanex.Korvanex.SearchProvider"))) {
        std::fprintf(stderr, "korvanex-search-provider: läuft schon\n");
        return 1;
    }
    // The index is looked at (and built when outdated) before the first search arrives.
    QTimer::singleShot(0, &service, [&search] { search.refresh(); });
    return app.exec();
}

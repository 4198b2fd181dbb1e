/*
 * Shows an item or opens a folder in the desktop's file manager. showItem sends the item's URI
 * over the session bus and, when there is no bus or the call fails, opens the parent folder
 * through openWithDesktop. Both ways build their address with fileUri.
 */
#include "platform/ui/file_manager.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QStringList>
#include <QUrl>

namespace korvanex {

namespace {

FileManager* g_replacement = nullptr;

std::string parentFolder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // "/tmp/a.txt" gives "/tmp". For "/a.txt" the slash is at 0, where cutting would leave an
    // empty string instead of the root.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

void openWithDesktop(const std::string& folder) {
    // fileUri has already encoded the path, so fromEncoded is needed to keep a "%" in it from
    // being taken as plain text.
    QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(fileUri(folder))));
}

}  // namespace

std::string fileUri(const std::string& nativePath) {
    // "/a b" becomes "/a%20b"; the slashes are excluded so that the path keeps its structure.
    const QByteArray encoded =
        QByteArray::fromStdString(nativePath).toPercentEncoding(QByteArrayLiteral("/"));
    return "file://" + encoded.toStdString();
}

void DesktopFileManager::showItem(const std::string& item) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const std::string folder = parentFolder(item);
    if (!bus.isConnected()) {
        openWithDesktop(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The encoded URI is pure ASCII, so fromLatin1 loses nothing. The second argument is the
    // startup id, left empty.
    call << QStringList{QString::fromLatin1(fileUri(item))} << QString();
    if (m_waitForAnswer) {
        // An error reply and a timeout both count as no answer.
        if (bus.call(call, QDBus::Block, /*timeout=*/15000).type() != QDBusMessage::ReplyMessage)
            openWithDesktop(folder);
        return;
    }
    // Asynchronous: a file manager that is started for the call may take a while, and the
    // window must not freeze meanwhile. Without an answer the folder opens the plain way.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, /*timeout=*/15000));
    // The lambda copies `folder` because showItem has returned by the time it runs.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, folder] {
        if (watcher->isError())
            openWithDesktop(folder);
        watcher->deleteLater();
    });
}

void DesktopFileManager::openFolder(const std::string& folder) {
    openWithDesktop(folder);
}

FileManager& fileManager() {
    static DesktopFileManager desktop;
    return g_replacement != nullptr ? *g_replacement : desktop;
}

void setFileManager(FileManager* replacement) {
    g_replacement = replacement;
}

}  // namespace korvanex

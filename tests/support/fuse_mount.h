#pragma once

// Disc images for tests: built with xorriso, mounted with fuseiso the way a user mounts an
// image, always unmounted again by the destructor.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/drives/mount_table.h"

namespace korvanex::testing {

// Runs a program with arguments (no shell), its output discarded; returns its exit status.
inline int runProgram(const std::vector<std::string>& argv) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A mount daemon outlives the test when it is killed: it must hold none of the test's
        // descriptors (a lock its runner waits on, a pipe).
        for (int fd = 3; fd < 1024; ++fd)
            ::close(fd);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) < 0) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool isMounted(const std::string& mountPoint) {
    for (const MountEntry& mount : parseMountInfo(readWholeFile("/proc/self/mountinfo"))) {
        if (mount.mountPoint == mountPoint) {
            return true;
        }
    }
    return false;
}

// Why image mounts cannot be made here; empty when they can.
inline std::string fuseUnavailableReason() {
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        return "/dev/fuse fehlt oder ist nicht beschreibbar: keine Image-Mounts moeglich";
    }
    if (runProgram({"xorriso", "-version"}) != 0) {
        return "xorriso ist nicht installiert";
    }
    if (::access("/usr/bin/fuseiso", X_OK) != 0) {
        return "fuseiso ist nicht installiert";
    }
    return {};
}

// Writes an ISO 9660 image of `folder` with volume label `label` to `isoPath`.
inline bool makeDiscImage(const std::string& folder, const std::string& label,
                          const std::string& isoPath) {
    return runProgram(
               {"xorriso", "-as", "mkisofs", "-V", label, "-J", "-R", "-o", isoPath, folder}) == 0;
}

// A mounted image; unmounts in the destructor, whatever the test did.
class FuseMount {
public:
    FuseMount() = default;
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;
    ~FuseMount() { unmount(); }

    // Mounts isoPath at mountPoint (which must exist) and waits until the mount table shows it.
    // options: more FUSE options, such as "allow_other".
    bool mount(const std::string& isoPath, const std::string& mountPoint,
               const std::string& options = "") {
        const std::string all = "fsname=" + isoPath + (options.empty() ? "" : "," + options);
        if (runProgram({"fuseiso", "-n", isoPath, mountPoint, "-o", all}) != 0) {
            return false;
        }
        m_mountPoint = mountPoint;
        return waitFor(true);
    }

    // Mounts like mount(), with fuseiso as this process's child in the foreground, so that
    // killServer() can take the medium away as a failing drive or a dropped mount does.
    bool mountKillable(const std::string& isoPath, const std::string& mountPoint) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 1);
            ::dup2(null, 2);
            const std::string options = "fsname=" + isoPath;
            ::execlp("fuseiso", "fuseiso", "-n", isoPath.c_str(), mountPoint.c_str(), "-f", "-o",
                     options.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (pid < 0) {
            return false;
        }
        m_server = pid;
        m_mountPoint = mountPoint;
        return waitFor(true);
    }

    // Kills the server of a mountKillable mount: from now on every access below the mount
    // point fails (ENOTCONN) until it is unmounted.
    void killServer() {
        if (m_server > 0) {
            ::kill(m_server, SIGKILL);
            ::waitpid(m_server, nullptr, 0);
            m_server = -1;
        }
    }

    // Unmounts when mounted; true when the mount is gone.
    bool unmount() {
        killServer();
        if (m_mountPoint.empty()) {
            return true;
        }
        for (int attempt = 0; attempt < 50 && isMounted(m_mountPoint); ++attempt) {
            runProgram({"fusermount", "-u", m_mountPoint});
            if (isMounted(m_mountPoint)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        const bool gone = !isMounted(m_mountPoint);
        m_mountPoint.clear();
        return gone;
    }

private:
    bool waitFor(bool mounted) {
        for (int i = 0; i < 100; ++i) {
            if (isMounted(m_mountPoint) == mounted) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    std::string m_mountPoint;
    pid_t m_server = -1;
};

// Makes the folder `mountPoint` (which must exist) one whose medium is gone, as when a disc's
// drive fails or its mount's connection is aborted: a small image made in `scratch` is mounted
// there and its server killed, so that every access below it fails with ENOTCONN until
// `mount` unmounts it. False when that could not be arranged.
inline bool makeMediumGone(FuseMount& mount, const std::string& scratch,
                           const std::string& mountPoint) {
    const std::string source = scratch + "/gone-src";
    ::mkdir(source.c_str(), 0755);
    const int file = ::open((source + "/X.TXT").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0) {
        return false;
    }
    ::close(file);
    const std::string iso = scratch + "/gone.iso";
    if (!makeDiscImage(source, "GONE", iso) || !mount.mountKillable(iso, mountPoint)) {
        return false;
    }
    mount.killServer();
    errno = 0;
    struct stat st {};
    return ::stat(mountPoint.c_str(), &st) != 0 && errno == ENOTCONN;
}

}  // namespace korvanex::testing

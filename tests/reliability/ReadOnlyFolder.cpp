/*
 * Makes a folder refuse new files for as long as the object lives. The constructor tries a
 * read-only bind mount, then the immutable flag, then mode 0555, and stops at the first one that
 * an actual attempt to create a file confirms. m_way records what the destructor has to undo, so
 * it is set as soon as a change is made, before the probe.
 */
#include "ReadOnlyFolder.h"

#include "MountNamespace.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

ReadOnlyFolder::ReadOnlyFolder(const QString& folder)
    : m_folder(folder) {
    const QByteArray path = QFile::encodeName(folder);
    const bool root = geteuid() == 0;
    if (root && MountNamespace::entered()) {
        if (mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) == 0) {
            m_way = Way::BindMount;
            // Linux ignores MS_RDONLY on the call that creates a bind mount, so a second call sets
            // it; MS_BIND here keeps the change to this mount point, not the whole file system.
            if (mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0 &&
                refusesNewFiles()) {
                m_method = QStringLiteral("read-only bind mount");
                return;
            }
            umount2(path.constData(), MNT_DETACH);
            m_way = Way::None;
        }
        m_why += QStringLiteral("bind mount: %1; ").arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (root) {
        if (setImmutable(true)) {
            m_way = Way::Immutable;
            if (refusesNewFiles()) {
                m_method = QStringLiteral("chattr +i");
                return;
            }
            setImmutable(false);
            m_way = Way::None;
        }
        m_why += QStringLiteral("chattr +i: %1; ").arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (chmod(path.constData(), 0555) == 0) {
        // Stays set even if the probe then succeeds in creating a file, so the destructor still
        // puts back 0755.
        m_way = Way::Mode;
        if (refusesNewFiles()) {
            m_method = QStringLiteral("chmod 0555");
            return;
        }
        m_why += QStringLiteral("chmod 0555 does not bite for this user");
    }
}

ReadOnlyFolder::~ReadOnlyFolder() {
    const QByteArray path = QFile::encodeName(m_folder);
    switch (m_way) {
    case Way::BindMount:
        // MNT_DETACH takes the mount away even while something under it is still open.
        umount2(path.constData(), MNT_DETACH);
        break;
    case Way::Immutable:
        setImmutable(false);
        break;
    case Way::Mode:
        chmod(path.constData(), 0755);
        break;
    case Way::None:
        break;
    }
}

bool ReadOnlyFolder::refusesNewFiles() const {
    const QByteArray probe = QFile::encodeName(m_folder + QStringLiteral("/.probe"));
    // O_EXCL ensures that the file unlinked below is one this call made.
    const int fd = open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return true;
    close(fd);
    unlink(probe.constData());
    return false;
}

bool ReadOnlyFolder::setImmutable(bool on) const {
    const int fd = open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // FS_IOC_SETFLAGS replaces the whole set, so the folder's other flags are read first and
        // kept.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    // close() may change errno, which the constructor puts into m_why.
    const int saved = errno;
    close(fd);
    errno = saved;
    return done;
}

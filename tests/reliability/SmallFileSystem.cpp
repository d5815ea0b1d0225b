#include "SmallFileSystem.h"

#include "MountNamespace.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

SmallFileSystem::SmallFileSystem(const QString& folder, int kilobytes)
    : m_folder(folder) {
    if (geteuid() != 0 || !MountNamespace::entered()) {
        m_why = QStringLiteral("needs root with a mount namespace of its own (CAP_SYS_ADMIN)");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    m_mounted = mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                      options.constData()) == 0;
    if (!m_mounted)
        m_why = QStringLiteral("mount tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
}

SmallFileSystem::~SmallFileSystem() {
    if (m_mounted)
        umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

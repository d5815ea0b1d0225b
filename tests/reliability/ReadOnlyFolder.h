#pragma once

#include <QString>

// Makes an existing folder refuse new files for as long as the object lives, by the first way that bites
// for this process: root ignores permission bits, so as root a read-only bind mount of the folder onto
// itself (in the test's own mount namespace) or the immutable attribute (chattr +i); otherwise chmod 0555.
// Each way is checked by trying to create a file.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // How the folder was made read-only ("read-only bind mount", "chattr +i", "chmod 0555"), or empty
    // when no way worked; why() then says what was tried.
    QString method() const { return m_method; }
    QString why() const { return m_why; }

private:
    enum class Way { None, BindMount, Immutable, Mode };

    bool refusesNewFiles() const;
    bool setImmutable(bool on) const;

    QString m_folder;
    Way m_way = Way::None;
    QString m_method;
    QString m_why;
};

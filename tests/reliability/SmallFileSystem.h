#pragma once

#include <QString>

// A tmpfs of a few kilobytes mounted on an existing folder for as long as the object lives, so that a
// write fails part way with "no space left". Only in the test's own mount namespace (root): nothing
// outside the test ever sees it, and it goes with the process.
class SmallFileSystem {
public:
    SmallFileSystem(const QString& folder, int kilobytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    // Why it is not mounted.
    QString why() const { return m_why; }

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_why;
};

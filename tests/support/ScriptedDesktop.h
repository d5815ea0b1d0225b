#pragma once

#include "toolkit/Desktop.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

// A desktop that answers boxes and dialogs from a script and records what was shown, so no test blocks
// on a modal window. The clipboard is its own.
class ScriptedDesktop : public Desktop {
public:
    struct Box {
        QString text;
        QString caption;
        unsigned flags;
    };

    std::vector<Box> boxes;
    std::deque<int> answers; // the buttons pressed, in order; OK when none is left
    std::function<bool(QDialog&)> dialogAnswer = [](QDialog&) { return false; };
    QStringList openedUrls;
    bool urlAccepted = true;
    std::optional<QImage> clipboard;

    int messageBox(const QString& text, const QString& caption, unsigned flags) override {
        boxes.push_back({text, caption, flags});
        if (answers.empty())
            return 1;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool execDialog(QDialog& dialog) override { return dialogAnswer(dialog); }
    bool openUrl(const QString& address) override {
        openedUrls << address;
        return urlAccepted;
    }
    void putClipboardImage(const QImage& image) override {
        clipboard = image.isNull() ? std::nullopt : std::optional<QImage>(image);
    }
    std::optional<QImage> clipboardImage() override { return clipboard; }
    void whenClipboardTaken(QObject*, std::function<void()> taken) override {
        clipboardTaken = std::move(taken);
    }

    // Another program puts its own picture on the clipboard.
    void takeClipboard(const QImage& theirs) {
        clipboard = theirs;
        if (clipboardTaken)
            clipboardTaken();
    }

private:
    std::function<void()> clipboardTaken;
};

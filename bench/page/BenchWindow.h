#pragma once

#include "bench/page/BenchDesktop.h"

#include <QObject>
#include <QPoint>
#include <QSize>
#include <memory>
#include <string>

class TForm1;
class QEvent;

// A shown main window whose page is a white bitmap of a given size, made once per size and kept for
// the whole run (a 10000 x 10000 page is 400 MB), so that the benchmarks of one size share it.
class BenchWindow : public QObject {
public:
    static constexpr QSize smallPage{481, 505};
    static constexpr QSize bigPage{10000, 10000};

    static BenchWindow& of(QSize pageSize);
    // A benchmark's name with the size it runs at: "Name/481x505".
    static std::string sizedName(const char* name, QSize size);
    // Closes every window before the application object goes.
    static void closeAll();

    ~BenchWindow() override;

    TForm1& form() { return *m_form; }

    // Delivers what the last change asked to be repainted, as the event loop would.
    void repaint();

    // Paint events the page control received, and the pixels they covered, since the window was made.
    long long pagePaints() const { return m_pagePaints; }
    long long pagePaintedPixels() const { return m_pagePaintedPixels; }

    // A left press at `grip` on the thumbnail of `fragment`, to the pick-up handler: stamp load and
    // snapshot. The drag it begins stays open until dropped or ended.
    void pickUp(int fragment, QPoint grip);

    // Ends a drag begun by a pick-up or a selection press, as Escape does.
    void endDrag();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit BenchWindow(QSize pageSize);
    BenchDesktop m_desktop;
    std::unique_ptr<TForm1> m_form;
    long long m_pagePaints = 0;
    long long m_pagePaintedPixels = 0;
};

#include "bench/page/BenchWindow.h"

#include "app/Form1.h"
#include "app/page/PageControl.h"
#include "toolkit/ImageControl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <map>

namespace {

struct SizeOrder {
    bool operator()(QSize a, QSize b) const {
        return a.width() != b.width() ? a.width() < b.width() : a.height() < b.height();
    }
};

std::map<QSize, std::unique_ptr<BenchWindow>, SizeOrder>& windows() {
    static std::map<QSize, std::unique_ptr<BenchWindow>, SizeOrder> made;
    return made;
}

} // namespace

BenchWindow& BenchWindow::of(QSize pageSize) {
    std::unique_ptr<BenchWindow>& window = windows()[pageSize];
    if (!window)
        window.reset(new BenchWindow(pageSize));
    return *window;
}

std::string BenchWindow::sizedName(const char* name, QSize size) {
    return std::string(name) + "/" + std::to_string(size.width()) + "x" + std::to_string(size.height());
}

void BenchWindow::closeAll() {
    windows().clear();
}

BenchWindow::BenchWindow(QSize pageSize)
    : m_form(std::make_unique<TForm1>(m_desktop)) {
    m_form->setAttribute(Qt::WA_DeleteOnClose, false);
    m_form->move(100, 60);
    m_form->show();
    if (pageSize != m_form->page.controlSize()) {
        // As a picture opened from a file: the page takes it as a whole. Nothing else may keep a
        // reference to these pixels, or the first drawing would copy the whole page to detach them.
        QImage white(pageSize, QImage::Format_RGB32);
        white.fill(Qt::white);
        m_form->page.replace(Bitmap{std::move(white), {}});
    }
    m_form->pic->installEventFilter(this);
    repaint();
}

BenchWindow::~BenchWindow() {
    m_form->pic->removeEventFilter(this);
}

void BenchWindow::repaint() {
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

void BenchWindow::pickUp(int fragment, QPoint grip) {
    MouseArgs press;
    press.button = Qt::LeftButton;
    press.buttons = Qt::LeftButton;
    press.x = grip.x();
    press.y = grip.y();
    m_form->onMouseDown(m_form->mol.at(fragment), press);
}

void BenchWindow::endDrag() {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &escape);
}

bool BenchWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_form->pic && event->type() == QEvent::Paint) {
        ++m_pagePaints;
        for (const QRect& area : static_cast<QPaintEvent*>(event)->region())
            m_pagePaintedPixels += (long long)area.width() * area.height();
    }
    return QObject::eventFilter(watched, event);
}

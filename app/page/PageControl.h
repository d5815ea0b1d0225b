#pragma once

#include <QWidget>

class Page;

// The image control that shows the page at natural size from its top-left corner. It repaints only
// what a drawing changed and takes the picture's size whenever both its sides are above 0.
class PageControl : public QWidget {
public:
    PageControl(Page& page, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Page& m_page;
    void pageChanged(const QRect& changed);
};

// The smallest Qt Widgets program with a window that shows a line of text, at the main window's size: the
// yardstick for the program's start-up time and memory. The text matters: a window without any never
// loads a font before it shows, which no real window can skip.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Fenêtre minimale"));
    window.resize(696, 520);
    auto* label = new QLabel(QStringLiteral("Fenêtre minimale"), &window);
    label->move(8, 8);
    window.show();
    return QApplication::exec();
}

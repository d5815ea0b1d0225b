// The smallest Qt Widgets program with a window: one label, the window itself, at its own size. It is the
// yardstick for the program's start-up time and memory. The text matters: a window without any never
// loads a font before it shows, which no real window can skip.
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("Fenêtre minimale"));
    window.setWindowTitle(QStringLiteral("Fenêtre minimale"));
    window.show();
    return QApplication::exec();
}

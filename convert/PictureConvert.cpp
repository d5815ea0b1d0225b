// picture-convert IN OUT: reads IN the way "Ouvrir" does (the kind by its extension) and writes OUT the
// way "Sauver" does (the picture's own kind), or the picture's pixels as PNG when OUT ends in ".png".
// On failure (memory refused included) it prints the French message on the error output and exits with 1;
// a wrong use exits with 2. A metafile whose drawing gave up past the work a picture may take is written
// all the same, its message on the error output.
#include "base/Failure.h"
#include "base/Messages.h"
#include "model/PictureFile.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <cstdio>
#include <new>
#include <variant>

namespace {

// A PNG file of the picture's pixels; nothing for a picture without pixels, as a bitmap writes nothing.
std::vector<std::uint8_t> pngBytes(const Picture& picture) {
    const QImage* shown = shownImage(picture);
    const QImage image = shown ? *shown : QImage();
    if (image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "png").write(image))
        throw Failure(std::string(Messages::streamWrite));
    return {png.begin(), png.end()};
}

void convert(const QString& in, const QString& out) {
    const Picture picture = PictureFile::read(in);
    // What "Ouvrir" tells in a box of its own; the picture is written all the same.
    if (const auto* metafile = std::get_if<MetafilePicture>(&picture); metafile && !metafile->complete)
        std::fprintf(stderr, "%.*s\n", int(Messages::metafilePartlyDrawn.size()),
                     Messages::metafilePartlyDrawn.data());
    if (out.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        PictureFile::writeFile(out, pngBytes(picture));
    else
        PictureFile::write(picture, out);
}

} // namespace

int main(int argc, char* argv[]) {
    // The metafile player draws text, which needs the system's fonts; no display is ever needed. On
    // Windows the offscreen platform reads fonts from Qt's own folder alone, the minimal one the system's.
#ifdef Q_OS_WIN
    qputenv("QT_QPA_PLATFORM", "minimal:enable_fonts");
#else
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    // The error output carries the failure's message and nothing else: Qt's notes on its set-up (such
    // as a missing runtime folder) are left out; its critical and fatal messages stay.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    });
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "%.*s\n", int(Messages::convertUsage.size()), Messages::convertUsage.data());
        return 2;
    }
    try {
        convert(arguments[1], arguments[2]);
    } catch (const Failure& failure) {
        // The converter's one report of a failure, as the program's failure box is its own.
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%.*s\n", int(Messages::outOfMemory.size()), Messages::outOfMemory.data());
        return 1;
    }
    return 0;
}

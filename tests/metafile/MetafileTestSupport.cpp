#include "MetafileTestSupport.h"

#include "base/Failure.h"
#include "formats/WmfReader.h"

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>

namespace testsupport {

std::vector<std::uint8_t> readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

QString dataPath(const QString& relative) {
    return QStringLiteral(VALDRINE_TEST_DATA "/") + relative;
}

std::string failureText(const std::function<void()>& action) {
    try {
        action();
    } catch (const Failure& failure) {
        return failure.what();
    }
    return {};
}

namespace {

QImage onWhite(const QImage& image) {
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

} // namespace

double blackWhiteAgreement(const QImage& ours, const QImage& reference) {
    const QImage a = onWhite(ours);
    const QImage b = onWhite(reference);
    const int width = std::min(a.width(), b.width());
    const int height = std::min(a.height(), b.height());
    if (width == 0 || height == 0)
        return 0;
    long long agree = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            agree += (qGray(a.pixel(x, y)) < 128) == (qGray(b.pixel(x, y)) < 128);
    return double(agree) / (double(width) * height);
}

int darkWhereWhite(const QImage& ours, const QImage& reference, int margin) {
    const QImage a = onWhite(ours);
    const QImage b = onWhite(reference);
    const int width = std::min(a.width(), b.width());
    const int height = std::min(a.height(), b.height());
    auto whiteAround = [&](int x, int y) {
        for (int v = std::max(0, y - margin); v <= std::min(height - 1, y + margin); ++v)
            for (int u = std::max(0, x - margin); u <= std::min(width - 1, x + margin); ++u)
                if (qGray(b.pixel(u, v)) <= 240)
                    return false;
        return true;
    };
    int count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            count += qGray(a.pixel(x, y)) < 128 && whiteAround(x, y);
    return count;
}

std::size_t countWmfRecords(const std::vector<std::uint8_t>& wmf, std::uint16_t function) {
    std::size_t count = 0;
    formats::WmfReader(wmf).forEachRecord([&](const formats::MetafileRecord& r) {
        count += r.type == function;
        return true;
    });
    return count;
}

std::optional<QImage> drawnByInkscape(const std::vector<std::uint8_t>& wmf) {
    const QString inkscape = QStandardPaths::findExecutable(QStringLiteral("inkscape"));
    if (inkscape.isEmpty())
        return std::nullopt;
    QTemporaryDir dir;
    const QString wmfPath = dir.filePath(QStringLiteral("copie.WMF"));
    const QString pngPath = dir.filePath(QStringLiteral("copie.png"));
    QFile out(wmfPath);
    if (!out.open(QIODevice::WriteOnly))
        return QImage();
    out.write(reinterpret_cast<const char*>(wmf.data()), static_cast<qint64>(wmf.size()));
    out.close();
    QProcess process;
    process.start(inkscape, {wmfPath, QStringLiteral("--export-type=png"), QStringLiteral("--export-dpi=96"),
                             QStringLiteral("--export-filename=") + pngPath});
    process.waitForFinished(120000);
    return QImage(pngPath);
}

std::optional<QImage> drawnByLibwmf(const std::vector<std::uint8_t>& wmf, QSize size) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("wmf2gd"));
    if (program.isEmpty())
        return std::nullopt;
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("copy.wmf")));
    if (!file.open(QIODevice::WriteOnly))
        return QImage();
    file.write(reinterpret_cast<const char*>(wmf.data()), static_cast<qint64>(wmf.size()));
    file.close();
    QProcess process;
    process.start(program, {QStringLiteral("--maxwidth=%1").arg(size.width()),
                            QStringLiteral("--maxheight=%1").arg(size.height()), QStringLiteral("--maxsize"),
                            QStringLiteral("-o"), dir.filePath(QStringLiteral("copy.png")), file.fileName()});
    process.waitForFinished(30000);
    return QImage(dir.filePath(QStringLiteral("copy.png")));
}

double inkAgreement(const QImage& ours, const QImage& reference) {
    const QImage a = onWhite(ours);
    const QImage b = onWhite(reference);
    long long both = 0;
    long long either = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const bool inA = qGray(a.pixel(x, y)) < 128;
            const bool inB = qGray(b.pixel(x, y)) < 128;
            both += inA && inB;
            either += inA || inB;
        }
    return either == 0 ? 1 : double(both) / double(either);
}

} // namespace testsupport

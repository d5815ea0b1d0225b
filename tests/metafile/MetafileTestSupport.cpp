#include "MetafileTestSupport.h"

#include "base/Failure.h"

#include <QFile>
#include <QPainter>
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

} // namespace testsupport

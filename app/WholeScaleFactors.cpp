#include "app/WholeScaleFactors.h"

#include <QGuiApplication>
#include <cmath>

WholeScaleFactors::WholeScaleFactors() {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    const auto makeWhole = [this](const char* name, QByteArray (*round)(const QByteArray&)) {
        if (!qEnvironmentVariableIsSet(name))
            return;
        const QByteArray asSet = qgetenv(name);
        const QByteArray whole = round(asSet);
        if (whole == asSet)
            return;
        m_asSet.append({name, asSet});
        qputenv(name, whole);
    };
    makeWhole("QT_SCALE_FACTOR", &rounded);
    makeWhole("QT_SCREEN_SCALE_FACTORS", &roundedList);
}

void WholeScaleFactors::restoreEnvironment() const {
    for (const auto& [name, asSet] : m_asSet)
        qputenv(name, asSet);
}

QByteArray WholeScaleFactors::rounded(const QByteArray& factor) {
    bool number = false;
    const double value = factor.trimmed().toDouble(&number);
    if (!number || !std::isfinite(value))
        return factor;
    return QByteArray::number(std::max(1.0, std::floor(value + 0.5)), 'f', 0);
}

QByteArray WholeScaleFactors::roundedList(const QByteArray& factors) {
    QList<QByteArray> entries = factors.split(';');
    for (QByteArray& entry : entries) {
        const qsizetype equals = entry.lastIndexOf('=');
        entry = entry.left(equals + 1) + rounded(entry.mid(equals + 1));
    }
    return entries.join(';');
}

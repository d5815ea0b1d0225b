#pragma once

#include <QString>

// The failure box's text: a period is added when the last character sorts after ".".
QString failureBoxText(const QString& failure);

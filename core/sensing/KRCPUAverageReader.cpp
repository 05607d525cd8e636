/*
 * Takes the uptime line from its source, parses the three averages at its end and delivers them; a
 * missing or unparsable line delivers nothing.
 */
#include "core/sensing/KRCPUAverageReader.h"

#include "core/data/KRStringExtension.h"

KRCPUAverageReader::KRCPUAverageReader(KRLoadAverage source) : source_(std::move(source)) {}

void KRCPUAverageReader::read() {
    const auto line = source_.uptimeLine();
    if (!line) {
        return;
    }
    if (const auto averages = loadAveragesFromOutput(QString::fromUtf8(*line))) {
        deliver(*averages);
    }
}

std::optional<std::array<double, 3>>
KRCPUAverageReader::loadAveragesFromOutput(const QString& output) {
    const QString line = KRStringExtension::trimWhitespace(output.section(QLatin1Char('\n'), 0, 0));
    const QString numbers =
        KRStringExtension::getPattern(line, QStringLiteral("(\\d+(\\.|,)\\d+ *){3}$"));
    const QStringList parts = numbers.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The pattern lets numbers touch, so "1.52 1.401.33" matches but splits into two parts and is
    // rejected here.
    if (parts.size() != 3) {
        return std::nullopt;
    }
    std::array<double, 3> averages{};
    for (int i = 0; i < 3; ++i) {
        averages[i] = QString(parts.at(i)).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    }
    return averages;
}

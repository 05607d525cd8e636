#pragma once

#include "platform/host/KRHostSource.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

// The system information reports the machine description parses, in the JSON shape of the
// system information tool: "SPHardwareDataType" (machine name, chip, model number, serial
// number; from /sys/class/dmi/id or the simulated Mac's profile) and "SPDisplaysDataType"
// (the graphics processors; from the PCI bus or the profile).
class KRSystemReport {
public:
    explicit KRSystemReport(KRHostSource source = KRHostSource::current());

    // The report's JSON text; nullopt for an unknown data type or when its facts cannot be read.
    std::optional<QByteArray> report(const QString& dataType) const;

private:
    QByteArray hardware() const;
    std::optional<QByteArray> displays() const;

    KRHostSource source_;
};

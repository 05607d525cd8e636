// Lists every sensor the SMC shows, fans first, with its decoded value: on the Linux applesmc
// driver where there is one, else on the simulated Mac (KELVARA_MACHINE picks its profile).

#include "core/sensing/KRSensor.h"
#include "core/sensing/SMCWrapper.h"
#include "platform/iokit/KRAppleSMCDriver.h"
#include "platform/iokit/KRMachineProfile.h"

#include <QtCore/QCoreApplication>

#include <cstdio>

namespace {

// There is no default case, so a compiler can warn when a new sensor type is missing here. A value
// outside the cases falls through to an empty unit, and the row still prints.
const char* unitOf(KRSensorType type) {
    switch (type) {
    case KRSensorTypeTemperature:
        return "°C";
    case KRSensorTypeFan:
        return "rpm";
    case KRSensorTypeVoltage:
        return "V";
    case KRSensorTypeCurrent:
        return "A";
    case KRSensorTypePower:
        return "W";
    }
    return "";
}

const char* kindOf(KRSensorType type) {
    switch (type) {
    case KRSensorTypeTemperature:
        return "temperature";
    case KRSensorTypeFan:
        return "fan";
    case KRSensorTypeVoltage:
        return "voltage";
    case KRSensorTypeCurrent:
        return "current";
    case KRSensorTypePower:
        return "power";
    }
    return "other";
}

// Names the source of the readings before the list. The driver is asked about first, so a selected
// profile isn't mentioned when the driver is available.
void printMachine() {
    if (KRAppleSMCDriver::isAvailable(*KRSysfsAccess::system())) {
        std::printf("SMC: Linux applesmc driver (%s)\n", KRAppleSMCDriver::DefaultRoot.c_str());
        return;
    }
    // A profile that cannot be loaded is reported when the SMC is opened.
    const auto profile = KRMachineProfile::selected();
    if (!profile) {
        return;
    }
    // A profile without a machine_name yields an empty string, and then the brackets are dropped
    // too: "SMC: simulated X" instead of "SMC: simulated X (Y)".
    const std::string machine = profile->identity.value("machine_name", std::string());
    std::printf("SMC: simulated %s%s%s%s\n", profile->name.c_str(), machine.empty() ? "" : " (",
                machine.c_str(), machine.empty() ? "" : ")");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The tool takes no arguments, so any argument prints the usage and exits with 2. An empty
    // sensor list exits with 1, which lets a script tell the two apart.
    if (argc > 1) {
        std::fprintf(stderr, "usage: kelvara-sensors\n"
                             "Lists the SMC's sensors; KELVARA_MACHINE names a simulated machine "
                             "profile (a name in resources/machines or a path).\n");
        return 2;
    }
    printMachine();
    SMCWrapper smc;
    const auto sensors = smc.getAllSensors();
    if (sensors.empty()) {
        std::fprintf(stderr, "kelvara-sensors: no sensors found\n");
        return 1;
    }
    for (const auto& sensor : sensors) {
        // These arrays own the bytes that constData() points to, so they must outlive the printf
        // calls below.
        const QByteArray key = sensor->key().toUtf8();
        const QByteArray name = sensor->name().toUtf8();
        // Fans print as whole numbers with their limits, other sensors with three decimals: a
        // value of 41.5 shows as 1 decimal padded to 41.500 for a temperature.
        if (sensor->type() == KRSensorTypeFan) {
            std::printf("%-4s  %-11s  %-12s %10.0f %s  (%.0f to %.0f)\n", key.constData(),
                        kindOf(sensor->type()), name.constData(), sensor->value(),
                        unitOf(sensor->type()), sensor->minLimitValue(), sensor->maxLimitValue());
        } else {
            std::printf("%-4s  %-11s  %-12s %10.3f %s\n", key.constData(), kindOf(sensor->type()),
                        name.constData(), sensor->value(), unitOf(sensor->type()));
        }
    }
    std::printf("%zu sensors\n", sensors.size());
    return 0;
}

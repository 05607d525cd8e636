/*
 * Turns table rows into a small fake sysfs tree and checks the power source state that a monitor
 * reads from it. A row lists its supplies in order. Their attributes become text files below a
 * temporary root, and a host source built on that root leads the monitor there. The tree lasts for
 * one state query, so rows share nothing.
 */
#include "core/monitoring/KRPowerMonitor.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Supply {
    QString name;
    QString type;
    QString online; // mains and USB
    QString status; // batteries and UPSs
    QString scope;
};

// A /sys/class/power_supply tree under a root of its own.
KRPowerSourceState stateOf(const QList<Supply>& supplies) {
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/sys/class/power_supply/");
    QDir().mkpath(folder);
    for (const Supply& supply : supplies) {
        QDir().mkpath(folder + supply.name);
        const QList<std::pair<QString, QString>> files = {{"type", supply.type},
                                                          {"online", supply.online},
                                                          {"status", supply.status},
                                                          {"scope", supply.scope}};
        for (const auto& [name, text] : files) {
            // A field given as {} is a null string, and its file is not created at all. The
            // monitor then meets a missing attribute, not an empty one.
            if (text.isNull()) {
                continue;
            }
            QFile file(folder + supply.name + '/' + name);
            file.open(QIODevice::WriteOnly);
            // Attributes in sysfs end in a newline, so the reader has to cope with one here too.
            file.write(text.toUtf8() + '\n');
        }
    }
    // The state is computed before root goes out of scope, because QTemporaryDir deletes the tree
    // in its destructor.
    return KRPowerMonitor(KRPowerSourceList(KRHostSource(root.path()))).powerSourceState();
}

} // namespace

TEST(KRPowerMonitor, StateOfTheFirstSystemBattery) {
    const Supply acOnline{"AC", "Mains", "1", {}, {}};
    const Supply acOffline{"AC", "Mains", "0", {}, {}};
    const Supply usbOnline{"ucsi-source-psy-USBC000:001", "USB", "1", {}, {}};
    const Supply mouse{"BAT-hid-0005", "Battery", {}, "Discharging", "Device"};
    struct Case {
        QList<Supply> supplies;
        KRPowerSourceState state;
    };
    // A battery that neither charges nor discharges leaves the answer to the mains: Full with
    // online 1 gives AC, Full with online 0 gives Unknown.
    const Case cases[] = {
        {{}, KRPowerSourceStateUnknown},
        {{acOnline}, KRPowerSourceStateUnknown},
        {{acOffline, {"BAT0", "Battery", {}, "Discharging", {}}}, KRPowerSourceStateDischarging},
        {{acOnline, {"BAT0", "Battery", {}, "Charging", {}}}, KRPowerSourceStateCharging},
        {{usbOnline, {"BAT0", "Battery", {}, "Charging", {}}}, KRPowerSourceStateCharging},
        {{acOnline, {"BAT0", "Battery", {}, "Full", {}}}, KRPowerSourceStateAC},
        {{acOnline, {"BAT0", "Battery", {}, "Not charging", "System"}}, KRPowerSourceStateAC},
        {{acOffline, {"BAT0", "Battery", {}, "Full", {}}}, KRPowerSourceStateUnknown},
        {{{"ups", "UPS", {}, "Discharging", {}}}, KRPowerSourceStateDischarging},
        // A device's own battery is not the machine's power source.
        {{acOnline, mouse}, KRPowerSourceStateUnknown},
        {{acOffline, mouse, {"BAT1", "Battery", {}, "Discharging", {}}},
         KRPowerSourceStateDischarging},
        // Only the first battery counts.
        {{acOffline,
          {"BAT0", "Battery", {}, "Discharging", {}},
          {"BAT1", "Battery", {}, "Full", {}}},
         KRPowerSourceStateDischarging},
    };
    int row = 0;
    for (const Case& c : cases) {
        // The rows share this one assertion, so the zero-based row number is what tells a failing
        // row apart.
        EXPECT_EQ(stateOf(c.supplies), c.state) << "row " << row;
        ++row;
    }
}

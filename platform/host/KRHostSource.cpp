/*
 * Pairs a root folder, put before absolute paths, with an optional simulated identity. The shared
 * source uses the real root and the identity its factory finds.
 */
#include "platform/host/KRHostSource.h"

#include "platform/iokit/KRAppleSMCDriver.h"
#include "platform/iokit/KRMachineProfile.h"
#include "platform/iokit/KRSysfsAccess.h"
#include "platform/process/KRSharedInstance.h"

#include <QtCore/QJsonDocument>

namespace {

// The identity of the simulated Mac, which stands in wherever the applesmc driver is missing.
std::shared_ptr<const KRMachineIdentity> simulatedIdentity() {
    // Null leaves the host's own facts in force; an available driver wins even over a selected
    // profile.
    if (KRAppleSMCDriver::isAvailable(*KRSysfsAccess::system())) {
        return nullptr;
    }
    const auto profile = KRMachineProfile::selected();
    if (!profile || !profile->identity.is_object()) {
        return nullptr;
    }
    // The section is written out as text and parsed again to get the QJsonObject that fromIdentity
    // takes.
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(profile->identity.dump()));
    auto identity = KRMachineIdentity::fromIdentity(document.object());
    return std::make_shared<const KRMachineIdentity>(std::move(identity));
}

} // namespace

KRHostSource::KRHostSource(QString root, std::shared_ptr<const KRMachineIdentity> identity)
    : root_(std::move(root)), identity_(std::move(identity)) {
    // With "/tmp/tree/", path("/proc/stat") gives "/tmp/tree/proc/stat"; the size check keeps a
    // lone "/" from becoming empty.
    while (root_.size() > 1 && root_.endsWith(QLatin1Char('/'))) {
        root_.chop(1);
    }
}

const KRHostSource& KRHostSource::current() {
    static KRSharedInstance<const KRHostSource> source([] {
        return std::make_shared<const KRHostSource>(QStringLiteral("/"), simulatedIdentity());
    });
    return *source.get();
}

QString KRHostSource::path(const QString& absolute) const {
    if (root_ == QLatin1String("/")) {
        return absolute;
    }
    return root_ + absolute;
}

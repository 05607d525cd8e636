#include "platform/host/KRHostSource.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <cstdlib>
#include <unistd.h>

namespace {

bool privileged() {
    return ::geteuid() != ::getuid() || ::getegid() != ::getgid();
}

QString environment(const char* name) {
    if (privileged()) {
        return {};
    }
    return QString::fromLocal8Bit(std::getenv(name));
}

QString resourcesFolder() {
    const QString overridden = environment("KELVARA_RESOURCES");
    if (!overridden.isEmpty()) {
        return overridden;
    }
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources");
}

// The profile of the simulated Mac, which stands in wherever no applesmc device exists.
std::shared_ptr<const KRMachineIdentity> simulatedIdentity() {
    if (QFileInfo::exists(QStringLiteral("/sys/devices/platform/applesmc.768"))) {
        return nullptr;
    }
    QString name = environment("KELVARA_MACHINE");
    if (name.isEmpty()) {
        name = QStringLiteral("MacBookPro13,2");
    }
    const QString path =
        name.contains(QLatin1Char('/'))
            ? name
            : resourcesFolder() + QStringLiteral("/machines/") + name + QStringLiteral(".json");
    auto identity = KRMachineIdentity::fromFile(path);
    return identity ? std::make_shared<const KRMachineIdentity>(std::move(*identity)) : nullptr;
}

} // namespace

KRHostSource::KRHostSource(QString root, std::shared_ptr<const KRMachineIdentity> identity)
    : root_(std::move(root)), identity_(std::move(identity)) {
    while (root_.size() > 1 && root_.endsWith(QLatin1Char('/'))) {
        root_.chop(1);
    }
}

const KRHostSource& KRHostSource::current() {
    static const KRHostSource source(QStringLiteral("/"), simulatedIdentity());
    return source;
}

QString KRHostSource::path(const QString& absolute) const {
    if (root_ == QLatin1String("/")) {
        return absolute;
    }
    return root_ + absolute;
}

#pragma once

#include "platform/host/KRMachineIdentity.h"

#include <QtCore/QString>

#include <memory>

// Where the host stand-ins read their facts: a root folder (the real "/" or a fixture tree) and,
// for a simulated Mac, the identity of its machine profile, which replaces the host's own model,
// processor brand, core list, graphics, battery and disk.
class KRHostSource {
public:
    explicit KRHostSource(QString root = QStringLiteral("/"),
                          std::shared_ptr<const KRMachineIdentity> identity = nullptr);

    // The running machine: "/" and, when the simulated Mac is in use, its profile's identity.
    static const KRHostSource& current();

    // A path below the root, for an absolute path of the running machine ("/proc/stat").
    QString path(const QString& absolute) const;
    const QString& root() const { return root_; }
    const KRMachineIdentity* identity() const { return identity_.get(); }

private:
    QString root_;
    std::shared_ptr<const KRMachineIdentity> identity_;
};

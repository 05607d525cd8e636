#pragma once

#include "core/data/KRError.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

// The SMC tool's privileges: whether the installed tool is owned by root and the administrators'
// group with the set-user-ID and set-group-ID bits (mode 6555), and its installation with an
// administrator's authorisation.
class KRPermissionHelper {
public:
    // Called on the main queue; no error is ever given.
    using Completion = std::function<void(bool granted, const std::optional<KRError>& error)>;

    static inline const QString OwnerName = QStringLiteral("root");
    static inline const QString GroupName = QStringLiteral(KELVARA_ADMIN_GROUP);
    static constexpr unsigned RequiredMode = 06555;

    // Whether the tool at the installed path is a file with the required owner, group and mode,
    // on a file system that honours the set-user-ID bit.
    static bool isSMCPermissionGranted();
    static bool isSMCPermissionGranted(const QString& path);

    // Unless the permission is granted already, installs the bundle's tool at the installed
    // path with its owner, group and mode in one privileged step. Never blocks: the work runs on
    // a queue of its own.
    static void requestSMCPermissionWithCompletionHandler(Completion completion);
};

#pragma once

#include <QtCore/QString>

// The built programs the end-to-end tests start: the applications inside the main bundle of the
// build tree, and the tool that builds the store as the main application does.
namespace KRTestPrograms {

inline const QString kApps = QStringLiteral(KELVARA_BINARY_DIR "/Kelvara.app/Contents/MacOS/");
inline const QString kMenu = kApps + QStringLiteral("Kelvara Menu.app/Contents/MacOS/Kelvara Menu");
inline const QString kHelper =
    kApps + QStringLiteral("Kelvara Helper.app/Contents/MacOS/Kelvara Helper");
inline const QString kBuildDatabase =
    QStringLiteral(KELVARA_BINARY_DIR "/tools/build-database/kelvara-build-database");

} // namespace KRTestPrograms

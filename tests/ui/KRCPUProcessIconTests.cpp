/*
 * Checks which icon a process shows and when that icon is looked up again, telling icons apart by
 * colour and by cache key. A temporary theme paints the application's icon red and the generic
 * program icons blue, so one pixel tells which was chosen. The theme object replaces Qt's global
 * theme settings while it lives, and the second test uses that lifetime to change themes between
 * two lookups.
 */
#include "core/sensing/KRCPUProcess.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <gtest/gtest.h>

namespace {

// An icon theme of two icons, each one colour, in place of the desktop's.
class TestIconTheme {
public:
    TestIconTheme() : searchPaths_(QIcon::themeSearchPaths()), name_(QIcon::themeName()) {
        QDir(dir_.path()).mkpath(QStringLiteral("kelvara-test/16x16/apps"));
        QFile index(dir_.filePath(QStringLiteral("kelvara-test/index.theme")));
        EXPECT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=Kelvara Test\nDirectories=16x16/apps\n\n"
                    "[16x16/apps]\nSize=16\nType=Fixed\n");
        index.close();
        icon(QStringLiteral("org.gnome.TextEditor"), Qt::red);
        // Both generic names are blue, so the tests do not depend on which of them the fallback
        // picks.
        icon(QStringLiteral("application-x-executable"), Qt::blue);
        icon(QStringLiteral("application-x-sharedlib"), Qt::blue);
        QIcon::setThemeSearchPaths({dir_.path()});
        QIcon::setThemeName(QStringLiteral("kelvara-test"));
    }
    ~TestIconTheme() {
        QIcon::setThemeSearchPaths(searchPaths_);
        QIcon::setThemeName(name_);
    }

    QString path(const QString& name) const {
        return dir_.filePath(QStringLiteral("kelvara-test/16x16/apps/") + name +
                             QStringLiteral(".png"));
    }

private:
    void icon(const QString& name, Qt::GlobalColor colour) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(path(name)));
    }

    QTemporaryDir dir_;
    QStringList searchPaths_;
    QString name_;
};

// The icons are one flat colour, so one inner pixel is enough. An icon that gives no pixmap yields
// an invalid colour here, which equals neither red nor blue.
QColor colourOf(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage().pixelColor(8, 8);
}

} // namespace

TEST(KRCPUProcess, IconOfTheApplicationElseOfAProgramFile) {
    TestIconTheme theme;
    KRCPUProcess process;
    process.iconName = QStringLiteral("org.gnome.TextEditor");
    EXPECT_EQ(colourOf(process.icon()), QColor(Qt::red));
    // An icon given as an image file.
    process.iconName = theme.path(QStringLiteral("org.gnome.TextEditor"));
    EXPECT_EQ(colourOf(process.icon()), QColor(Qt::red));
    // No application, or an icon the theme lacks: the icon of a program.
    for (const QString& name :
         {QString(), QStringLiteral("no-such-icon"), QStringLiteral("/no/such/icon.png")}) {
        process.iconName = name;
        EXPECT_EQ(colourOf(process.icon()), QColor(Qt::blue)) << name.toStdString();
    }
}

TEST(KRCPUProcess, AnIconIsLookedUpOncePerApplicationAndKeptWhileTheThemeStays) {
    QString path;
    qint64 kept = 0;
    {
        TestIconTheme theme;
        path = theme.path(QStringLiteral("org.gnome.TextEditor"));
        KRCPUProcess process;
        process.iconName = path;
        // Equal cache keys mean that two QIcons share the same data, not merely that they look
        // alike, so a second load of the same file would show as another key.
        kept = process.icon().cacheKey();
        KRCPUProcess another;
        another.iconName = path;
        another.pid = 2;
        EXPECT_EQ(another.icon().cacheKey(), kept);
    }
    // Another theme: looked up again.
    TestIconTheme theme;
    KRCPUProcess process;
    process.iconName = path;
    // The path lies in the first theme's folder, which was deleted with that theme. A new lookup
    // cannot find the red file, while an icon still kept under the path would bring back the old
    // key.
    EXPECT_NE(process.icon().cacheKey(), kept);
}

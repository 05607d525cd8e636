/*
 * Checks how hexadecimal text becomes a colour, the fixed palette, and the colours that depend on
 * the light or dark setting. The setting is written to the user defaults under the application's
 * name, and the colour functions pick it up at the next call.
 */
#include "core/data/KRColorExtension.h"
#include "core/data/KRThemeManager.h"
#include "platform/foundation/KRUserDefaults.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

TEST(KRColorExtension, ReadsHexadecimalTextAsRGB) {
    // Reading stops at the first character that is no hexadecimal digit, so a leading "#" gives
    // black while a "0x" prefix is accepted. Only the low 24 bits count.
    const struct {
        const char* text;
        QColor expected;
    } cases[] = {
        {"FF0000", QColor(255, 0, 0)},
        {"#FF0000", QColor(0, 0, 0)},
        {"0x00FF00", QColor(0, 255, 0)},
        {"464646", QColor(70, 70, 70)},
        {"0000ff", QColor(0, 0, 255)},
        {"", QColor(0, 0, 0)},
        {"zz", QColor(0, 0, 0)},
        {"12ab34 trailing", QColor(0x12, 0xab, 0x34)},
        // More than 32 bits read as the largest 32-bit number.
        {"1FFFFFFFFF", QColor(255, 255, 255)},
    };
    for (const auto& c : cases) {
        const QColor color = KRColorExtension::colorWithHexString(QString::fromLatin1(c.text));
        EXPECT_EQ(color, c.expected) << c.text;
        EXPECT_EQ(color.alpha(), 255) << c.text;
    }
    // A null string reads like an empty one, as opaque black.
    EXPECT_EQ(KRColorExtension::colorWithHexString(QString()), QColor(0, 0, 0));
}

TEST(KRColorExtension, PaletteHasTheApplicationColours) {
    EXPECT_EQ(KRColorExtension::appLightBlueColor(), QColor(11, 150, 246));
    EXPECT_EQ(KRColorExtension::appBlueColor(), QColor(11, 130, 250));
    EXPECT_EQ(KRColorExtension::appGreenColor(), QColor(70, 216, 117));
    EXPECT_EQ(KRColorExtension::appOrangeColor(), QColor(255, 149, 0));
    EXPECT_EQ(KRColorExtension::appRedColor(), QColor(255, 59, 48));
}

TEST(KRColorExtension, LightOrDarkIsChosenAtEachCall) {
    KRUserDefaults own(QCoreApplication::applicationName());
    const QString key = QString::fromLatin1(KRThemeManager::interfaceStyleKey);
    ASSERT_TRUE(own.setObject(QStringLiteral("Dark"), key));
    const QColor box = KRColorExtension::appBoxBackgroundColor();
    EXPECT_EQ(box, QColor(30, 30, 30));
    EXPECT_EQ(KRColorExtension::colorFromLightStyleColor(Qt::white, Qt::black), QColor(Qt::black));
    ASSERT_TRUE(own.setObject(QStringLiteral("Light"), key));
    // A colour already fetched is a plain value and stays dark after the switch. Code that must
    // follow the theme has to ask again.
    EXPECT_EQ(box, QColor(30, 30, 30));
    EXPECT_EQ(KRColorExtension::appBoxBackgroundColor(), QColor(Qt::white));
    EXPECT_EQ(KRColorExtension::textColor(), QColor(Qt::black));
    // Removes the key so that the setting doesn't reach other tests.
    own.removeObject(key);
}

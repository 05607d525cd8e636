// The application's palette as the standard widgets draw it, light and dark: fields keep their
// frame on any background, frames and tabs use the appearance's own shades, selected rows keep
// their texts readable, scroll handles and disabled segments show, and every control takes the
// one accent colour.
#include "app/shell/KRTableRowView.h"
#include "app/shell/KRTextField.h"
#include "core/data/KRColorExtension.h"
#include "core/data/KRThemeManager.h"
#include "platform/foundation/KRUserDefaults.h"
#include "platform/ui/KRPalette.h"
#include "platform/ui/KRSegmentedControl.h"
#include "platform/ui/KRTabView.h"
#include "platform/ui/KRToggleSwitch.h"
#include "tests/ui/KRTestContrast.h"

#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSlider>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The colour seen where top is drawn over an opaque bottom.
QColor over(const QColor& top, const QColor& bottom) {
    // Ordinary source-over mixing, channel by channel. Black at alpha 0.1 over white gives 0 * 0.1
    // + 1 * 0.9 = 0.9 in each channel. The result has full alpha, so it can go straight into a
    // contrast calculation.
    const double alpha = top.alphaF();
    const auto mix = [alpha](double up, double down) { return up * alpha + down * (1 - alpha); };
    return QColor::fromRgbF(mix(top.redF(), bottom.redF()), mix(top.greenF(), bottom.greenF()),
                            mix(top.blueF(), bottom.blueF()));
}

// Showing the widget makes Qt polish it and lay out its children, and the event loop then delivers
// what is still pending, so the picture has the final geometry. The attribute has to be set before
// show(), or a real window would open.
QImage rendered(QWidget& widget) {
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.show();
    QApplication::processEvents();
    // Two image pixels stand for each point of the widget: a 200 by 40 row becomes a 400 by 80
    // image. The pixel ratio must be set before render(), otherwise the widget would fill only the
    // top left quarter. Magenta stays wherever nothing is painted.
    QImage image(widget.size() * 2, QImage::Format_ARGB32);
    image.setDevicePixelRatio(2);
    image.fill(Qt::magenta);
    widget.render(&image);
    return image;
}

// A pixel of the picture at a point of the widget.
QColor at(const QImage& image, const QPoint& point) {
    // QImage::pixelColor counts image pixels and ignores the pixel ratio, so the point is doubled
    // by hand: (10, 20) reads pixel (20, 40).
    return image.pixelColor(point * 2);
}

// The theme test and the application's palette in one appearance; the process's own come back
// afterwards.
class Appearance {
public:
    // The member is initialised before the body runs, so saved_ holds the palette from before
    // set() replaces it.
    explicit Appearance(bool dark) : saved_(QApplication::palette()) { set(dark); }
    // The style's key is removed, which leaves no style stored, while the palette is put back from
    // the copy.
    ~Appearance() {
        KRUserDefaults::standardUserDefaults().removeObject(KRThemeManager::interfaceStyleKey);
        QApplication::setPalette(saved_);
    }
    // A copy would take the key away and put the palette back while the first guard still needs
    // them changed.
    Appearance(const Appearance&) = delete;
    Appearance& operator=(const Appearance&) = delete;

    // The stored style and the application's palette have to change together, because the tests
    // compare colours from both sources. Events are processed last so that widgets already made
    // hear of the new palette before the caller draws them.
    void set(bool dark) {
        KRUserDefaults::standardUserDefaults().setObject(dark ? QStringLiteral("Dark")
                                                              : QStringLiteral("Light"),
                                                         KRThemeManager::interfaceStyleKey);
        KRPalette::apply(dark, KRColorExtension::appBlueColor());
        QApplication::processEvents();
    }

private:
    QPalette saved_;
};

} // namespace

TEST(KRPalette, FieldKeepsItsFrameOnAClearTableInBothAppearances) {
    Appearance appearance(false);
    // A table row as the cell views have it: the box's fill, a clear base passed down.
    QWidget row;
    row.setAutoFillBackground(true);
    row.resize(200, 40);
    auto* field = new KRTextField(&row);
    field->setGeometry(20, 8, 160, 24);
    field->setText(QStringLiteral("4200 (50%)"));
    for (const bool dark : {false, true}) {
        // The field was made in the light appearance: it follows the change.
        appearance.set(dark);
        // From the second pass on, Window and Base are colours set on the row itself, and such
        // roles no longer follow the application's palette. Both are therefore set again after
        // each change of appearance.
        QPalette rowColours = row.palette();
        rowColours.setColor(QPalette::Window, KRColorExtension::appBoxBackgroundColor());
        // The field inherits this clear base from its parent, so its own fill cannot set it apart
        // from the row; only the frame can.
        rowColours.setColor(QPalette::Base, Qt::transparent);
        row.setPalette(rowColours);
        const QImage image = rendered(row);
        // The field starts at x = 20, so this point lies on the row's own fill.
        const QColor background = at(image, QPoint(10, 20));
        double frame = 1;
        // Steps through single image pixels, 38 to 46, across the field's left edge at x = 20 and
        // halfway down its height (8 + 24 / 2 = 20). The strongest contrast counts, so the frame
        // may be one image pixel wide and need not sit at an exact place.
        for (int x = 19 * 2; x <= 23 * 2; ++x) {
            frame = std::max(frame, krContrast(image.pixelColor(x, 20 * 2), background));
        }
        EXPECT_GE(frame, 2.0) << "dark " << dark;
    }
}

TEST(KRPalette, TabsDrawNoBrightLineAndMarkTheSelectedTab) {
    // Read once, before either appearance is set: the same accent is expected in both.
    const QColor accent = KRColorExtension::appBlueColor();
    for (const bool dark : {false, true}) {
        Appearance appearance(dark);
        KRTabView tabs;
        tabs.addTab(new QWidget, QStringLiteral("Temperature"));
        tabs.addTab(new QWidget, QStringLiteral("Voltage"));
        tabs.resize(360, 120);
        const QImage image = rendered(tabs);
        const QTabBar& bar = *tabs.tabBar();
        // The first tab added becomes the current one, so its mark must be drawn. The rectangle is
        // in the bar's coordinates and has to be mapped to the tab view, which is what the picture
        // shows. Comparing rgb() looks at the 8-bit channels only, as QColor's own comparison also
        // minds how the colour was specified.
        const QRect selected = KRTabView::selectionMarkRect(bar.tabRect(0));
        EXPECT_EQ(at(image, bar.mapTo(&tabs, selected.center())).rgb(), accent.rgb())
            << "dark " << dark;
        const QRect other = KRTabView::selectionMarkRect(bar.tabRect(1));
        EXPECT_NE(at(image, bar.mapTo(&tabs, other.center())).rgb(), accent.rgb())
            << "dark " << dark;
        if (dark) {
            // Beside the tabs, down to the page: the bar's edge is a shade of the appearance.
            const int right = bar.mapTo(&tabs, bar.tabRect(1).topRight()).x() + 4;
            const int bottom = bar.mapTo(&tabs, bar.rect().bottomLeft()).y() + 2;
            // The column is 24 points right of the last tab, where only the bar's background and
            // edge are drawn. Going from the top to 2 points below the bar takes in the line where
            // bar and page meet; 128 is the middle of the lightness scale.
            for (int y = 0; y <= bottom; ++y) {
                EXPECT_LT(at(image, QPoint(right + 20, y)).lightness(), 128) << y;
            }
        }
    }
}

TEST(KRPalette, SelectedRowsKeepTheirTextsReadable) {
    for (const bool dark : {false, true}) {
        Appearance appearance(dark);
        const QPalette palette = QApplication::palette();
        // The data tables' rows on their box.
        const QColor row = over(KRTableRowView::selectionColor(1, dark),
                                KRColorExtension::appBoxBackgroundColor());
        // The row's colour was flattened onto the box first, since a contrast needs the colour
        // that is finally seen.
        EXPECT_GE(krContrast(palette.color(QPalette::Text), row), 4.5) << "dark " << dark;
        EXPECT_GE(krContrast(palette.color(QPalette::PlaceholderText), row), 4.5)
            << "dark " << dark;
    }
    // The sidebar's selection stands out in the dark as much as in the light.
    const auto sidebar = [](bool dark) {
        // The appearance is passed in, not taken from the application, so the two results can be
        // compared after the loop's guards are gone.
        const QColor window =
            KRPalette::paletteForAppearance(dark, KRColorExtension::appBlueColor())
                .color(QPalette::Window);
        return krContrast(over(KRTableRowView::selectionColor(0, dark), window), window);
    };
    EXPECT_GE(sidebar(true), sidebar(false));
}

TEST(KRPalette, SecondaryTextsReadOnBoxesAndWindows) {
    for (const bool dark : {false, true}) {
        Appearance appearance(dark);
        const QColor window =
            KRPalette::paletteForAppearance(dark, KRColorExtension::appBlueColor())
                .color(QPalette::Window);
        for (const QColor& background : {window, KRColorExtension::appBoxBackgroundColor()}) {
            // The text colour is flattened onto each background separately, because a translucent
            // colour looks different on each of them.
            EXPECT_GE(
                krContrast(over(KRColorExtension::secondaryLabelColor(), background), background),
                4.5)
                << "dark " << dark << " on " << background.name().toStdString();
        }
    }
}

TEST(KRPalette, ScrollHandleStandsApartFromAWhiteTable) {
    for (const bool dark : {false, true}) {
        Appearance appearance(dark);
        QListWidget list;
        // A hundred rows are far more than 200 points can show, which brings up the vertical
        // scroll bar.
        for (int i = 0; i < 100; ++i) {
            list.addItem(QStringLiteral("Sensor %1").arg(i));
        }
        list.resize(200, 200);
        const QImage image = rendered(list);
        const QScrollBar& bar = *list.verticalScrollBar();
        ASSERT_TRUE(bar.isVisible());
        // QScrollBar::initStyleOption is protected, so the option is filled in by hand. The style
        // works out the handle's length and place from the range, the page step and the position;
        // leaving one out would give another rectangle than the one drawn.
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.subControls = QStyle::SC_All;
        option.orientation = Qt::Vertical;
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.sliderPosition = bar.sliderPosition();
        option.sliderValue = bar.value();
        option.singleStep = bar.singleStep();
        option.pageStep = bar.pageStep();
        const QRect handle = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                         QStyle::SC_ScrollBarSlider, &bar);
        // An empty rectangle has no centre worth reading, and the contrast below would then say
        // nothing about the handle.
        ASSERT_FALSE(handle.isEmpty());
        const QColor drawn = at(image, bar.mapTo(&list, handle.center()));
        EXPECT_GE(krContrast(drawn, list.palette().color(QPalette::Base)), 1.3) << "dark " << dark;
    }
}

TEST(KRPalette, SegmentsAndSwitchesTakeTheAccentAndGreyWhenDisabled) {
    const QColor accent = KRColorExtension::appBlueColor();
    for (const bool dark : {false, true}) {
        Appearance appearance(dark);
        const QPalette palette = QApplication::palette();
        // The inactive group is checked too, so that the accent does not fade when the window
        // loses the focus.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            EXPECT_EQ(palette.color(group, QPalette::Highlight), accent) << "dark " << dark;
        }
        KRToggleSwitch toggle;
        toggle.setChecked(true);
        toggle.resize(toggle.sizeHint());
        EXPECT_EQ(at(rendered(toggle), QPoint(5, 11)).rgb(), accent.rgb()) << "dark " << dark;

        KRSegmentedControl control;
        control.setSegmentCount(2);
        control.setLabel(QStringLiteral("Never"), 0);
        control.setLabel(QStringLiteral("Every Day"), 1);
        control.setSelectedSegment(1);
        control.resize(control.sizeHint());
        // The same control is drawn enabled and then disabled, so the change has to reach the
        // buttons inside it.
        for (const bool enabled : {true, false}) {
            control.setEnabled(enabled);
            const QImage image = rendered(control);
            // Buttons are found in the order they were made, which matches the segments. The point
            // 2 in from the corner keeps clear of the label's letters and of the outer edge.
            const auto fill = [&](int segment) {
                const QToolButton& button = *control.findChildren<QToolButton*>().at(segment);
                return at(image, button.geometry().topLeft() + QPoint(2, 2)).rgb();
            };
            const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
            EXPECT_EQ(fill(0), palette.color(group, QPalette::Button).rgb())
                << "dark " << dark << " enabled " << enabled;
            EXPECT_EQ(fill(1), palette.color(group, QPalette::Highlight).rgb())
                << "dark " << dark << " enabled " << enabled;
        }
    }
}

/*
 * Builds a fixed set of sample views filled with made-up values and shows them in a light and a
 * dark appearance. The scene list pairs a name and size with a builder that makes a fresh widget
 * on each call. The batch path renders each scene in both appearances, checks the pixels and saves
 * PNG files, while the window lays the same scenes out in a scrolling page. Both set the
 * appearance first and build afterwards, because a frame takes the application palette when it is
 * made. That appearance is process-wide state, written to the user defaults as well as to the
 * palette.
 */
#include "tools/ui-gallery/KRUIGallery.h"

#include "app/shell/KRButtonSettingItemView.h"
#include "app/shell/KRDisclosureSettingItemView.h"
#include "app/shell/KRDropdownAppCell.h"
#include "app/shell/KRLoadingHUDView.h"
#include "app/shell/KRMenuItemViewBuilder.h"
#include "app/shell/KRPopUpSettingItemView.h"
#include "app/shell/KRSegmentedSettingItemView.h"
#include "app/shell/KRShadowBox.h"
#include "app/shell/KRStackView.h"
#include "app/shell/KRSwitchSettingItemView.h"
#include "app/shell/KRTableRowView.h"
#include "app/shell/KRTextField.h"
#include "core/data/KRColorExtension.h"
#include "core/data/KRThemeManager.h"
#include "platform/foundation/KRUserDefaults.h"
#include "platform/ui/KRPalette.h"
#include "platform/ui/KRToggleSwitch.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace {

// A scene's widget on a plain background of the appearance, with room around it.
std::unique_ptr<QWidget> framed(QWidget* content, const QSize& size) {
    // Takes over the content: adding it to the frame's layout makes it the frame's child, which is
    // why callers pass a released pointer.
    auto frame = std::make_unique<QWidget>();
    frame->setAutoFillBackground(true);
    // The palette is copied at this moment, so a change of appearance calls for a newly built
    // frame.
    frame->setPalette(QApplication::palette());
    auto* layout = new QVBoxLayout(frame.get());
    // These margins also keep the top left pixel free of content; renderAll reads the background
    // colour there.
    layout->setContentsMargins(12, 8, 12, 8);
    layout->addWidget(content);
    frame->resize(size);
    return frame;
}

// Works for a row type that KRTwoPhase can make and that has setTitle. The caller still owns the
// row, sets its values and then releases it into framed.
template <typename Row> std::unique_ptr<Row> row(const QString& title) {
    auto view = KRTwoPhase::make<Row>();
    view->setTitle(title);
    return view;
}

std::unique_ptr<QWidget> statusItem(const QList<KRMenuItem>& items) {
    auto* stack = new KRStackView;
    stack->stackLayout()->setSpacing(0);
    // This stretch and the one after the items share the spare width, which centres the items in
    // the frame.
    stack->stackLayout()->addStretch(1);
    for (const KRMenuItem& item : items) {
        // An item for which the builder returns no view is left out.
        if (auto view = KRMenuItemViewBuilder::viewWithMenuItem(item)) {
            stack->addArrangedSubview(view.release());
        }
    }
    stack->stackLayout()->addStretch(1);
    return framed(stack, QSize(220, 40));
}

// Three rows of 34 with two gaps of 2 make 106; the frame's vertical margins add 16, so 122 of the
// 140 available are used.
std::unique_ptr<QWidget> rowModes() {
    auto* rows = new QWidget;
    auto* layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (unsigned mode : {0u, 1u, 2u}) {
        auto* rowView = new KRTableRowView(rows);
        rowView->setMode(mode);
        rowView->setSelected(true);
        rowView->setFixedHeight(34);
        auto* label = new QLabel(QStringLiteral("Selected row, mode %1").arg(mode), rowView);
        // The label is placed by hand, as the row has no layout here; being the row's child, it
        // goes with it.
        label->move(18, 9);
        layout->addWidget(rowView);
    }
    return framed(rows, QSize(280, 140));
}

} // namespace

// Names must be unique, since renderAll turns them into file names. The size is given to the frame
// and again in the scene, and the callers apply the scene's, so the two should agree.
std::vector<KRUIGallery::Scene> KRUIGallery::scenes() {
    using Item = KRMenuItem;
    return {
        {"switch-row", QSize(360, 44),
         [] {
             auto view = row<KRSwitchSettingItemView>("Open at login");
             view->setValue(true);
             return framed(view.release(), QSize(360, 44));
         }},
        {"button-row", QSize(360, 48),
         [] {
             auto view = row<KRButtonSettingItemView>("Updates");
             view->setButtonTitle("Check now");
             return framed(view.release(), QSize(360, 48));
         }},
        {"segmented-row", QSize(420, 48),
         [] {
             auto view = row<KRSegmentedSettingItemView>("Update frequency");
             view->setSegmentWidth(70);
             view->setValues({"2 s", "5 s", "10 s"});
             view->setSelectedIndex(1);
             return framed(view.release(), QSize(420, 48));
         }},
        {"segmented-row-disabled", QSize(420, 48),
         [] {
             auto view = row<KRSegmentedSettingItemView>("Clear Log");
             view->setValues({"Never", "On Startup", "Every Day"});
             view->setSelectedIndex(2);
             view->valueSegmentedControl()->setEnabled(false);
             return framed(view.release(), QSize(420, 48));
         }},
        {"popup-row", QSize(360, 48),
         [] {
             auto view = row<KRPopUpSettingItemView>("Language");
             view->setValues({"English", "Deutsch", "Français"});
             view->setSelectedIndex(2);
             return framed(view.release(), QSize(360, 48));
         }},
        {"disclosure-row", QSize(360, 44),
         [] {
             auto view = row<KRDisclosureSettingItemView>("Hotkeys");
             return framed(view.release(), QSize(360, 44));
         }},
        {"toggle-switch", QSize(120, 40),
         [] {
             // One switch on and one left at its initial state, so a single image shows both.
             auto* pair = new QWidget;
             auto* layout = new QHBoxLayout(pair);
             auto* on = new KRToggleSwitch(pair);
             on->setChecked(true);
             layout->addWidget(on);
             layout->addWidget(new KRToggleSwitch(pair));
             return framed(pair, QSize(120, 40));
         }},
        {"shadow-box", QSize(240, 110),
         [] {
             auto* box = new KRShadowBox;
             auto* layout = new QVBoxLayout(box);
             layout->addWidget(new QLabel(QStringLiteral("Fan control"), box));
             box->setMinimumSize(200, 70);
             return framed(box, QSize(240, 110));
         }},
        {"loading-hud", QSize(120, 120),
         [] {
             auto* hud = new KRLoadingHUDView;
             hud->setFixedSize(96, 96);
             return framed(hud, QSize(120, 120));
         }},
        {"text-field", QSize(280, 48),
         [] {
             auto* field = new KRTextField;
             field->setText(QStringLiteral("Kelvara_Log.csv"));
             return framed(field, QSize(280, 48));
         }},
        {"table-row-modes", QSize(280, 140), [] { return rowModes(); }},
        {"status-item-sensors", QSize(220, 40),
         [] {
             return statusItem(
                 {Item("sensor_icon", 2, 0, "Icon", "", "menu_icon_sensor"),
                  Item("label", 0, 0, "Label", "cpu", ""), Item("TC0P", 1, 0, "CPU", "51°", ""),
                  Item("spacer", 3, 0, "Spacer", "", ""), Item("label_fan", 0, 0, "Label", "f", ""),
                  Item("F0Ac", 1, 0, "Fan", "1840 rpm", "")});
         }},
        {"status-item-cpu", QSize(220, 40),
         [] {
             return statusItem({Item("cpu_icon", 2, 1, "Icon", "", "menu_icon_cpu"),
                                Item("cpu_total_usage", 1, 1, "Total", "23%", ""),
                                Item("spacer", 3, 1, "Spacer", "", ""),
                                Item("cpu_one_min_avg_load", 1, 1, "Load", "1.42", "")});
         }},
        {"app-bar", QSize(300, 40),
         [] { return framed(KRTwoPhase::make<KRDropdownAppCell>().release(), QSize(300, 40)); }},
    };
}

// Call this before building a scene: the palette copied into a frame is the one in force at that
// time.
void KRUIGallery::setDarkAppearance(bool dark) {
    KRUserDefaults::standardUserDefaults().setObject(
        dark ? QStringLiteral("Dark") : QStringLiteral("Light"), KRThemeManager::interfaceStyleKey);
    KRPalette::apply(dark, KRColorExtension::appBlueColor());
}

// Stops at the first failure with the reason in error, which must not be null, nor must written.
// Images saved before the failure stay on disk and are listed in written.
bool KRUIGallery::renderAll(const QString& directory, QStringList* written, QString* error) {
    if (!QDir().mkpath(directory)) {
        *error = QStringLiteral("cannot create %1").arg(directory);
        return false;
    }
    for (const Scene& scene : scenes()) {
        QImage images[2];
        // Light comes first: "switch-row" gives switch-row-light.png, then switch-row-dark.png.
        for (bool dark : {false, true}) {
            setDarkAppearance(dark);
            auto widget = scene.build();
            widget->resize(scene.size);
            // Laid out as on screen, without a window.
            widget->setAttribute(Qt::WA_DontShowOnScreen);
            widget->show();
            QImage image(scene.size, QImage::Format_ARGB32);
            // A new QImage holds undefined pixels, so it is cleared before the widget paints over
            // it.
            image.fill(Qt::transparent);
            widget->render(&image);
            widget->hide();
            // The corner lies in the frame's margin and stands for the plain background. One pixel
            // of another colour is enough to count as drawn, and the search ends there.
            const QColor background = image.pixelColor(0, 0);
            bool drawn = false;
            for (int y = 0; y < image.height() && !drawn; ++y) {
                for (int x = 0; x < image.width() && !drawn; ++x) {
                    drawn = image.pixelColor(x, y) != background;
                }
            }
            const QString name = QStringLiteral("%1-%2").arg(
                scene.name, dark ? QStringLiteral("dark") : QStringLiteral("light"));
            // Tested before saving, so a blank scene leaves no new file and no entry in written.
            if (!drawn) {
                *error = QStringLiteral("%1 draws nothing").arg(name);
                return false;
            }
            const QString path = QDir(directory).filePath(name + QStringLiteral(".png"));
            if (!image.save(path)) {
                *error = QStringLiteral("cannot write %1").arg(path);
                return false;
            }
            written->append(path);
            images[dark ? 1 : 0] = image;
        }
        // QImage compares the pixels, so this catches a scene that ignores the appearance. Both
        // files have been saved by then.
        if (images[0] == images[1]) {
            *error = QStringLiteral("%1 looks the same in the dark appearance").arg(scene.name);
            return false;
        }
    }
    setDarkAppearance(false);
    return true;
}

std::unique_ptr<QWidget> KRUIGallery::window() {
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Kelvara views"));
    auto* outer = new QVBoxLayout(window.get());
    auto* darkSwitch = new QCheckBox(QStringLiteral("Dark appearance"), window.get());
    outer->addWidget(darkSwitch);
    auto* scroll = new QScrollArea(window.get());
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    // Rebuilds the whole page from new widgets. The lambda holds only the scroll area's pointer,
    // so the connection below can keep a copy.
    const auto fill = [scroll] {
        auto* page = new QWidget;
        auto* grid = new QGridLayout(page);
        int index = 0;
        for (const Scene& scene : scenes()) {
            grid->addWidget(new QLabel(scene.name, page), index, 0, Qt::AlignTop);
            QWidget* widget = scene.build().release();
            // Fixed, because the resizable page would otherwise let the grid stretch the scenes
            // away from their rendered size.
            widget->setFixedSize(scene.size);
            widget->setParent(page);
            grid->addWidget(widget, index, 1);
            ++index;
        }
        // The scroll area takes ownership of the page and deletes the previous one. The check box
        // sits outside it and so survives a rebuild that its own signal started.
        scroll->setWidget(page);
    };
    QObject::connect(darkSwitch, &QCheckBox::toggled, window.get(), [fill](bool dark) {
        setDarkAppearance(dark);
        fill();
    });
    // Matches the unchecked box, and has to precede the first fill so that the scenes are built
    // light.
    setDarkAppearance(false);
    fill();
    window->resize(720, 800);
    return window;
}

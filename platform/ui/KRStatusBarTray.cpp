/*
 * Shows status items as tray icons whose pictures are painted from the items' hidden views. A
 * change of a view arrives through eventFilter() or viewChanged, is marked in the item's entry by
 * queueRender(), and is painted by render() once the event loop runs. Under an XEmbed tray,
 * claimTrayWindow() also finds the icon's own window; render() sets its width, and
 * updateThickness() reads its height back into thickness_, the height of the next painting.
 * Entries hold the item and the window as QPointers, so either reads as null once destroyed.
 */
#include "platform/ui/KRStatusBarTray.h"

#include "platform/ui/KRStatusIconEngine.h"
#include "platform/ui/KRStatusItem.h"

#include <QtCore/QEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLayout>

#include <algorithm>
#include <cmath>

namespace {

// Qt's XEmbed tray icon is a window of this name; a tray that honours its size request shows it
// as wide as asked.
const QString kTrayWindowName = QStringLiteral("QSystemTrayIconSys");

} // namespace

KRStatusBarTray::KRStatusBarTray() = default;

KRStatusBarTray::~KRStatusBarTray() {
    // The views belong to the items' owners and can outlive the tray, so the event filter and the
    // off-screen attribute are taken back here.
    for (const auto& entry : entries_) {
        if (entry->item && entry->item->view()) {
            release(entry->item->view());
        }
    }
}

void KRStatusBarTray::addItem(KRStatusItem& item) {
    auto entry = std::make_unique<Entry>();
    entry->item = &item;
    entry->icon = std::make_unique<QSystemTrayIcon>();
    entry->icon->setToolTip(item.toolTip());
    connect(entry->icon.get(), &QSystemTrayIcon::activated, &item,
            [&item](QSystemTrayIcon::ActivationReason reason) {
                // Trigger is a plain click and Context the request for a menu; both activate the
                // item, while double and middle clicks are dropped.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context) {
                    emit item.activated();
                }
            });
    // Relies on view() already giving the new view when the signal arrives. The previous one is
    // released so that its updates no longer reach eventFilter().
    connect(&item, &KRStatusItem::viewChanged, this, [this, &item](QWidget* previous) {
        if (previous) {
            release(previous);
        }
        if (item.view()) {
            prepare(item.view());
        }
        if (Entry* entry = entryFor(item)) {
            queueRender(*entry);
        }
    });
    connect(&item, &KRStatusItem::toolTipChanged, this, [this, &item] {
        if (Entry* entry = entryFor(item)) {
            entry->icon->setToolTip(item.toolTip());
        }
    });
    if (item.view()) {
        prepare(item.view());
    }
    // The entry lives on the heap, so this reference stays valid after the move. render() comes
    // before show() so the icon has a picture when it appears; claiming follows show() because
    // claimTrayWindow() turns away icons that are not visible.
    Entry& added = *entry;
    entries_.push_back(std::move(entry));
    render(added);
    added.icon->show();
    claimTrayWindow(added);
}

void KRStatusBarTray::removeItem(KRStatusItem& item) {
    // Cut first, so a later change of the item's view cannot prepare it for this tray again. A
    // render still queued for the item finds no entry and does nothing.
    disconnect(&item, nullptr, this, nullptr);
    const auto at = std::find_if(entries_.begin(), entries_.end(),
                                 [&item](const auto& entry) { return entry->item == &item; });
    if (at == entries_.end()) {
        return;
    }
    if (item.view()) {
        release(item.view());
    }
    (*at)->icon->hide();
    entries_.erase(at);
}

QRect KRStatusBarTray::itemGeometry(const KRStatusItem& item) const {
    const Entry* entry = entryFor(item);
    return entry ? entry->icon->geometry() : QRect();
}

QSystemTrayIcon* KRStatusBarTray::trayIcon(const KRStatusItem& item) const {
    const Entry* entry = entryFor(item);
    return entry ? entry->icon.get() : nullptr;
}

QImage KRStatusBarTray::renderView(QWidget& view, int height, qreal devicePixelRatio) {
    // A plain widget without a layout has a size hint of -1, which counts as width 0 here.
    const QSize size(std::max(0, view.sizeHint().width()), std::max(1, height));
    if (view.size() != size) {
        view.resize(size);
    }
    if (QLayout* layout = view.layout()) {
        // Places the children for the new size now rather than at the next LayoutRequest;
        // otherwise the picture could show the old arrangement.
        layout->activate();
    }
    QImage image = emptyIcon(size.width(), height, devicePixelRatio);
    // Without DrawWindowBackground the image stays transparent behind the children. The offset is
    // in points, as the image carries its pixel ratio.
    view.render(&image, QPoint(kIconPadding, 0), QRegion(), QWidget::DrawChildren);
    return image;
}

QImage KRStatusBarTray::emptyIcon(int width, int height, qreal devicePixelRatio) {
    const QSize points(width + 2 * kIconPadding, std::max(1, height));
    // Rounded up so no part of a pixel is cut off: a view 40 wide at height 22 needs 48 by 22
    // points, which at a ratio of 1.25 is 60 by 28 pixels (27.5 rounded up).
    QImage image(QSize(static_cast<int>(std::ceil(points.width() * devicePixelRatio)),
                       static_cast<int>(std::ceil(points.height() * devicePixelRatio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    return image;
}

bool KRStatusBarTray::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::UpdateRequest:
    case QEvent::LayoutRequest:
        if (Entry* entry = entryForView(watched)) {
            queueRender(*entry);
        }
        break;
    case QEvent::Resize:
        if (std::any_of(entries_.begin(), entries_.end(),
                        [watched](const auto& entry) { return entry->trayWindow == watched; })) {
            updateThickness();
        }
        break;
    default:
        break;
    }
    // The filter only listens; the view or tray window still has to handle the event itself.
    return false;
}

KRStatusBarTray::Entry* KRStatusBarTray::entryFor(const KRStatusItem& item) const {
    const auto at = std::find_if(entries_.begin(), entries_.end(),
                                 [&item](const auto& entry) { return entry->item == &item; });
    return at == entries_.end() ? nullptr : at->get();
}

KRStatusBarTray::Entry* KRStatusBarTray::entryForView(const QObject* view) const {
    const auto at = std::find_if(entries_.begin(), entries_.end(), [view](const auto& entry) {
        return entry->item && entry->item->view() == view;
    });
    return at == entries_.end() ? nullptr : at->get();
}

void KRStatusBarTray::prepare(QWidget* view) {
    // Shown, so it lays itself out and hears its own updates, but never mapped on the screen.
    view->setParent(nullptr);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    view->installEventFilter(this);
}

void KRStatusBarTray::release(QWidget* view) {
    view->removeEventFilter(this);
    view->hide();
    // Cleared after hiding, so the view does not flash up here but can be shown normally by its
    // owner later.
    view->setAttribute(Qt::WA_DontShowOnScreen, false);
}

void KRStatusBarTray::queueRender(Entry& entry) {
    if (entry.renderQueued) {
        return;
    }
    entry.renderQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this, item = entry.item] {
            // Looked up again because the item may have been removed or destroyed since the call
            // was queued. The flag is cleared before rendering, so a change made meanwhile can
            // queue another.
            if (Entry* queued = item ? entryFor(*item) : nullptr) {
                queued->renderQueued = false;
                render(*queued);
            }
        },
        Qt::QueuedConnection);
}

void KRStatusBarTray::render(Entry& entry) {
    const int height = static_cast<int>(std::lround(thickness_));
    const qreal ratio = qApp->devicePixelRatio();
    QWidget* view = entry.item ? entry.item->view() : nullptr;
    const QImage image = view ? renderView(*view, height, ratio) : emptyIcon(0, height, ratio);
    if (image == entry.image && !entry.icon->icon().isNull()) {
        return;
    }
    entry.image = image;
    entry.icon->setIcon(QIcon(new KRStatusIconEngine(QPixmap::fromImage(image))));
    if (!entry.trayWindow) {
        claimTrayWindow(entry);
    }
    if (entry.trayWindow) {
        // Back from pixels to points: 60 pixels at a ratio of 1.25 ask for a width of 48. The
        // height is kept as the tray set it, since updateThickness() takes it for the bar's.
        const int width = static_cast<int>(std::ceil(image.width() / ratio));
        entry.trayWindow->setMinimumSize(width, 1);
        entry.trayWindow->resize(width, entry.trayWindow->height());
    }
}

void KRStatusBarTray::claimTrayWindow(Entry& entry) {
    if (!entry.icon->isVisible()) {
        return;
    }
    QList<QWidget*> free;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const bool claimed =
            std::any_of(entries_.begin(), entries_.end(),
                        [window](const auto& other) { return other->trayWindow == window; });
        if (window->objectName() == kTrayWindowName && !claimed) {
            free.append(window);
        }
    }
    if (free.isEmpty()) {
        return;
    }
    // After the tray came back, every icon has a new window; the tooltip tells them apart.
    const auto same = std::find_if(free.begin(), free.end(), [&entry](QWidget* window) {
        return window->toolTip() == entry.icon->toolTip();
    });
    // With no matching tooltip the last unclaimed window is taken. Windows held by an entry were
    // left out above, so two icons never share one.
    entry.trayWindow = same != free.end() ? *same : free.last();
    entry.trayWindow->installEventFilter(this);
    updateThickness();
}

void KRStatusBarTray::updateThickness() {
    double height = 0;
    for (const auto& entry : entries_) {
        if (entry->trayWindow) {
            height = std::max(height, double(entry->trayWindow->height()));
        }
    }
    // Zero means no tray window is known, and the last height stands. Stopping at an equal height
    // also ends the round in which render() resizes a window and its Resize event leads back here.
    if (height <= 0 || height == thickness_) {
        return;
    }
    thickness_ = height;
    emit thicknessChanged(thickness_);
    for (const auto& entry : entries_) {
        if (QWidget* view = entry->item ? entry->item->view() : nullptr) {
            for (QWidget* child : view->findChildren<QWidget*>()) {
                // Drops the size hints the layouts have cached, so a child whose hint depends on
                // the thickness is measured anew before the queued render.
                child->updateGeometry();
            }
        }
        queueRender(*entry);
    }
}

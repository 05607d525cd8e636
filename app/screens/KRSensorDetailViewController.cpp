/*
 * Keeps one tab per sensor category in step with the view model. A change of the categories goes
 * through updateUI, which throws the tabs away and builds them again; a change of the sensors goes
 * through updateSampleUI, which redraws what is on screen. The list detailViews_ ties these paths
 * together: the sample refresh, the tab switch and the resize filter each search it, so it has to
 * match the tabs at the moment any of them runs.
 */
#include "app/screens/KRSensorDetailViewController.h"

#include "app/screens/KRSensorDetailView.h"
#include "app/screens/KRSensorViewModel.h"
#include "core/data/KRSensorCategoryEntity.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRTabView.h"

#include <QtCore/QEvent>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr qint16 kFanCategory = 1;

const bool storyboardRegistered = KRNibRegistry::shared().registerStoryboard(
    KRSensorDetailViewController::storyboardName,
    KRSensorDetailViewController::storyboardIdentifier,
    [] { return KRTwoPhase::make<KRSensorDetailViewController>(); });

} // namespace

KRSensorDetailViewController::KRSensorDetailViewController(KRConstructionKey key)
    : KRViewController(key) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tabView_ = new KRTabView(this);
    tabView_->setUsesScrollButtons(true);
    layout->addWidget(tabView_);
}

KRSensorDetailViewController::~KRSensorDetailViewController() = default;

void KRSensorDetailViewController::viewDidLoad() {
    KRViewController::viewDidLoad();
    sensorViewModel_ = KRSensorViewModel::create();
    // sensorViewModel() hands out shared ownership, so the bindings can outlive this controller;
    // the weak pointer turns a late callback into a no-op.
    QPointer<KRSensorDetailViewController> self(this);
    sensorViewModel_->categoriesBinding().bindAndFire([self](const auto&) {
        if (self) {
            self->updateUI();
        }
    });
    sensorViewModel_->sensorsBinding().bind([self](const auto&) {
        if (self && self->drawsSampleNow()) {
            self->updateSampleUI();
        }
    });
    // Catches up a tab that updateSampleUI passed over while it was hidden. When the last tab is
    // removed the index is -1 and widget() gives null, which matches no detail view.
    connect(tabView_, &QTabWidget::currentChanged, this, [this](int index) {
        QWidget* item = tabView_->widget(index);
        for (const auto& detailView : detailViews_) {
            if (detailView && detailView->parentWidget() == item) {
                detailView->updateSensorUI();
            }
        }
    });
    setupUI();
    localizeUI();
}

void KRSensorDetailViewController::updateSampleUI() {
    for (const auto& detailView : detailViews_) {
        if (detailView && detailView->isVisible()) {
            detailView->updateSensorUI();
        }
    }
}

// An item of 600 x 400 at the origin gives a frame at (-3, -7) of 606 x 410.
QRect KRSensorDetailViewController::detailFrame(const QRect& itemBounds) {
    return itemBounds.adjusted(-3, -7, 3, 3);
}

void KRSensorDetailViewController::updateUI() {
    // The detail views go with their tabs' views.
    detailViews_.clear();
    // removeTab only detaches the page, so it is deleted here, along with the detail view inside
    // it. The remaining tabs move down, which is why index 0 is taken each time.
    while (tabView_->count() > 0) {
        QWidget* item = tabView_->widget(0);
        tabView_->removeTab(0);
        delete item;
    }
    for (const auto& category : sensorViewModel_->validCategories()) {
        if (category->type() == kFanCategory) {
            continue;
        }
        auto* item = new QWidget;
        item->setObjectName(category->name());
        auto* detailView = KRTwoPhase::makeChild<KRSensorDetailView>(item);
        // Provisional, as the page has no place in the tab view yet; eventFilter sets the frame
        // again at each resize of the page.
        detailView->setGeometry(detailFrame(item->rect()));
        detailView->setHostedViewController(this);
        // The category comes before updateUI, which draws the sensors loaded here.
        detailView->setCategory(category);
        detailView->updateUI();
        item->installEventFilter(this);
        // Known before the tab is added: a shown tab view resizes the page right away.
        detailViews_.append(detailView);
        tabView_->addTab(item, category->localizedName());
    }
}

// Stands in for a layout, which could not place a child beyond the page's edges. The page already
// has its new size when the event arrives, and the event is passed on afterwards.
bool KRSensorDetailViewController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        auto* item = qobject_cast<QWidget*>(watched);
        for (const auto& detailView : detailViews_) {
            if (detailView && detailView->parentWidget() == item) {
                detailView->setGeometry(detailFrame(item->rect()));
            }
        }
    }
    return KRViewController::eventFilter(watched, event);
}

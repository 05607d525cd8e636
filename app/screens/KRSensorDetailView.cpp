/*
 * Lays out one category as two columns, a list of fixed width beside a detail column that takes
 * the remaining space, and feeds the list with the category's filtered sensors. Setting a category
 * reloads at once; a null category gives an empty list.
 */
#include "app/screens/KRSensorDetailView.h"

#include "core/data/KRSensorCategoryEntity.h"
#include "core/data/KRSensorEntity.h"
#include "platform/ui/KRNibRegistry.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int kListWidth = 300;

} // namespace

const bool KRSensorDetailView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRSensorDetailView>(QStringLiteral("KRSensorDetailView"),
                                                            &KRSensorDetailView::loadNib);

KRSensorDetailView::KRSensorDetailView(KRConstructionKey key) : KRSensorSelectionView(key) {}

KRSensorDetailView::~KRSensorDetailView() = default;

QWidget* KRSensorDetailView::loadNib(KRSensorDetailView& owner) {
    auto* root = new QWidget;
    auto* columns = new QHBoxLayout(root);
    columns->setContentsMargins(15, 19, 15, 15);
    columns->setSpacing(14);
    // The list has to be made before the next line, which fetches it through sensorListView().
    owner.makeSensorListView(root, kListWidth);
    columns->addWidget(owner.sensorListView());
    columns->addLayout(owner.makeDetailColumn(root), 1);
    return root;
}

void KRSensorDetailView::setCategory(const std::shared_ptr<KRSensorCategoryEntity>& category) {
    category_ = category;
    reloadData();
}

void KRSensorDetailView::reloadData() {
    setSensors(category_ ? category_->filterSensors() : QList<std::shared_ptr<KRSensorEntity>>());
    // A widget without a parent is its own window, so until this view is placed in another one it
    // takes the sensors without drawing them.
    if (window() != this) {
        updateUI();
    }
}

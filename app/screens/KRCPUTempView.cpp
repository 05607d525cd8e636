/*
 * Shows a list of sensors as table rows inside a titled section. The nib loader makes the title
 * and table, setupUI fixes the row height, and updateUI rebuilds the rows from the stored list.
 * The rows follow the order of that list.
 */
#include "app/screens/KRCPUTempView.h"

#include "app/screens/KRCellTableView.h"
#include "app/screens/KRSectionBox.h"
#include "app/screens/KRSensorCellView.h"
#include "core/data/KRLocalized.h"
#include "platform/ui/KRNibRegistry.h"

#include <QtWidgets/QHeaderView>

const bool KRCPUTempView::nibRegistered_ = KRNibRegistry::shared().registerNib<KRCPUTempView>(
    QStringLiteral("KRCPUTempView"), &KRCPUTempView::loadNib);

KRCPUTempView::KRCPUTempView(KRConstructionKey key) : KRView(key) {}

QWidget* KRCPUTempView::loadNib(KRCPUTempView& owner) {
    auto* root = new QWidget;
    const KRSectionBox::Parts parts = KRSectionBox::install(root);
    owner.sectionField_ = parts.titleField;
    owner.tableView_ = KRCellTableView::addToSection(parts);
    return root;
}

void KRCPUTempView::setupUI() {
    tableView_->verticalHeader()->setDefaultSectionSize(kRowHeight);
}

void KRCPUTempView::localizeUI() {
    sectionField_->setText(KRLocalized::string(QStringLiteral("cpu-temp-section-field")));
}

void KRCPUTempView::updateUI() {
    tableView_->reloadData(static_cast<int>(sensors_.size()),
                           [this](int row, KRTableRowView& rowView) {
                               auto& cell = KRCellTableView::cellIn<KRSensorCellView>(rowView);
                               // The cell is reset before it gets its sensor, so that no state
                               // from an earlier one carries over; updateUI comes last because it
                               // draws what was set.
                               cell.prepareForReuse();
                               cell.setSensor(sensors_.at(row));
                               cell.updateUI();
                           });
}

/*
 * Lists processes in a titled table, one cell for each. The list is shown in the order it was set,
 * without sorting or trimming, so the caller must supply it busiest first. Setting it changes
 * nothing on screen until updateUI reloads the table.
 */
#include "app/screens/KRCPUProcessesView.h"

#include "app/screens/KRCPUProcessCell.h"
#include "app/screens/KRCellTableView.h"
#include "app/screens/KRSectionBox.h"
#include "core/data/KRLocalized.h"
#include "platform/ui/KRNibRegistry.h"

#include <QtWidgets/QHeaderView>

const bool KRCPUProcessesView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRCPUProcessesView>(QStringLiteral("KRCPUProcessesView"),
                                                            &KRCPUProcessesView::loadNib);

KRCPUProcessesView::KRCPUProcessesView(KRConstructionKey key) : KRView(key) {}

QWidget* KRCPUProcessesView::loadNib(KRCPUProcessesView& owner) {
    auto* root = new QWidget;
    const KRSectionBox::Parts parts = KRSectionBox::install(root);
    owner.sectionField_ = parts.titleField;
    owner.tableView_ = KRCellTableView::addToSection(parts);
    // The menu-bar panel's section shows the busiest that fit; the others scroll in unmarked.
    if (KRNibRegistry::shared().usesMenuVariants()) {
        owner.tableView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    return root;
}

void KRCPUProcessesView::setupUI() {
    tableView_->setRowSpacing(kRowSpacing);
    // The header's section size covers the row and its gap, 22 + 2 = 24, so the spacing does not
    // eat into the cell's height.
    tableView_->verticalHeader()->setDefaultSectionSize(kRowHeight + kRowSpacing);
}

void KRCPUProcessesView::localizeUI() {
    sectionField_->setText(KRLocalized::string(QStringLiteral("cpu-process-section-field")));
}

QString KRCPUProcessesView::titleOf(const KRCPUProcess& process) {
    return process.name.isEmpty() ? process.command : process.name;
}

QString KRCPUProcessesView::valueOf(const KRCPUProcess& process) {
    // The usage is already in percent and is not scaled; the doubled sign prints a single "%".
    return QString::asprintf("%.1f%%", process.usage);
}

void KRCPUProcessesView::updateUI() {
    tableView_->reloadData(
        static_cast<int>(topProcesses_.size()), [this](int row, KRTableRowView& rowView) {
            // The row count comes from the same list, which keeps the index in range; at() would
            // throw if it were not.
            const KRCPUProcess& process = topProcesses_.at(static_cast<std::size_t>(row));
            auto& cell = KRCellTableView::cellIn<KRCPUProcessCell>(rowView);
            // Each field is set on each pass, even to an empty icon, so nothing from an earlier
            // process stays in the cell.
            cell.setIcon(process.icon());
            cell.setTitle(titleOf(process));
            cell.setValue(valueOf(process));
            cell.updateUI();
        });
}

/*
 * Shows the fan control section: a mode pop-up, a table with one row per fan, and a box of quick
 * speed buttons. State flows in through the setters, and updateUI() then redraws the pop-up, table
 * and box from it. User actions flow out through the delegate, and no speed or mode is changed
 * here. The chosen fan is shared state: table clicks, speed cells and the first delivery of fans
 * set it, and the quick buttons send it along. The pop-up's item order ties rebuildModeButton() to
 * itemIndexForMode(), so the two must change together.
 */
#include "app/screens/KRFanControlView.h"

#include "app/screens/KRFanControlCellView.h"
#include "app/screens/KRFanSetDetailCellView.h"
#include "app/screens/KRFanSpeed.h"
#include "app/screens/KRSectionBox.h"
#include "app/shell/KRShadowBox.h"
#include "core/data/KRColorExtension.h"
#include "core/data/KRFanSetEntity.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRUIMetrics.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QVBoxLayout>

#include <array>

namespace {

// Where the pop-up's items keep what they stand for.
constexpr int kModeRole = Qt::UserRole;
// Filled for fan set items only; on the system and automatic boost items it reads back as a null
// set.
constexpr int kFanSetRole = Qt::UserRole + 1;

} // namespace

// Initialising this static member is what registers the loader, so its value matters less than its
// side effect.
const bool KRFanControlView::nibRegistered_ = KRNibRegistry::shared().registerNib<KRFanControlView>(
    QStringLiteral("KRFanControlView"), &KRFanControlView::loadNib);

// The variant is read once here, so the row height set in loadNib() and the total height from
// tableHeight() rest on the same answer.
KRFanControlView::KRFanControlView(KRConstructionKey key)
    : KRView(key), menuVariant_(KRNibRegistry::shared().usesMenuVariants()) {}

// Builds the widget tree and stores its parts in the owner. The root is created without a parent,
// so the caller has to place it.
QWidget* KRFanControlView::loadNib(KRFanControlView& owner) {
    auto* root = new QWidget;
    const KRSectionBox::Parts parts = KRSectionBox::install(root);
    owner.fanControlBox_ = parts.box;
    owner.fanControlSectionField_ = parts.titleField;
    // The content has no side margins, which lets the table run the full width of the box; the
    // title row, mode row and quick speed box each bring their own 12.
    parts.content->setContentsMargins(0, 8, 0, 12);
    parts.titleRow->setContentsMargins(12, 0, 12, 0);

    owner.fanControlEditButton_ = new QPushButton(parts.box);
    owner.fanControlEditButton_->setFont(KRUIMetrics::systemFont(12));
    parts.titleRow->addWidget(owner.fanControlEditButton_, 0, Qt::AlignVCenter);

    owner.fanControlModeButton_ = new QComboBox(parts.box);
    owner.fanControlModeButton_->setFont(KRUIMetrics::systemFont(13));
    owner.fanControlModeButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* modeRow = new QHBoxLayout;
    modeRow->setContentsMargins(12, 0, 12, 0);
    modeRow->addWidget(owner.fanControlModeButton_);
    parts.content->addLayout(modeRow);

    owner.fanControlTableView_ = new KRCellTableView(parts.box);
    // Lowers the header's minimum first, since a style's larger minimum could otherwise keep rows
    // taller than the height set next.
    owner.fanControlTableView_->verticalHeader()->setMinimumSectionSize(1);
    owner.fanControlTableView_->verticalHeader()->setDefaultSectionSize(
        owner.menuVariant_ ? kMenuRowHeight : kRowHeight);
    owner.fanControlTableView_->setFocusPolicy(Qt::StrongFocus);
    owner.fanControlTableView_->setVerticalScrollBarPolicy(
        owner.menuVariant_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // As tall as its rows, once it has them.
    owner.fanControlTableView_->setFixedHeight(0);
    parts.content->addWidget(owner.fanControlTableView_);

    owner.fanManualUtilBox_ = new KRFanManualUtilBox(parts.box);
    owner.fanManualUtilBox_->setContentsMargins(12, 0, 12, 0);
    parts.content->addWidget(owner.fanManualUtilBox_);
    parts.content->addStretch(1);

    connect(owner.fanControlEditButton_, &QPushButton::clicked, &owner,
            &KRFanControlView::editFanRulesButtonTapped);
    // activated() comes from the user only; rebuilding and selecting from code stay silent.
    connect(owner.fanControlModeButton_, &QComboBox::activated, &owner,
            &KRFanControlView::fanControlModeButtonTapped);
    connect(owner.fanControlTableView_, &KRCellTableView::action, &owner,
            &KRFanControlView::fanControlTableViewSelected);
    KRFanManualUtilBox* quick = owner.fanManualUtilBox_;
    // The order must match the button indexes of the box: entry 0 is wired to speedButton(0), and
    // its handler sends kSpeedFractions[0].
    const std::array quickActions = {&KRFanControlView::fanManualUtil25ButtonTapped,
                                     &KRFanControlView::fanManualUtil50ButtonTapped,
                                     &KRFanControlView::fanManualUtil75ButtonTapped,
                                     &KRFanControlView::fanManualUtil100ButtonTapped};
    for (size_t i = 0; i < quickActions.size(); ++i) {
        connect(quick->speedButton(int(i)), &QPushButton::clicked, &owner, quickActions[i]);
    }
    connect(quick->linkButton(), &QToolButton::clicked, &owner,
            &KRFanControlView::fanManualUtilLinkButtonTapped);
    return root;
}

void KRFanControlView::setupUI() {
    if (menuVariant_) {
        fanControlBox_->setCustomShadow(
            KRShadowBox::Shadow{KRColorExtension::darkGrayColor(),
                                KRUIMetrics::flippedOffset(QPointF(0, -0.15)), 0.55});
    }
}

void KRFanControlView::localizeUI() {
    fanControlSectionField_->setText(
        KRLocalized::string(QStringLiteral("detail-screen-fan-control-section-field")));
    fanControlEditButton_->setText(
        KRLocalized::string(QStringLiteral("detail-screen-fan-control-edit-button")));
}

// Picks the first fan only while none is chosen; a choice made earlier survives a new list. Call
// updateUI() afterwards to show the new fans.
void KRFanControlView::setFanSensors(const Sensors& fans) {
    fanSensors_ = fans;
    if (!selectedFan_ && !fans.isEmpty()) {
        selectedFan_ = fans.first();
    }
}

// Any mode other than system and automatic boost counts as manual and gives the first set flagged
// as the manual one. With the flag on the second set, i is 1 and the result is
// kFirstFanSetItemIndex + 1. Without a flagged set it falls back to the system item.
int KRFanControlView::itemIndexForMode(unsigned mode, const FanSets& fanSets) {
    switch (mode) {
    case KRSensorDataStore::FanControlSystem:
        return kSystemItemIndex;
    case KRSensorDataStore::FanControlAuto:
        return autoBoostItemIndex(fanSets.size());
    default:
        break;
    }
    for (qsizetype i = 0; i < fanSets.size(); ++i) {
        if (fanSets.at(i) && fanSets.at(i)->isManualFanSet()) {
            return int(i) + kFirstFanSetItemIndex;
        }
    }
    return kSystemItemIndex;
}

// Separators carry no mode, so they give no choice, just like an index out of range.
std::optional<KRFanControlView::ModeChoice>
KRFanControlView::modeChoiceForItem(const QComboBox& popUp, int index) {
    const QVariant mode = popUp.itemData(index, kModeRole);
    if (index < 0 || index >= popUp.count() || !mode.isValid()) {
        return std::nullopt;
    }
    return ModeChoice{mode.toUInt(),
                      popUp.itemData(index, kFanSetRole).value<std::shared_ptr<KRFanSetEntity>>()};
}

void KRFanControlView::updateUI() {
    fanManualUtilBox_->setVisible(controlMode_ == KRSensorDataStore::FanControlManual);
    fanManualUtilBox_->setLinkEnabled(manualLinkEnabled_);
    // Linking speeds needs at least two fans to have an effect.
    fanManualUtilLinkButton()->setHidden(fanSensors_.size() < 2);
    reloadTable();
    // A chosen fan that is not in the current list gives -1, and no row is selected.
    const int selectedRow = selectedFan_ ? int(fanSensors_.indexOf(selectedFan_)) : -1;
    if (selectedRow >= 0) {
        fanControlTableView_->setSelectedRow(selectedRow);
    }
    // Rebuilding clears the pop-up and its current item, so the index has to be set after it.
    rebuildModeButton();
    fanControlModeButton_->setCurrentIndex(itemIndexForMode(controlMode_, fanSets_));
}

void KRFanControlView::reloadTable() {
    fanControlTableView_->reloadData(
        int(fanSensors_.size()),
        [this](int row, KRTableRowView& rowView) { fillRow(row, rowView); });
    fanControlTableView_->setFixedHeight(tableHeight());
}

// In the menu variant the table takes one row for a single fan and two rows for any other count,
// so five fans scroll within two rows. Elsewhere it grows with the list: five fans take 5 *
// kRowHeight, and none take 0.
int KRFanControlView::tableHeight() const {
    if (menuVariant_) {
        return fanSensors_.size() == 1 ? kMenuRowHeight : 2 * kMenuRowHeight;
    }
    return int(fanSensors_.size()) * kRowHeight;
}

// Manual mode uses cells that report speed changes back to this view; the other modes use cells
// without a delegate. The mode decides the cell type, so a mode change needs a table reload.
void KRFanControlView::fillRow(int row, KRTableRowView& rowView) {
    const auto& fan = fanSensors_.at(row);
    if (controlMode_ == KRSensorDataStore::FanControlManual) {
        auto& cell = KRCellTableView::cellIn<KRFanSetDetailCellView>(rowView);
        cell.setFanSet(manualFanSet_);
        cell.setSensor(fan);
        cell.setDelegate(delegateHandle_.as<KRFanSetDetailCellDelegate>(this));
        cell.updateUI();
        return;
    }
    auto& cell = KRCellTableView::cellIn<KRFanControlCellView>(rowView);
    cell.setControlMode(controlMode_);
    cell.setManualFanSet(manualFanSet_);
    cell.setSensor(fan);
    cell.updateUI();
}

// Separators take up indexes too. With two sets the system item is 0, a separator 1, the sets 2
// and 3, a separator 4 and automatic boost 5.
void KRFanControlView::rebuildModeButton() {
    QComboBox* popUp = fanControlModeButton_;
    popUp->clear();
    popUp->addItem(KRLocalized::string(QStringLiteral("detail-screen-fan-control-system-title")));
    popUp->setItemData(popUp->count() - 1, unsigned(KRSensorDataStore::FanControlSystem),
                       kModeRole);
    popUp->insertSeparator(popUp->count());
    for (const auto& fanSet : fanSets_) {
        const QString name = fanSet ? fanSet->name() : QString();
        // Only a null name, or a missing set, shows as "--"; an empty but non-null name stays
        // blank.
        popUp->addItem(name.isNull() ? QStringLiteral("--") : name);
        const int item = popUp->count() - 1;
        popUp->setItemData(item, unsigned(KRSensorDataStore::FanControlManual), kModeRole);
        // The set itself: a choice stays with the set it names.
        popUp->setItemData(item, QVariant::fromValue(fanSet), kFanSetRole);
    }
    popUp->insertSeparator(popUp->count());
    popUp->addItem(
        KRLocalized::string(QStringLiteral("detail-screen-fan-control-auto-boost-title")));
    popUp->setItemData(popUp->count() - 1, unsigned(KRSensorDataStore::FanControlAuto), kModeRole);
}

void KRFanControlView::fanControlTableViewSelected() {
    // With no valid row the previous fan stays chosen, so the quick buttons keep their target.
    const int row = fanControlTableView_->selectedRow();
    if (row >= 0 && row < fanSensors_.size()) {
        selectedFan_ = fanSensors_.at(row);
    }
}

// The fan passed on is null as long as none has been chosen.
void KRFanControlView::sendQuickSpeed(double fraction) {
    if (const auto listener = delegate()) {
        listener->fanControlViewDidChangeFanSpeedWithPercent(fraction, selectedFan_);
    }
}

void KRFanControlView::fanManualUtil25ButtonTapped() {
    sendQuickSpeed(KRFanManualUtilBox::kSpeedFractions[0]);
}

void KRFanControlView::fanManualUtil50ButtonTapped() {
    sendQuickSpeed(KRFanManualUtilBox::kSpeedFractions[1]);
}

void KRFanControlView::fanManualUtil75ButtonTapped() {
    sendQuickSpeed(KRFanManualUtilBox::kSpeedFractions[2]);
}

void KRFanControlView::fanManualUtil100ButtonTapped() {
    sendQuickSpeed(KRFanManualUtilBox::kSpeedFractions[3]);
}

void KRFanControlView::fanManualUtilLinkButtonTapped() {
    if (const auto listener = delegate()) {
        listener->fanControlViewManualUtilLinkButtonTapped(fanManualUtilLinkButton());
    }
}

void KRFanControlView::editFanRulesButtonTapped() {
    if (const auto listener = delegate()) {
        listener->fanControlViewEditFanRulesButtonTapped(fanControlEditButton_);
    }
}

// Hands over the pop-up rather than the choice; modeChoiceForItem() turns its index into a mode
// and a set.
void KRFanControlView::fanControlModeButtonTapped() {
    if (const auto listener = delegate()) {
        listener->fanControlViewModeButtonTapped(fanControlModeButton_);
    }
}

void KRFanControlView::fanSetDetailCellViewDidChangeSpeed(
    qint64 speed, const std::shared_ptr<KRSensorEntity>& fan, bool) {
    // Chosen before the listener is told, so an updateUI() during that call already selects this
    // fan's row.
    selectedFan_ = fan;
    if (const auto listener = delegate()) {
        // Cells report an absolute speed, while the delegate expects a fraction as from the quick
        // buttons, so it is converted for this fan. Without a fan the fraction is 0.
        listener->fanControlViewDidChangeFanSpeedWithPercent(
            fan ? KRFanSpeed::fractionForSpeed(double(speed), *fan) : 0, selectedFan_);
    }
}

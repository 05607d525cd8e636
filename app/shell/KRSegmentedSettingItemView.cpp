/*
 * Puts a segmented control into a setting row and passes the index of the clicked segment to the
 * row's completion. Values, index and width are stored in the row and pushed to the control when
 * there is one. Values and width may be set in either order, because both setters end in
 * applySegmentWidth().
 */
#include "app/shell/KRSegmentedSettingItemView.h"

#include "platform/ui/KRNibRegistry.h"

const bool KRSegmentedSettingItemView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRSegmentedSettingItemView>(
        QStringLiteral("KRSegmentedSettingItemView"), &KRSegmentedSettingItemView::loadNib);

KRSegmentedSettingItemView::KRSegmentedSettingItemView(KRConstructionKey key)
    : KRSettingItemView(key) {}

QWidget* KRSegmentedSettingItemView::loadNib(KRSegmentedSettingItemView& owner) {
    auto* control = new KRSegmentedControl;
    control->setSegmentCount(nibSegmentCount);
    owner.valueSegmentedControl_ = control;
    connect(control, &KRSegmentedControl::segmentClicked, &owner,
            &KRSegmentedSettingItemView::valueSegmentedControlValueChanged);
    return rowNib(owner, control);
}

void KRSegmentedSettingItemView::setValues(const QStringList& values) {
    values_ = values;
    if (!valueSegmentedControl_) {
        return;
    }
    // A value without a segment would otherwise be lost.
    if (valueSegmentedControl_->segmentCount() < values.size()) {
        // The count only grows: five values turn three segments into five, while two values leave
        // all three in place and label just the first two.
        valueSegmentedControl_->setSegmentCount(static_cast<int>(values.size()));
    }
    for (int i = 0; i < values.size(); ++i) {
        valueSegmentedControl_->setLabel(values.at(i), i);
    }
    applySegmentWidth();
}

void KRSegmentedSettingItemView::setSelectedIndex(qint64 selectedIndex) {
    selectedIndex_ = selectedIndex;
    // The limit is the number of segments, not of values: with two values on three segments, index
    // 2 still selects the third.
    if (valueSegmentedControl_ && selectedIndex >= 0 &&
        selectedIndex < valueSegmentedControl_->segmentCount()) {
        valueSegmentedControl_->setSelectedSegment(static_cast<int>(selectedIndex));
    }
}

void KRSegmentedSettingItemView::setSegmentWidth(double segmentWidth) {
    segmentWidth_ = segmentWidth;
    applySegmentWidth();
}

void KRSegmentedSettingItemView::applySegmentWidth() {
    // A width of 0, the initial value, means the control's own widths; going back to 0 later does
    // not undo widths already given.
    if (!valueSegmentedControl_ || segmentWidth_ <= 0) {
        return;
    }
    for (int i = 0; i < values_.size(); ++i) {
        valueSegmentedControl_->setWidth(segmentWidth_, i);
    }
}

// The clicked index goes to the completion only; selectedIndex_ stays at what code last set.
void KRSegmentedSettingItemView::valueSegmentedControlValueChanged(int segment) {
    if (completion_) {
        completion_(segment);
    }
}

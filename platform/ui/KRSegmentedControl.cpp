/*
 * Builds a row of segments from checkable tool buttons, of which an exclusive group lets one at a
 * time be checked. The group's button ids serve as the segment indexes, so setSegmentCount has to
 * keep them running from 0 without gaps; labels, tool tips, widths and the selection all find
 * their button through segment.
 */
#include "platform/ui/KRSegmentedControl.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>

#include <cmath>

KRSegmentedControl::KRSegmentedControl(QWidget* parent)
    : QWidget(parent), layout_(new QHBoxLayout(this)), group_(new QButtonGroup(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    group_->setExclusive(true);
    // The selected segment stands out in either appearance.
    setStyleSheet(QStringLiteral("QToolButton { padding: 2px 8px; border: 1px solid palette(mid);"
                                 " background: palette(button); color: palette(button-text); }"
                                 "QToolButton:checked { background: palette(highlight);"
                                 " color: palette(highlighted-text); }"));
    // idClicked comes from clicks, not from setChecked, so setSelectedSegment does not emit
    // segmentClicked.
    connect(group_, &QButtonGroup::idClicked, this, &KRSegmentedControl::segmentClicked);
}

int KRSegmentedControl::segmentCount() const {
    return static_cast<int>(group_->buttons().size());
}

void KRSegmentedControl::setSegmentCount(int count) {
    // A negative count is taken as none.
    count = std::max(0, count);
    // Removing from the end keeps the remaining ids, and with them the labels and widths of the
    // segments that stay.
    while (segmentCount() > count) {
        QToolButton* last = segment(segmentCount() - 1);
        group_->removeButton(last);
        delete last;
    }
    while (segmentCount() < count) {
        auto* button = new QToolButton(this);
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // The count is read before the button joins the group, so it is the new index: the first
        // button gets 0, the next 1.
        group_->addButton(button, segmentCount());
        layout_->addWidget(button);
    }
}

// Null for an index without a button, which the callers test for. The cast holds because
// setSegmentCount puts nothing but tool buttons in the group.
QToolButton* KRSegmentedControl::segment(int index) const {
    return static_cast<QToolButton*>(group_->button(index));
}

QString KRSegmentedControl::label(int index) const {
    const QToolButton* button = segment(index);
    return button ? button->text() : QString();
}

void KRSegmentedControl::setLabel(const QString& label, int index) {
    if (QToolButton* button = segment(index)) {
        button->setText(label);
    }
}

QString KRSegmentedControl::toolTipForSegment(int index) const {
    const QToolButton* button = segment(index);
    return button ? button->toolTip() : QString();
}

void KRSegmentedControl::setToolTipForSegment(const QString& toolTip, int index) {
    if (QToolButton* button = segment(index)) {
        button->setToolTip(toolTip);
    }
}

double KRSegmentedControl::width(int index) const {
    const QToolButton* button = segment(index);
    // A fixed width shows as equal minimum and maximum; 0 stands for a segment that sizes itself.
    return button && button->minimumWidth() == button->maximumWidth() ? button->minimumWidth() : 0;
}

void KRSegmentedControl::setWidth(double width, int index) {
    QToolButton* button = segment(index);
    if (!button) {
        return;
    }
    // Fractions round up, so 40.2 becomes 41 and width answers 41. Zero or less lifts the limits
    // setFixedWidth set, and the segment sizes itself again.
    if (width > 0) {
        button->setFixedWidth(static_cast<int>(std::ceil(width)));
    } else {
        button->setMinimumWidth(0);
        button->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

int KRSegmentedControl::selectedSegment() const {
    // -1 when no segment is selected.
    return group_->checkedId();
}

void KRSegmentedControl::setSelectedSegment(int index) {
    // An index out of range leaves the selection as it is; otherwise the exclusive group unchecks
    // the segment selected before.
    if (QToolButton* button = segment(index)) {
        button->setChecked(true);
    }
}

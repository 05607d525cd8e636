/*
 * Builds a segmented control from checkable tool buttons in an exclusive button group. A segment's
 * index is its button's id in the group, and setSegmentCount() keeps these ids running from 0
 * without gaps; the other methods find their button through segment(). The colours come from a
 * style sheet written from the palette and rewritten when the palette changes.
 */
#include "platform/ui/KRSegmentedControl.h"

#include <QtCore/QEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>

#include <cmath>

KRSegmentedControl::KRSegmentedControl(QWidget* parent)
    : QWidget(parent), layout_(new QHBoxLayout(this)), group_(new QButtonGroup(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    group_->setExclusive(true);
    updateSegmentStyle();
    // idClicked follows clicks, not setChecked(), so setSelectedSegment() emits nothing. A click
    // on the segment already selected is still reported.
    connect(group_, &QButtonGroup::idClicked, this, &KRSegmentedControl::segmentClicked);
}

namespace {

QString cssColor(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

} // namespace

QString KRSegmentedControl::styleSheetForPalette(const QPalette& palette) {
    const auto color = [&palette](QPalette::ColorGroup group, QPalette::ColorRole role) {
        return cssColor(palette.color(group, role));
    };
    // A style sheet's palette() always reads the active colours, so a disabled control would
    // look enabled: each state names its colours from its own group.
    QString sheet;
    // The first pass writes rules without a state, which also match disabled buttons; the
    // ":disabled" rules must come second to win over them.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Disabled}) {
        const QString state = group == QPalette::Disabled ? QStringLiteral(":disabled") : QString();
        sheet += QStringLiteral("QToolButton%1 { padding: 2px 8px; border: 1px solid %2;"
                                " background: %3; color: %4; }"
                                "QToolButton:checked%1 { background: %5; color: %6; }")
                     .arg(state, color(group, QPalette::Mid), color(group, QPalette::Button),
                          color(group, QPalette::ButtonText), color(group, QPalette::Highlight),
                          color(group, QPalette::HighlightedText));
    }
    return sheet;
}

void KRSegmentedControl::updateSegmentStyle() {
    // The selected segment stands out in either appearance.
    const QString sheet = styleSheetForPalette(palette());
    // Setting a style sheet restyles the control and its segments, so an equal one is skipped.
    // This also stops a repeat if the restyling itself brings a PaletteChange.
    if (sheet != styleSheet()) {
        setStyleSheet(sheet);
    }
}

void KRSegmentedControl::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // The sheet holds literal colours, so the segments would keep the old ones unless it is
        // rebuilt.
        updateSegmentStyle();
    }
}

int KRSegmentedControl::segmentCount() const {
    return static_cast<int>(group_->buttons().size());
}

void KRSegmentedControl::setSegmentCount(int count) {
    // A negative count counts as 0 and removes all segments.
    count = std::max(0, count);
    // Removing from the end keeps the remaining ids valid. If the selected segment goes, none is
    // selected.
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
        // The count is read before the button joins the group, so with two segments present the
        // third gets id 2.
        group_->addButton(button, segmentCount());
        layout_->addWidget(button);
    }
}

QToolButton* KRSegmentedControl::segment(int index) const {
    // The cast holds because setSegmentCount() puts only tool buttons in the group. An index out
    // of range gives null, which callers must check.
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
    // Equal limits mean a width fixed by setWidth(); a segment sized by its label has different
    // ones and answers 0.
    return button && button->minimumWidth() == button->maximumWidth() ? button->minimumWidth() : 0;
}

void KRSegmentedControl::setWidth(double width, int index) {
    QToolButton* button = segment(index);
    if (!button) {
        return;
    }
    if (width > 0) {
        // Rounded up to whole pixels, so a width of 40.2 is stored, and read back, as 41.
        button->setFixedWidth(static_cast<int>(std::ceil(width)));
    } else {
        // Both limits must be released, since setFixedWidth() sets the minimum and the maximum.
        button->setMinimumWidth(0);
        button->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

int KRSegmentedControl::selectedSegment() const {
    return group_->checkedId();
}

void KRSegmentedControl::setSelectedSegment(int index) {
    if (QToolButton* button = segment(index)) {
        // The exclusive group unchecks the segment selected before.
        button->setChecked(true);
    }
}

#pragma once

#include "app/shell/KRSettingItemView.h"
#include "platform/ui/KRSegmentedControl.h"

#include <QtCore/QStringList>

#include <functional>

// A setting row with a segmented control; the completion gets the index of the segment the
// user selected. The nib makes three segments; more values than that get segments of their own.
class KRSegmentedSettingItemView : public KRSettingItemView {
    Q_OBJECT
public:
    using Completion = std::function<void(qint64 selectedIndex)>;
    static constexpr int nibSegmentCount = 3;

    explicit KRSegmentedSettingItemView(KRConstructionKey key);

    const QStringList& values() const { return values_; }
    // Labels the segments in order; with a segment width above 0, gives each that width.
    void setValues(const QStringList& values);
    qint64 selectedIndex() const { return selectedIndex_; }
    // Stores the index; an index without a segment keeps the selection as it is.
    void setSelectedIndex(qint64 selectedIndex);
    double segmentWidth() const { return segmentWidth_; }
    void setSegmentWidth(double segmentWidth);
    const Completion& completion() const { return completion_; }
    void setCompletion(Completion completion) { completion_ = std::move(completion); }

    KRSegmentedControl* valueSegmentedControl() const { return valueSegmentedControl_; }

private:
    static QWidget* loadNib(KRSegmentedSettingItemView& owner);
    void valueSegmentedControlValueChanged(int segment);
    void applySegmentWidth();

    static const bool nibRegistered_;
    QStringList values_;
    qint64 selectedIndex_ = 0;
    double segmentWidth_ = 0;
    Completion completion_;
    QPointer<KRSegmentedControl> valueSegmentedControl_;
};

/*
 * Counts the paint events of a level indicator to show that setting values it already has causes
 * no repaint, while a changed value does.
 */
#include "platform/ui/KRLevelIndicator.h"
#include "tests/foundation/KRTestWait.h"

#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

namespace {

class CountedIndicator : public KRLevelIndicator {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        KRLevelIndicator::paintEvent(event);
    }
};

} // namespace

TEST(KRLevelIndicator, IsRepaintedOnlyWhenSomethingItShowsChanges) {
    CountedIndicator indicator;
    indicator.resize(120, 6);
    indicator.show();
    // The first paint after show() must be over, or it would be counted as the answer to a setter.
    ASSERT_TRUE(krWaitUntil([&] { return indicator.paints > 0; }));
    // Counts only the paints that the event loop delivers after the reset, so the setters under
    // test are called before it.
    const auto settle = [&] {
        indicator.paints = 0;
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
        }
        return indicator.paints;
    };
    indicator.setMaxValue(110);
    indicator.setDoubleValue(55);
    indicator.setCriticalValue(100);
    indicator.setFillColor(Qt::green);
    EXPECT_GT(settle(), 0);

    // A sample that brings the same values again.
    indicator.setMaxValue(110);
    indicator.setDoubleValue(55);
    indicator.setCriticalValue(100);
    indicator.setFillColor(Qt::green);
    EXPECT_EQ(settle(), 0);

    indicator.setDoubleValue(56);
    EXPECT_GT(settle(), 0);
}

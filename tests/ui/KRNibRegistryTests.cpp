/*
 * Checks which view factory the shared nib registry picks for a class name, how storyboard
 * identifiers produce controllers, and when a segmented control reports a selection. The registry
 * tests add factories under known names, load by class name and read back a mark that the chosen
 * factory left on the owner widget. Because the registry is one object for the whole process, the
 * fixture removes its names and resets the menu rule after each test.
 */
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRSegmentedControl.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

namespace {

QWidget* labelNib(const QString& text, QWidget& owner) {
    auto* label = new QLabel(text);
    label->setObjectName(text);
    // The mark on the owner tells loadedFor which factory ran, without looking into the returned
    // widget.
    owner.setProperty("loaded", text);
    return label;
}

class KRNibRegistryTest : public testing::Test {
protected:
    void SetUp() override {
        registry.registerNib(QStringLiteral("PlainOnly"),
                             [](QWidget& owner) { return labelNib("PlainOnly", owner); });
        registry.registerNib(QStringLiteral("Both"),
                             [](QWidget& owner) { return labelNib("Both", owner); });
        registry.registerNib(QStringLiteral("Both-Menu"),
                             [](QWidget& owner) { return labelNib("Both-Menu", owner); });
        registry.registerNib(QStringLiteral("MenuOnly-Menu"),
                             [](QWidget& owner) { return labelNib("MenuOnly-Menu", owner); });
    }
    void TearDown() override {
        for (const char* name : {"PlainOnly", "Both", "Both-Menu", "MenuOnly-Menu"}) {
            registry.unregisterNib(QString::fromLatin1(name));
        }
        // The rule is a setting of the shared registry, so a test that turned it on would
        // otherwise change the lookups of the next one.
        registry.setUsesMenuVariants(false);
    }

    QString loadedFor(const QString& className) {
        QWidget owner;
        // The label comes back as a raw pointer without a parent, so it is owned here and goes
        // before the owner does.
        std::unique_ptr<QWidget> root(registry.loadNibForClass(className, owner));
        return root ? owner.property("loaded").toString() : QStringLiteral("(none)");
    }

    KRNibRegistry& registry = KRNibRegistry::shared();
};

} // namespace

// A name with the "-Menu" suffix is used only when the rule is on and the plain name is unknown.
// "Both" therefore loads its plain view under either setting, while "MenuOnly" loads nothing until
// the rule is on.
TEST_F(KRNibRegistryTest, MenuVariantIsOnlyAFallbackOfTheMenuBarApplication) {
    struct Case {
        bool menuRule;
        QString className;
        QString loaded;
    };
    const Case cases[] = {
        {false, "PlainOnly", "PlainOnly"},
        {false, "Both", "Both"},
        {false, "MenuOnly", "(none)"},
        {true, "PlainOnly", "PlainOnly"},
        {true, "Both", "Both"},
        {true, "MenuOnly", "MenuOnly-Menu"},
        {true, "Missing", "(none)"},
    };
    for (const Case& c : cases) {
        registry.setUsesMenuVariants(c.menuRule);
        EXPECT_EQ(loadedFor(c.className), c.loaded) << c.className.toStdString() << c.menuRule;
    }
}

TEST_F(KRNibRegistryTest, StoryboardIdentifiersMakeNewControllers) {
    int made = 0;
    registry.registerStoryboard("Main", "settings", [&made] {
        ++made;
        return std::make_unique<QLabel>("settings");
    });
    auto first = registry.instantiateController("Main", "settings");
    auto second = registry.instantiateController("Main", "settings");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(made, 2);
    // Storyboard and identifier must both match; an unknown one of either gives null and runs no
    // factory.
    EXPECT_EQ(registry.instantiateController("Main", "missing"), nullptr);
    EXPECT_EQ(registry.instantiateController("Other", "settings"), nullptr);
}

TEST(KRSegmentedControl, OnlyClicksAreReported) {
    KRSegmentedControl control;
    control.setSegmentCount(3);
    QList<int> clicked;
    QObject::connect(&control, &KRSegmentedControl::segmentClicked,
                     [&clicked](int segment) { clicked.append(segment); });
    control.setSelectedSegment(2);
    // With three segments the valid indexes are 0 to 2, so 7 is ignored and the selection stays at
    // 2.
    control.setSelectedSegment(7);
    EXPECT_EQ(control.selectedSegment(), 2);
    EXPECT_TRUE(clicked.isEmpty());
    // A real button click, unlike the setter calls above, both moves the selection and emits the
    // signal.
    control.findChildren<QToolButton*>().at(1)->click();
    EXPECT_EQ(clicked, QList<int>{1});
    EXPECT_EQ(control.selectedSegment(), 1);
    control.setSegmentCount(1);
    EXPECT_EQ(control.segmentCount(), 1);
    // Segment 1 is gone once a single segment is left, so the selection falls back to -1, meaning
    // none.
    EXPECT_EQ(control.selectedSegment(), -1);
}

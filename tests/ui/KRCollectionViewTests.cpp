#include "platform/ui/KRCollectionView.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(KRCollectionView, TheFlowFillsEachLineAndWraps) {
    const QMargins insets(0, 2, 0, 2);
    struct Case {
        const char* label;
        QList<QSize> sizes;
        int width;
        QList<QRect> frames;
        QSize content;
    };
    const Case cases[] = {
        {"a column of full-width items",
         {{280, 65}, {280, 30}},
         280,
         {QRect(0, 2, 280, 65), QRect(0, 77, 280, 30)},
         QSize(280, 109)},
        {"two to a line",
         {{100, 20}, {100, 40}, {100, 20}},
         220,
         {QRect(0, 2, 100, 20), QRect(110, 2, 100, 40), QRect(0, 52, 100, 20)},
         QSize(220, 74)},
        {"an item wider than the view takes a line of its own",
         {{300, 10}, {50, 10}},
         280,
         {QRect(0, 2, 300, 10), QRect(0, 22, 50, 10)},
         QSize(300, 34)},
        {"nothing", {}, 280, {}, QSize(280, 4)},
    };
    for (const Case& c : cases) {
        const KRCollectionView::Layout layout =
            KRCollectionView::flowLayout(c.sizes, insets, 10, 10, c.width);
        EXPECT_EQ(layout.frames, c.frames) << c.label;
        EXPECT_EQ(layout.contentSize, c.content) << c.label;
    }
}

// Items by the identifiers of a list, each noting how many were made.
class Labels : public KRCollectionViewDataSource, public KRCollectionViewDelegateFlowLayout {
public:
    int collectionViewNumberOfItemsInSection(KRCollectionView*, int) override {
        return int(identifiers.size());
    }
    QWidget* collectionViewItemForRepresentedObjectAtIndex(KRCollectionView* view,
                                                           int index) override {
        auto* label = qobject_cast<QLabel*>(view->makeItem(identifiers.at(index), index));
        if (label) {
            label->setText(QString::number(index));
        }
        return label;
    }
    QSize collectionViewLayoutSizeForItemAtIndex(KRCollectionView*, int) override {
        return QSize(280, 30);
    }
    QStringList identifiers;
    int made = 0;
};

TEST(KRCollectionView, AReloadHandsTheItemsOutAgainAndHidesTheUnused) {
    KRCollectionView view;
    view.resize(280, 200);
    auto labels = std::make_shared<Labels>();
    view.setDataSource(labels);
    view.setDelegate(labels);
    for (const QString& identifier : {QStringLiteral("a"), QStringLiteral("b")}) {
        view.registerItem(identifier, [made = &labels->made] {
            ++*made;
            return std::make_unique<QLabel>();
        });
    }
    labels->identifiers = {"a", "b", "a"};
    view.reloadData();
    ASSERT_EQ(view.visibleItems().size(), 3);
    EXPECT_EQ(labels->made, 3);
    EXPECT_EQ(view.contentSize(), QSize(280, 90));
    EXPECT_EQ(view.visibleItems().at(2)->geometry(), QRect(0, 60, 280, 30));
    const QPointer<QWidget> second = view.visibleItems().at(1);

    labels->identifiers = {"a", "a"};
    view.reloadData();
    EXPECT_EQ(labels->made, 3);
    EXPECT_EQ(view.visibleItems().size(), 2);
    EXPECT_FALSE(second->isVisibleTo(&view));

    // An identifier nothing is registered under gives no item.
    labels->identifiers = {"b", "c", "a", "a", "a"};
    view.reloadData();
    EXPECT_EQ(view.visibleItems().size(), 4);
    EXPECT_EQ(view.visibleItems().first(), second);
    EXPECT_EQ(labels->made, 4);
    EXPECT_EQ(qobject_cast<QLabel*>(view.visibleItems().at(1).data())->text(), QStringLiteral("2"));

    // Without a data source, nothing.
    labels.reset();
    view.reloadData();
    EXPECT_TRUE(view.visibleItems().isEmpty());
}

} // namespace

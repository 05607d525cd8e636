/*
 * Checks how a collection view recycles its item widgets between reloads, with one object serving
 * as both data source and delegate. The test changes the list of reuse identifiers and calls
 * reloadData, which asks that object for each item; the object in turn calls the view's makeItem.
 * A counter inside the registered factories shows when a widget was really built and when an old
 * one came back.
 */
#include "platform/ui/KRCollectionView.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Items of the reuse identifiers of a list, numbered by their index.
class Labels : public KRCollectionViewDataSource, public KRCollectionViewDelegate {
public:
    qsizetype numberOfItems(KRCollectionView&) override { return identifiers.size(); }
    std::unique_ptr<QWidget> itemForIndex(KRCollectionView& view, qsizetype index) override {
        std::unique_ptr<QWidget> item = view.makeItem(identifiers.at(index));
        // An item made for an unregistered identifier is no QLabel, so the cast gives null and the
        // text is left out.
        if (auto* label = qobject_cast<QLabel*>(item.get())) {
            label->setText(QString::number(index));
        }
        return item;
    }
    QSizeF sizeForItemAtIndex(KRCollectionView&, qsizetype) override { return QSizeF(280, 30); }
    QStringList identifiers;
};

TEST(KRCollectionView, AReloadHandsTheItemsOfTheLastOneOutAgain) {
    KRCollectionView view;
    view.setFixedSize(280, 200);
    view.collectionViewLayout().setSectionInset(QMarginsF(0, 2, 0, 2));
    auto labels = std::make_shared<Labels>();
    view.setDataSource(labels);
    view.setDelegate(labels);
    int made = 0;
    for (const QString& identifier : {QStringLiteral("a"), QStringLiteral("b")}) {
        view.registerItem(identifier, [&made] {
            ++made;
            return std::make_unique<QLabel>();
        });
    }
    labels->identifiers = {"a", "b", "a"};
    view.reloadData();
    ASSERT_EQ(view.numberOfItems(), 3);
    EXPECT_EQ(made, 3);
    // Laid out for the viewport's width before the view was ever shown.
    EXPECT_EQ(view.contentHeight(), 2 + 3 * 30 + 2 * 10 + 2);
    // Each earlier item takes 30 plus a gap of 10, so the third starts at 2 + 2 * 40 = 82.
    EXPECT_EQ(view.itemAtIndex(2)->geometry(), QRect(0, 82, 280, 30));
    // Guarded, so the check after the next reload can tell a kept widget from a deleted one.
    const QPointer<QWidget> second = view.itemAtIndex(1);

    labels->identifiers = {"a", "a"};
    view.reloadData();
    EXPECT_EQ(made, 3);
    EXPECT_EQ(view.numberOfItems(), 2);
    ASSERT_TRUE(second);
    // No item asks for "b" in this round, so its widget is kept but hidden.
    EXPECT_FALSE(second->isVisibleTo(&view));

    // An identifier nothing is registered under gives an empty item.
    labels->identifiers = {"b", "c", "a", "a", "a"};
    view.reloadData();
    EXPECT_EQ(view.numberOfItems(), 5);
    EXPECT_EQ(view.itemAtIndex(0), second.data());
    // The two old "a" labels serve two of the three "a" items and the third needs a new one, hence
    // 3 + 1.
    EXPECT_EQ(made, 4);
    EXPECT_EQ(qobject_cast<QLabel*>(view.itemAtIndex(1)), nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(view.itemAtIndex(2))->text(), QStringLiteral("2"));
}

} // namespace

/*
 * Shows a list of menu-bar items as a wrapping collection of cells and turns taps and drops into
 * requests to a delegate. The setters only store their values; updateUI reloads the collection,
 * which then asks this object for the count, sizes and cells. The start of a drag records the
 * item's index, a drop reads it to tell a move inside this editor from one coming from another,
 * and the end of the drag clears it. The stored order changes in a drop only after the delegate
 * has agreed.
 */
#include "app/main/KRMenuItemSettingsView.h"

#include "app/main/KRMenuItemSettingCell.h"
#include "app/main/LeftAlignedFlowLayout.h"
#include "core/data/KRColorExtension.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRThemeManager.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRUIMetrics.h"

#include <QtCore/QMimeData>
#include <QtCore/QPropertyAnimation>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QVBoxLayout>

namespace {

// The scroll-bar grey, a shade darker in the light appearance so it reads on the light grey.
QColor scrollBarColor() {
    return KRColorExtension::colorFromLightStyleColor(QColor(120, 120, 120), QColor(170, 170, 170));
}

} // namespace

const bool KRMenuItemSettingsView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRMenuItemSettingsView>(
        QStringLiteral("KRMenuItemSettingsView"), &KRMenuItemSettingsView::loadNib);

KRMenuItemSettingsView::KRMenuItemSettingsView(KRConstructionKey key) : KRView(key) {}

KRMenuItemSettingsView::~KRMenuItemSettingsView() = default;

QWidget* KRMenuItemSettingsView::loadNib(KRMenuItemSettingsView& owner) {
    auto* root = new QWidget;
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(6, 5, 6, 4);
    column->setSpacing(3);
    owner.typeField_ = new QLabel(root);
    owner.typeField_->setFont(KRUIMetrics::systemFont(11));
    column->addWidget(owner.typeField_);
    owner.collectionView_ = new KRCollectionView(root);
    column->addWidget(owner.collectionView_, 1);
    return root;
}

// Uses collectionView_ unchecked, so loadNib must have run before.
void KRMenuItemSettingsView::setupUI() {
    gradient_.setCornerRadius(4);
    gradient_.setFrame(QRectF(rect()));
    auto layout = std::make_unique<LeftAlignedFlowLayout>();
    layout->setItemSize(QSizeF(100, 100));
    layout->setMinimumInteritemSpacing(2);
    layout->setMinimumLineSpacing(2);
    layout->setSectionInset(QMarginsF(2, 2, 2, 2));
    collectionView_->setCollectionViewLayout(std::move(layout));
    collectionView_->setDataSource(delegateHandle_.as<KRCollectionViewDataSource>(this));
    collectionView_->setDelegate(delegateHandle_.as<KRCollectionViewDelegate>(this));
    collectionView_->setAcceptDrops(true);
}

// Has to be called after setItems or setIsActive for the change to show, as neither redraws.
void KRMenuItemSettingsView::updateUI() {
    collectionView_->reloadData();
    const bool dark = KRThemeManager::isDarkMode();
    const QColor grey = dark ? QColor(86, 86, 86) : QColor::fromRgbF(0.90f, 0.90f, 0.90f);
    // In dark mode both ends are the same grey, which makes the background flat.
    const QColor second = dark ? grey : QColor::fromRgbF(0.95f, 0.95f, 0.95f);
    gradient_.setColors(grey, second);
    QColor headingColor = scrollBarColor();
    if (isActive_) {
        typeField_->setText(KRLocalized::string(QStringLiteral("settings-screen-active-items")));
        // Only the active editor in the light appearance gets the dark grey heading. In dark mode
        // both headings share the scroll-bar grey.
        headingColor = KRColorExtension::colorFromLightStyleColor(KRColorExtension::darkGrayColor(),
                                                                  scrollBarColor());
    } else {
        typeField_->setText(KRLocalized::string(QStringLiteral("settings-screen-inactive-items")));
    }
    QPalette colors = typeField_->palette();
    colors.setColor(QPalette::WindowText, headingColor);
    typeField_->setPalette(colors);
    update();
}

KRMenuItemSettingCell* KRMenuItemSettingsView::cellAtIndex(qsizetype index) const {
    // The cast gives null both for a missing item and for a view of another type.
    return qobject_cast<KRMenuItemSettingCell*>(collectionView_->itemAtIndex(index));
}

qsizetype KRMenuItemSettingsView::numberOfItems(KRCollectionView&) {
    return items_.size();
}

std::unique_ptr<QWidget> KRMenuItemSettingsView::itemForIndex(KRCollectionView&, qsizetype index) {
    auto cell = KRTwoPhase::make<KRMenuItemSettingCell>();
    cell->setDelegate(delegateHandle_.as<KRMenuItemSettingCellDelegate>(this));
    // The flag goes in before the item because setItem is what redraws the cell. In the reverse
    // order an active item would show a plus and the pale gradient.
    cell->setIsActive(isActive_);
    // QList::value gives a default item for an index outside the list, where operator[] would
    // require a valid one.
    cell->setItem(items_.value(index));
    return cell;
}

QSizeF KRMenuItemSettingsView::sizeForItemAtIndex(KRCollectionView&, qsizetype index) {
    return KRMenuItemSettingCell::cellSizeWithItem(items_.value(index));
}

bool KRMenuItemSettingsView::canDragItemAtIndex(KRCollectionView&, qsizetype index) {
    return index >= 0 && index < items_.size();
}

QString KRMenuItemSettingsView::pasteboardStringForItemAtIndex(KRCollectionView&, qsizetype index) {
    // This text is what names the item when it is dropped on the other editor. A move inside this
    // editor goes by index instead.
    return items_.value(index).identifier();
}

void KRMenuItemSettingsView::draggingSessionWillBegin(KRCollectionView& collectionView,
                                                      qsizetype index) {
    // While this is set, acceptDrop treats a drop as a move inside this editor.
    draggingIndexPath_ = index;
    fade(collectionView.itemAtIndex(index), kDraggingAlpha);
}

void KRMenuItemSettingsView::draggingSessionEnded(KRCollectionView& collectionView) {
    const QList<QWidget*> visible = collectionView.visibleItems();
    // Every item is restored, not just the one at the recorded index, because a move may have put
    // the dragged cell elsewhere.
    for (QWidget* item : collectionView.items()) {
        if (visible.contains(item)) {
            fade(item, 1);
        } else if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(item->graphicsEffect())) {
            // Scrolled out of sight meanwhile: back at once.
            effect->setOpacity(1);
        }
    }
    // If the index stayed set, a later drop from the other editor would be taken for a local move.
    draggingIndexPath_.reset();
}

void KRMenuItemSettingsView::fade(QWidget* item, double alpha) {
    if (!item) {
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(item->graphicsEffect());
    if (!effect) {
        // setGraphicsEffect hands the effect to the item, and later fades find it there and use it
        // again.
        effect = new QGraphicsOpacityEffect(item);
        item->setGraphicsEffect(effect);
    }
    // The animation is a child of the effect, so it cannot outlive its target. It has no start
    // value and therefore runs from the opacity the effect has when it starts.
    auto* animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setDuration(kFadeMilliseconds);
    animation->setEndValue(alpha);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Climbs from the source to the nearest enclosing editor and accepts it if it is this one or has
// the same delegate. A null source, or one that is not a KRCollectionView, is refused.
bool KRMenuItemSettingsView::acceptsDragFrom(QObject* source) const {
    auto* sourceView = qobject_cast<KRCollectionView*>(source);
    if (!sourceView) {
        return false;
    }
    for (QObject* parent = sourceView->parent(); parent; parent = parent->parent()) {
        if (auto* editor = qobject_cast<KRMenuItemSettingsView*>(parent)) {
            const auto mine = delegate_.lock();
            // The test for a null delegate matters: two editors without one would otherwise
            // compare equal and pass as one pane.
            return editor == this || (mine && editor->delegate() == mine);
        }
    }
    return false;
}

bool KRMenuItemSettingsView::validateDrop(KRCollectionView&, const QMimeData& data,
                                          QObject* source) {
    return data.hasText() && acceptsDragFrom(source);
}

bool KRMenuItemSettingsView::acceptDrop(KRCollectionView&, const QMimeData& data, QObject* source,
                                        qsizetype index) {
    return acceptDrop(data, source, index);
}

bool KRMenuItemSettingsView::acceptDrop(const QMimeData& data, QObject* source, qsizetype index) {
    const auto delegate = delegate_.lock();
    if (!delegate || !acceptsDragFrom(source)) {
        return false;
    }
    if (draggingIndexPath_) {
        const qsizetype from = *draggingIndexPath_;
        // The drop index is a gap counted with the dragged item still in place, and taking the
        // item out shifts the later gaps down by one. Moving item 1 to gap 4 therefore ends at
        // index 3, while moving item 3 to gap 1 ends at 1.
        const qsizetype to = from < index ? index - 1 : index;
        const bool moved =
            delegate->menuBarItemsViewShouldMoveItemId(this, QString(), from, to, true);
        // The indexes are compared with the list as it stands after the delegate's call, since
        // QList::move needs both in range.
        if (moved && from >= 0 && from < items_.size() && to >= 0 && to < items_.size()) {
            items_.move(from, to);
            // The view makes the same move as the list, so cell indexes go on matching items_
            // without a reload.
            collectionView_->moveItem(from, to);
        }
        return moved;
    }
    // From the other editor: both lists are redrawn from the store's announcement.
    const QString identifier = data.text();
    return delegate->menuBarItemsViewShouldMoveItemId(this, identifier, 0, index, false);
}

void KRMenuItemSettingsView::menuBarItemViewRightButtonTapped(const KRMenuItem& item) {
    if (auto delegate = delegate_.lock()) {
        // Passing the editor along lets the delegate tell which of its editors was tapped.
        delegate->menuBarItemsViewItemRightButtonTapped(this, item);
    }
}

void KRMenuItemSettingsView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    gradient_.paint(painter);
}

void KRMenuItemSettingsView::resizeEvent(QResizeEvent* event) {
    KRView::resizeEvent(event);
    gradient_.setFrame(QRectF(rect()));
}

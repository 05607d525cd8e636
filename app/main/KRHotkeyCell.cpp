/*
 * Builds the widgets of a hotkey row and ties its shortcut recorder to a stored default and a
 * conflict check. The setters in the header only store their values, so updateUI must run after a
 * new item is set for the title and the recorder's key to follow it. From then on the recorder's
 * signals drive the message label: a refusal fills it, an accepted change empties it.
 */
#include "app/main/KRHotkeyCell.h"

#include "core/data/KRColorExtension.h"
#include "core/data/KRLocalized.h"
#include "platform/foundation/KRUserDefaults.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRUIMetrics.h"

#include <QtWidgets/QGridLayout>

const bool KRHotkeyCell::nibRegistered_ = KRNibRegistry::shared().registerNib<KRHotkeyCell>(
    QStringLiteral("KRHotkeyCell"), &KRHotkeyCell::loadNib);

KRHotkeyCell::KRHotkeyCell(KRConstructionKey key) : KRTableCellView(key) {}

QWidget* KRHotkeyCell::loadNib(KRHotkeyCell& owner) {
    auto* root = new QWidget;
    auto* grid = new QGridLayout(root);
    grid->setContentsMargins(16, 4, 16, 4);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(1);
    owner.titleTextField_ = new QLabel(root);
    owner.titleTextField_->setFont(KRUIMetrics::systemFont(13));
    owner.titleTextField_->setTextFormat(Qt::PlainText);
    owner.messageField_ = new QLabel(root);
    owner.messageField_->setFont(KRUIMetrics::systemFont(11));
    owner.messageField_->setTextFormat(Qt::PlainText);
    owner.messageField_->setWordWrap(true);
    // A style sheet: the table the row goes into hands its rows a palette of its own.
    owner.messageField_->setStyleSheet(
        QStringLiteral("color: %1;").arg(KRColorExtension::appRedColor().name()));
    owner.messageField_->hide();
    owner.shortcutView_ = new KRShortcutRecorder(root);
    // The title shares a line with the recorder, so it reads level with the recorder's text; a
    // message goes under the title. The empty rows around them keep the pair centred in the row.
    grid->addWidget(owner.titleTextField_, 1, 0, Qt::AlignVCenter);
    grid->addWidget(owner.shortcutView_, 1, 1, Qt::AlignVCenter);
    grid->addWidget(owner.messageField_, 2, 0, Qt::AlignTop);
    // Spare width goes to the title column, which keeps the recorder at the right edge.
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(3, 1);
    connect(owner.shortcutView_, &KRShortcutRecorder::shortcutRefused, &owner,
            &KRHotkeyCell::showMessage);
    // An empty message hides the label, so an earlier refusal does not outlast the next change.
    connect(owner.shortcutView_, &KRShortcutRecorder::shortcutChanged, &owner,
            [cell = &owner] { cell->showMessage(QString()); });
    return root;
}

void KRHotkeyCell::updateUI() {
    titleTextField_->setText(KRLocalized::string(hotkeyItem_.title()));
    shortcutView_->setPlaceholderTexts(
        KRLocalized::string(QStringLiteral("hotkey-screen-record-shortcut-title")),
        KRLocalized::string(QStringLiteral("hotkey-screen-type-shortcut-title")));
    shortcutView_->associateUserDefaultsKey(KRUserDefaults::standardUserDefaults(),
                                            hotkeyItem_.key());
    // The item and the check are read when the validator runs, not copied here, so a check set
    // later still applies. Without a check the answer is a null string, the same as for no
    // conflict.
    shortcutView_->setValidator([this](const QString& text) {
        return conflictCheck_ ? conflictCheck_(hotkeyItem_, text) : QString();
    });
    // Drops a refusal that belonged to the item shown before.
    showMessage(QString());
}

void KRHotkeyCell::showMessage(const QString& message) {
    messageField_->setText(message);
    messageField_->setVisible(!message.isEmpty());
}

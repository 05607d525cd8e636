#pragma once

#include "app/shell/KRTableCellView.h"
#include "core/data/KRHotkeyItem.h"
#include "platform/ui/KRShortcutRecorder.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

#include <functional>

// One row of the hotkey sheet: the action's title and a shortcut recorder bound to the action's
// key in the main application's own defaults, where the hotkey sender picks every change up. A
// shortcut the row refuses (taken already) is named under the title.
class KRHotkeyCell : public KRTableCellView {
    Q_OBJECT
public:
    // A message when the shortcut is taken for another action or by another application.
    using ConflictCheck = std::function<QString(const KRHotkeyItem& item, const QString& text)>;

    // The identifier the hotkey sheet's table names its cells by.
    static inline const QString cellIdentifier = QStringLiteral("hotkeyCellView");

    explicit KRHotkeyCell(KRConstructionKey key);

    const KRHotkeyItem& hotkeyItem() const { return hotkeyItem_; }
    void setHotkeyItem(const KRHotkeyItem& item) { hotkeyItem_ = item; }
    void setConflictCheck(ConflictCheck check) { conflictCheck_ = std::move(check); }

    void updateUI() override;

    QLabel* titleTextField() const { return titleTextField_; }
    KRShortcutRecorder* shortcutView() const { return shortcutView_; }
    // What the row last refused, hidden while there is nothing to say.
    QLabel* messageField() const { return messageField_; }

private:
    static QWidget* loadNib(KRHotkeyCell& owner);
    void showMessage(const QString& message);

    static const bool nibRegistered_;
    KRHotkeyItem hotkeyItem_;
    ConflictCheck conflictCheck_;
    QPointer<QLabel> titleTextField_;
    QPointer<KRShortcutRecorder> shortcutView_;
    QPointer<QLabel> messageField_;
};

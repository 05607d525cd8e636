#pragma once

#include "app/screens/KRCellTableView.h"
#include "app/shell/KRViewController.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

// What the sheets of the settings panes share: a section title over a table of rows and a close
// button that closes the sheet; in the light appearance a pale rose background, in the dark one
// the window's own.
class KRSettingsSheetViewController : public KRViewController {
    Q_OBJECT
public:
    static inline const QString storyboardName = QStringLiteral("Settings");
    static inline const QColor kLightBackgroundColor = QColor(239, 234, 236);

    explicit KRSettingsSheetViewController(KRConstructionKey key);

    // The background of the appearance, and the close button's action.
    void setupUI() override;
    void closeSheet();

protected:
    QLabel* sheetSectionField() const { return sectionField_; }
    KRCellTableView* sheetTableView() const { return tableView_; }
    QPushButton* sheetCloseButton() const { return closeButton_; }

private:
    QPointer<QLabel> sectionField_;
    QPointer<KRCellTableView> tableView_;
    QPointer<QPushButton> closeButton_;
};

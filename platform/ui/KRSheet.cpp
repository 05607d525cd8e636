#include "platform/ui/KRSheet.h"

#include <QtGui/QCloseEvent>
#include <QtWidgets/QDialog>
#include <QtWidgets/QVBoxLayout>

namespace {

const QString kSheetName = QStringLiteral("KRSheet");

class SheetDialog : public QDialog {
public:
    SheetDialog(QWidget& presenter, KRSheet::CancelHandler cancel)
        : QDialog(&presenter), cancel_(std::move(cancel)) {
        setObjectName(kSheetName);
        setWindowModality(Qt::WindowModal);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    QWidget* content() const {
        return layout()->count() > 0 ? layout()->itemAt(0)->widget() : nullptr;
    }

    void finish() {
        // Renamed first, so the presenter no longer counts it while it waits for deletion.
        setObjectName(QString());
        hide();
        deleteLater();
    }

    void reject() override {
        if (cancel_) {
            cancel_();
        } else {
            finish();
        }
    }

protected:
    // A close is the controller's cancel. Once that has dismissed the sheet the close goes on,
    // so an application that quits closes its sheets (as cancelled) instead of staying open.
    void closeEvent(QCloseEvent* event) override {
        if (objectName() == kSheetName) {
            reject();
        }
        event->setAccepted(objectName() != kSheetName);
    }

private:
    KRSheet::CancelHandler cancel_;
};

SheetDialog* sheetOf(const QWidget& content) {
    auto* dialog = dynamic_cast<SheetDialog*>(content.parentWidget());
    return dialog && dialog->objectName() == kSheetName ? dialog : nullptr;
}

} // namespace

void KRSheet::present(std::unique_ptr<QWidget> content, QWidget& presenter, CancelHandler cancel) {
    auto* dialog = new SheetDialog(presenter, std::move(cancel));
    dialog->setWindowTitle(content->windowTitle());
    // Adding to the layout makes the dialog the content's parent, which sheetOf() relies on.
    dialog->layout()->addWidget(content.release());
    dialog->open();
}

QWidget* KRSheet::presentedSheet(const QWidget& presenter) {
    const auto* dialog = presenter.findChild<SheetDialog*>(kSheetName, Qt::FindDirectChildrenOnly);
    return dialog ? dialog->content() : nullptr;
}

void KRSheet::dismiss(QWidget& content) {
    if (SheetDialog* dialog = sheetOf(content)) {
        dialog->finish();
    }
}

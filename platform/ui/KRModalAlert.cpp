/*
 * Routes an alert to an installed presenter or, without one, to a modal message box. run() and
 * setPresenter() share the presenter under one mutex, and messageBox() only builds the window.
 */
#include "platform/ui/KRModalAlert.h"

#include "platform/process/KRSharedStateReset.h"

#include <QtWidgets/QMessageBox>

#include <mutex>

namespace {

std::mutex presenterMutex;
KRModalAlert::Presenter presenter;

QMessageBox::Icon iconForStyle(KRModalAlert::Style style) {
    switch (style) {
    case KRModalAlert::Style::Informational:
        return QMessageBox::Information;
    case KRModalAlert::Style::Critical:
        return QMessageBox::Critical;
    case KRModalAlert::Style::Warning:
        break;
    }
    return QMessageBox::Warning;
}

} // namespace

void KRModalAlert::run(QWidget* parent, const Alert& alert) {
    Presenter current;
    {
        // The call below runs on a copy with the mutex released, so a presenter may itself call
        // run() or setPresenter() without a deadlock.
        std::lock_guard lock(presenterMutex);
        current = presenter;
    }
    if (current) {
        current(parent, alert);
        return;
    }
    messageBox(parent, alert)->exec();
}

std::unique_ptr<QMessageBox> KRModalAlert::messageBox(QWidget* parent, const Alert& alert) {
    auto box =
        std::make_unique<QMessageBox>(iconForStyle(alert.style), QString(), alert.messageText,
                                      QMessageBox::Ok, parent ? parent->window() : nullptr);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(alert.informativeText);
    return box;
}

void KRModalAlert::setPresenter(Presenter replacement) {
    std::lock_guard lock(presenterMutex);
    // Only a change from none to some adds an undo; swapping one presenter for another adds no
    // second.
    if (!presenter && replacement) {
        KRSharedStateReset::add([] { setPresenter(nullptr); });
    }
    presenter = std::move(replacement);
}

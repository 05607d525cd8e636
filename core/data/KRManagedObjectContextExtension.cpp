/*
 * Saves a context and then its ancestors one level at a time, entering each parent's queue before
 * saving it.
 */
#include "core/data/KRManagedObjectContextExtension.h"

#include <QtCore/QDebug>

void KRManagedObjectContextExtension::saveRecursively(
    const std::shared_ptr<KRStoreContext>& context) {
    if (!context) {
        return;
    }
    context->performAndWait([&] {
        // Without changes in this context the chain is not started, so a parent's own pending
        // changes stay unsaved too.
        if (context->hasChanges()) {
            saveThisAndParentContexts(context);
        }
    });
}

void KRManagedObjectContextExtension::saveThisAndParentContexts(
    const std::shared_ptr<KRStoreContext>& context) {
    QString error;
    if (!context->save(&error)) {
        qWarning("Save error: %s", qPrintable(error));
        return;
    }
    if (const auto parent = context->parent()) {
        parent->performAndWait([&] { saveThisAndParentContexts(parent); });
    }
}

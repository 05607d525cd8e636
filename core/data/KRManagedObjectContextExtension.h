#pragma once

#include "platform/store/KRStoreContext.h"

#include <memory>

// Saving a context together with its parents, so a private child's changes reach the store in
// one call.
class KRManagedObjectContextExtension {
public:
    // Inside the context's queue, waiting for it: when it has changes,
    // saveThisAndParentContexts; otherwise nothing.
    static void saveRecursively(const std::shared_ptr<KRStoreContext>& context);
    // Saves the context, then its parent inside the parent's queue, and so on up the chain. A
    // failed save logs "Save error: ..." and stops there: no parent is saved.
    static void saveThisAndParentContexts(const std::shared_ptr<KRStoreContext>& context);
};

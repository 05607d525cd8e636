/*
 * Makes a storyboard's controllers by passing its name and the identifier to the shared registry.
 */
#include "app/main/KRStoryboardExtension.h"

#include "platform/ui/KRNibRegistry.h"

std::unique_ptr<QWidget>
KRStoryboardExtension::Storyboard::newControllerWithId(const QString& identifier) const {
    return KRNibRegistry::shared().instantiateController(name_, identifier);
}

/*
 * Keeps builder functions under nib names and storyboard keys and runs them on request. One mutex
 * guards all the state; a lookup copies the builder out and runs it after the mutex is released.
 * Each change first goes through keepStateBeforeChange(), so a reset can bring the earlier state
 * back. Loading for a class resolves the name, runs the builder and, when installing, pins the
 * root into the owner.
 */
#include "platform/ui/KRNibRegistry.h"

#include "platform/process/KRSharedStateReset.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QVBoxLayout>

KRNibRegistry& KRNibRegistry::shared() {
    // Built on the first call, so static initialisers in other source files can register in
    // whatever order they run.
    static KRNibRegistry registry;
    return registry;
}

bool KRNibRegistry::registerNib(const QString& name, NibBuilder builder) {
    std::lock_guard lock(mutex_);
    keepStateBeforeChange();
    nibs_.insert(name, std::move(builder));
    return true;
}

void KRNibRegistry::unregisterNib(const QString& name) {
    std::lock_guard lock(mutex_);
    keepStateBeforeChange();
    nibs_.remove(name);
}

bool KRNibRegistry::hasNib(const QString& name) const {
    std::lock_guard lock(mutex_);
    return nibs_.contains(name);
}

bool KRNibRegistry::usesMenuVariants() const {
    std::lock_guard lock(mutex_);
    return usesMenuVariants_;
}

void KRNibRegistry::setUsesMenuVariants(bool usesMenuVariants) {
    std::lock_guard lock(mutex_);
    keepStateBeforeChange();
    usesMenuVariants_ = usesMenuVariants;
}

// The caller holds mutex_ and calls this before it changes a member, because the copies taken here
// are what the reset restores.
void KRNibRegistry::keepStateBeforeChange() {
    // What the classes registered while the program was loaded stays; a change once the
    // application object exists is the running process's, and the tests' reset undoes it.
    if (changedSinceLoad_ || !QCoreApplication::instance()) {
        return;
    }
    changedSinceLoad_ = true;
    KRSharedStateReset::add(
        [this, nibs = nibs_, storyboards = storyboards_, usesMenuVariants = usesMenuVariants_] {
            std::lock_guard lock(mutex_);
            nibs_ = nibs;
            storyboards_ = storyboards;
            usesMenuVariants_ = usesMenuVariants;
            // Clearing the flag makes the next change take a new snapshot and add a new undo.
            changedSinceLoad_ = false;
        });
}

QString KRNibRegistry::menuVariantName(const QString& className) {
    return className + QStringLiteral("-Menu");
}

QString KRNibRegistry::nibNameForClass(const QString& className) const {
    std::lock_guard lock(mutex_);
    // Under the rule, "Foo" stays "Foo" when that nib is registered and becomes "Foo-Menu"
    // otherwise, without checking that the variant exists.
    if (!usesMenuVariants_ || nibs_.contains(className)) {
        return className;
    }
    return menuVariantName(className);
}

QWidget* KRNibRegistry::loadNib(const QString& name, QWidget& owner) const {
    NibBuilder builder;
    {
        std::lock_guard lock(mutex_);
        // An unknown name gives an empty function, which the test below turns into null.
        builder = nibs_.value(name);
    }
    // Built outside the lock: a nib may hold views that load nibs of their own.
    return builder ? builder(owner) : nullptr;
}

QWidget* KRNibRegistry::loadNibForClass(const QString& className, QWidget& owner) const {
    // The name is resolved before loadNib() locks; std::mutex is not recursive, so the two must
    // not overlap.
    return loadNib(nibNameForClass(className), owner);
}

QWidget* KRNibRegistry::installNibForClass(const QString& className, QWidget& owner) const {
    QWidget* root = loadNibForClass(className, owner);
    if (root) {
        pin(root, owner);
    }
    return root;
}

void KRNibRegistry::pin(QWidget* content, QWidget& owner) {
    // A widget accepts a new layout only when it has none. Deleting the old layout does not delete
    // the widgets it arranged.
    delete owner.layout();
    auto* edges = new QVBoxLayout(&owner);
    edges->setContentsMargins(0, 0, 0, 0);
    edges->setSpacing(0);
    // Adding the content to the layout makes the owner its parent, and so responsible for deleting
    // it.
    edges->addWidget(content);
}

QString KRNibRegistry::storyboardKey(const QString& storyboard, const QString& identifier) {
    return storyboard + QLatin1Char('/') + identifier;
}

bool KRNibRegistry::registerStoryboard(const QString& storyboard, const QString& identifier,
                                       StoryboardBuilder builder) {
    std::lock_guard lock(mutex_);
    keepStateBeforeChange();
    storyboards_.insert(storyboardKey(storyboard, identifier), std::move(builder));
    return true;
}

std::unique_ptr<QWidget> KRNibRegistry::instantiateController(const QString& storyboard,
                                                              const QString& identifier) const {
    StoryboardBuilder builder;
    {
        std::lock_guard lock(mutex_);
        builder = storyboards_.value(storyboardKey(storyboard, identifier));
    }
    return builder ? builder() : nullptr;
}

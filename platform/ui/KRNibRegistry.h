#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

// The nibs and storyboards of the applications: a nib name maps to a builder that makes the
// nib's widgets for an owner (setting the owner's outlets) and answers the root widget; a
// storyboard name with an identifier maps to a builder of a controller. A class registers its
// nib from a static initialiser in the source file that defines its constructor, so the nib is
// linked in wherever the class is; the menu-bar application switches on the "-Menu" rule, by which
// a class without a nib of its own name uses the one named after it with the suffix "-Menu".
class KRNibRegistry {
public:
    using NibBuilder = std::function<QWidget*(QWidget& owner)>;
    using StoryboardBuilder = std::function<std::unique_ptr<QWidget>()>;

    static KRNibRegistry& shared();

    // Replaces a nib of the same name. Answers true, so a file can register at load time.
    bool registerNib(const QString& name, NibBuilder builder);
    // A builder for one owner class; an owner of another class gets no widgets.
    template <typename Owner>
    bool registerNib(const QString& name, std::function<QWidget*(Owner&)> builder) {
        return registerNib(name, [builder = std::move(builder)](QWidget& owner) -> QWidget* {
            auto* typed = dynamic_cast<Owner*>(&owner);
            return typed ? builder(*typed) : nullptr;
        });
    }
    void unregisterNib(const QString& name);
    bool hasNib(const QString& name) const;

    // The menu-bar application's rule; off by default.
    bool usesMenuVariants() const;
    void setUsesMenuVariants(bool usesMenuVariants);
    static QString menuVariantName(const QString& className);
    // The nib a class loads: the one of its own name; under the "-Menu" rule, when there is none,
    // the "-Menu" one (which may not exist either).
    QString nibNameForClass(const QString& className) const;

    // The nib's root widget for the owner, unparented; null when there is no such nib.
    QWidget* loadNib(const QString& name, QWidget& owner) const;
    QWidget* loadNibForClass(const QString& className, QWidget& owner) const;
    // Loads the class's nib and makes its root fill the owner edge to edge; the root, or null.
    QWidget* installNibForClass(const QString& className, QWidget& owner) const;
    // Makes the content fill the owner edge to edge, replacing the owner's layout.
    static void pin(QWidget* content, QWidget& owner);

    bool registerStoryboard(const QString& storyboard, const QString& identifier,
                            StoryboardBuilder builder);
    // A new controller; null when the storyboard has no such identifier.
    std::unique_ptr<QWidget> instantiateController(const QString& storyboard,
                                                   const QString& identifier) const;

private:
    KRNibRegistry() = default;
    static QString storyboardKey(const QString& storyboard, const QString& identifier);
    void keepStateBeforeChange();

    mutable std::mutex mutex_;
    QHash<QString, NibBuilder> nibs_;
    QHash<QString, StoryboardBuilder> storyboards_;
    bool usesMenuVariants_ = false;
    bool changedSinceLoad_ = false;
};

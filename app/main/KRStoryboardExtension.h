#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <memory>

// The storyboards of the main application by name, and the controllers made from them through
// the registry, where each screen registers its builder under its storyboard and identifier.
class KRStoryboardExtension {
public:
    static inline const QString kMain = QStringLiteral("Main");
    static inline const QString kDashboard = QStringLiteral("Dashboard");
    static inline const QString kSensors = QStringLiteral("Sensors");
    static inline const QString kFan = QStringLiteral("Fan");
    static inline const QString kCPU = QStringLiteral("CPU");
    static inline const QString kNotification = QStringLiteral("Notification");
    static inline const QString kLog = QStringLiteral("Log");
    static inline const QString kSettings = QStringLiteral("Settings");

    // One storyboard of the main bundle.
    class Storyboard {
    public:
        explicit Storyboard(QString name) : name_(std::move(name)) {}
        const QString& name() const { return name_; }
        // A new controller with that identifier; null when the storyboard has none.
        std::unique_ptr<QWidget> newControllerWithId(const QString& identifier) const;

    private:
        QString name_;
    };

    static Storyboard main() { return Storyboard(kMain); }
    static Storyboard dashboard() { return Storyboard(kDashboard); }
    static Storyboard sensors() { return Storyboard(kSensors); }
    static Storyboard fan() { return Storyboard(kFan); }
    static Storyboard cpu() { return Storyboard(kCPU); }
    static Storyboard notification() { return Storyboard(kNotification); }
    static Storyboard fileLogging() { return Storyboard(kLog); }
    static Storyboard settings() { return Storyboard(kSettings); }
};

#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>

// The identity of a running application: its bundle identifier, claimed as its session-bus
// name. The name's owner is "the" running application of that identifier; a process that
// cannot take the name is a second instance, which hands its request (a URL to open, or only
// its start) to the owner and ends. The owner answers Quit, OpenURL and Reopen on the bus; the
// last two become events of KRAppleEventManager. Without its bus the application can neither be
// reached nor announce anything: when the bus goes away, it quits as on Quit.
class KRApplicationIdentity : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quellar.caldrix.Application")
public:
    static inline const QString objectPath = QStringLiteral("/com/quellar/caldrix/Application");
    static inline const QString interfaceName = QStringLiteral("com.quellar.caldrix.Application");

    explicit KRApplicationIdentity(QObject* parent = nullptr);
    ~KRApplicationIdentity() override;

    // Takes the name; false when another process holds it or there is no session bus. A taken
    // name is remembered with the main bundle's path, so the application can be launched by
    // its identifier later.
    bool claim(const QString& bundleIdentifier);
    const QString& bundleIdentifier() const { return claimed_; }

    // What Quit (and the loss of the bus) does; by default the application's event loop ends.
    void setQuitHandler(std::function<void()> handler);

    // The identity object of this process, when one has claimed a name.
    static KRApplicationIdentity* current();

    // Asks the owner of the name to open the URL, or to show itself again; false (with the
    // reason) when no process owns the name or it did not answer.
    static bool openURLInRunningApplication(const QString& bundleIdentifier, const QString& url,
                                            QString* error = nullptr);
    static bool reopenRunningApplication(const QString& bundleIdentifier, QString* error = nullptr);

public slots:
    Q_SCRIPTABLE void Quit();
    Q_SCRIPTABLE void OpenURL(const QString& url);
    Q_SCRIPTABLE void Reopen();

private slots:
    void busDisconnected();

private:
    QString claimed_;
    std::function<void()> quitHandler_;
};

#pragma once

#include <QtCore/QObject>
#include <QtCore/QSocketNotifier>

#include <memory>

// SIGTERM, SIGINT and SIGHUP end the application's event loop normally, so its quit work runs.
// The handler only writes a byte to a pipe; the quit happens on the main thread. One per process.
class KRQuitSignals : public QObject {
    Q_OBJECT

public:
    explicit KRQuitSignals(QObject* parent = nullptr);
    ~KRQuitSignals() override;

private:
    void signalArrived();

    std::unique_ptr<QSocketNotifier> notifier_;
};

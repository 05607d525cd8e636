#pragma once

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>

// An X server of this test alone (Xvfb, picking a free display number), and key presses sent to
// it through xdotool. Not valid where either program is missing.
class KRTestDisplay {
public:
    KRTestDisplay() {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
            return;
        }
        // -noreset: the server stays up between the test's own connections.
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                               QStringLiteral("-noreset")});
        if (server_.waitForStarted() && server_.waitForReadyRead(10000)) {
            name_ = QStringLiteral(":") + QString::fromLatin1(server_.readLine().trimmed());
        }
    }
    ~KRTestDisplay() {
        server_.terminate();
        server_.waitForFinished(3000);
    }
    KRTestDisplay(const KRTestDisplay&) = delete;
    KRTestDisplay& operator=(const KRTestDisplay&) = delete;

    bool isValid() const { return name_.size() > 1; }
    const QString& name() const { return name_; }

    // xdotool's key names, such as "ctrl+alt+k".
    bool sendKeys(const QString& keys) const {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), name_);
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
        return tool.waitForFinished(10000) && tool.exitCode() == 0;
    }

private:
    QProcess server_;
    QString name_;
};

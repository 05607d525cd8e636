#pragma once

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

// Shows where a file is: its icon and its path, shortened in the middle when the path is wider
// than the control, the full path as the tool tip. It only shows: nothing in it is clickable.
class KRPathControl : public QWidget {
    Q_OBJECT
public:
    explicit KRPathControl(QWidget* parent = nullptr);

    const QUrl& url() const { return url_; }
    void setURL(const QUrl& url);

    // The path as shown: the home folder as "~".
    static QString displayPath(const QString& path, const QString& homePath);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QUrl url_;
};

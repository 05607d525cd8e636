/*
 * Draws a rounded field with a file's icon and its path for the URL it holds. setURL stores the
 * URL and asks for a repaint; paintEvent then works out the icon and the text anew, shortening the
 * home folder first and eliding what is still too wide.
 */
#include "platform/ui/KRPathControl.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QPainter>
#include <QtWidgets/QFileIconProvider>
#include <QtWidgets/QStyle>

namespace {

constexpr int kIconSize = 16;
constexpr int kSpacing = 6;
constexpr int kPadding = 6;

} // namespace

KRPathControl::KRPathControl(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void KRPathControl::setURL(const QUrl& url) {
    url_ = url;
    setToolTip(url.isLocalFile() ? url.toLocalFile() : url.toString());
    update();
}

// With the home "/home/u", "/home/u/docs" becomes "~/docs" and "/home/u" becomes "~"; "/home/u2"
// stays as it is, because a slash must follow the home folder.
QString KRPathControl::displayPath(const QString& path, const QString& homePath) {
    // Drops a trailing slash, which would otherwise make the test below look for two slashes in a
    // row.
    const QString home = QDir::cleanPath(homePath);
    // A home of "/" is left out, or the root folder itself would show as "~".
    if (!home.isEmpty() && home != QStringLiteral("/") &&
        (path == home || path.startsWith(home + QLatin1Char('/')))) {
        return QStringLiteral("~") + path.mid(home.size());
    }
    return path;
}

QSize KRPathControl::sizeHint() const {
    return QSize(320, minimumSizeHint().height());
}

QSize KRPathControl::minimumSizeHint() const {
    // Room for the icon and about eight characters: 6 * 2 + 16 + 6 = 34 pixels plus the text.
    return QSize(kPadding * 2 + kIconSize + kSpacing + fontMetrics().averageCharWidth() * 8,
                 std::max(kIconSize, fontMetrics().height()) + 8);
}

void KRPathControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so the one-pixel outline falls on whole pixels and is not cut off at
    // the edges.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor border = palette().color(QPalette::WindowText);
    border.setAlphaF(0.2);
    painter.setPen(border);
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(frame, 4, 4);
    if (url_.isEmpty()) {
        return;
    }
    const QString path = url_.isLocalFile() ? url_.toLocalFile() : url_.toString();
    QIcon icon = QFileIconProvider().icon(QFileInfo(path));
    if (icon.isNull()) {
        // A file that is not there yet.
        icon = style()->standardIcon(QStyle::SP_FileIcon);
    }
    const int top = (height() - kIconSize) / 2;
    icon.paint(&painter, QRect(kPadding, top, kIconSize, kIconSize));
    // The text gets what the icon and padding leave: at a width of 320, 320 - 12 - 16 - 6 = 286
    // pixels.
    const QRect textRect(kPadding + kIconSize + kSpacing, 0,
                         width() - kPadding * 2 - kIconSize - kSpacing, height());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(displayPath(path, QDir::homePath()), Qt::ElideMiddle,
                                              textRect.width()));
}

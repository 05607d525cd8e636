#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

class QLabel;
class QWidget;

// The texts of the monitoring screens' nibs: labels that show their text as it is (a process or
// host name is never read as markup), in the system font at a size in points.
class KRScreenText {
public:
    static QLabel* label(QWidget* parent, double points, QFont::Weight weight = QFont::Normal,
                         Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
    // An empty palette colour gives the label the appearance's own text colour again.
    static void setTextColor(QLabel* label, const QColor& color);
    // "--" for a missing or empty text.
    static QString orMissing(const QString& text);
};

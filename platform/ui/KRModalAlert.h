#pragma once

#include <QtCore/QString>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

// A modal alert: a message, an optional informative text below it and an OK button, with the
// icon of its style. run() returns once the user has closed it. Tests put a presenter in place,
// which sees every alert instead of a window.
class KRModalAlert {
public:
    enum class Style { Warning, Informational, Critical };

    struct Alert {
        Style style = Style::Warning;
        QString messageText;
        QString informativeText;
    };

    using Presenter = std::function<void(QWidget* parent, const Alert& alert)>;

    // Over the parent's window; main thread only.
    static void run(QWidget* parent, const Alert& alert);
    // The window run() shows, not yet shown.
    static std::unique_ptr<QMessageBox> messageBox(QWidget* parent, const Alert& alert);
    // A null presenter brings back the modal window.
    static void setPresenter(Presenter presenter);
};

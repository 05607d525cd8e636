#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

// Sheets: a controller shown in a window-modal dialog over its presenter's window, owned by that
// dialog until it is dismissed. Escape, the window's close button and the application's quit
// count as the controller's cancel. Main thread only.
class KRSheet {
public:
    using CancelHandler = std::function<void()>;

    // Shows the content as a sheet of the presenter; cancelling runs the handler, or dismisses
    // the sheet when there is none.
    static void present(std::unique_ptr<QWidget> content, QWidget& presenter,
                        CancelHandler cancel = {});
    // The content of the sheet the presenter shows; null when it shows none.
    static QWidget* presentedSheet(const QWidget& presenter);
    // Closes the sheet that holds the content; nothing when it is in no sheet.
    static void dismiss(QWidget& content);
};

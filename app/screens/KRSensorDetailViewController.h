#pragma once

#include "app/screens/KRSensorDetailView.h"
#include "app/shell/KRViewController.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtWidgets/QTabWidget>

#include <memory>

class KRSensorViewModel;

// The sensors screen of the main window ("Sensors", "detailViewController"): one tab per
// category that has sensors, fans excepted, each a KRSensorDetailView. The tabs are built anew
// whenever the data set is rebuilt, the language or the theme changes; every refresh of the
// stored values redraws the sensors of the tab shown, and a tab's sensors are drawn again when
// it is shown.
class KRSensorDetailViewController : public KRViewController {
    Q_OBJECT
public:
    static inline const QString storyboardName = QStringLiteral("Sensors");
    static inline const QString storyboardIdentifier = QStringLiteral("detailViewController");

    explicit KRSensorDetailViewController(KRConstructionKey key);
    ~KRSensorDetailViewController() override;

    const std::shared_ptr<KRSensorViewModel>& sensorViewModel() const { return sensorViewModel_; }
    const QList<QPointer<KRSensorDetailView>>& detailViews() const { return detailViews_; }
    QTabWidget* tabView() const { return tabView_; }

    // Rebuilds the tabs.
    void updateUI() override;

    // Where a tab's detail view lies in the tab's own view: a little beyond its edges, over the
    // tab view's inner margins.
    static QRect detailFrame(const QRect& itemBounds);

protected:
    void viewDidLoad() override;
    void updateSampleUI() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<KRSensorViewModel> sensorViewModel_;
    QList<QPointer<KRSensorDetailView>> detailViews_;
    QPointer<QTabWidget> tabView_;
};

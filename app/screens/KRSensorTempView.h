#pragma once

#include "app/shell/KRView.h"
#include "platform/ui/KRImageView.h"

#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include <memory>

class KRSensorEntity;

// The large value tile of the selected sensor: its full name, its value and its status on a
// background whose colour follows the status, with an info button that explains the status
// where there is something to explain. A tile lower than the regular one (the main sensor's in
// the menu-bar panel) is a strip: the name above a smaller value, the status at the value's right.
class KRSensorTempView : public KRView {
    Q_OBJECT
public:
    // Where the tile's parts go, top-down, for a tile of the size.
    struct Frames {
        QRect title;
        QRect value;
        QRect shortDescription;
        QRect infoButton;
    };

    explicit KRSensorTempView(KRConstructionKey key);

    const std::shared_ptr<KRSensorEntity>& sensor() const { return sensor_; }
    void setSensor(const std::shared_ptr<KRSensorEntity>& sensor) { sensor_ = sensor; }

    void setupUI() override;
    void layoutUI() override;
    void updateUI() override;
    // Shows the button's tool tip as context help at the pointer.
    void infoButtonTapped();

    static QString backgroundImageNameForStatus(int status);
    // The room the short description leaves at its end: the info button's while it shows.
    static int shortDescriptionTrailing(bool hasExplanation) { return hasExplanation ? 34 : 15; }
    static constexpr int kRegularHeight = 100;

    // The strip's layout for a tile lower than the regular one.
    static Frames frames(const QSize& size, bool hasExplanation);

    KRImageView* cpuTempBgImageView() const { return cpuTempBgImageView_; }
    QLabel* cpuTempTitleField() const { return cpuTempTitleField_; }
    QLabel* cpuTempValueField() const { return cpuTempValueField_; }
    QLabel* shortDescriptionField() const { return shortDescriptionField_; }
    QToolButton* infoButton() const { return infoButton_; }

private:
    static QWidget* loadNib(KRSensorTempView& owner);
    static const bool nibRegistered_;

    // Whether the type is the strip's.
    bool strip_ = false;
    std::shared_ptr<KRSensorEntity> sensor_;
    QPointer<KRImageView> cpuTempBgImageView_;
    QPointer<QLabel> cpuTempTitleField_;
    QPointer<QLabel> cpuTempValueField_;
    QPointer<QLabel> shortDescriptionField_;
    QPointer<QToolButton> infoButton_;
};

/*
 * Holds a shared sensor and guarded pointers to the widgets that show its description. Storing a
 * sensor draws nothing, so updateUI has to follow setSensor before the new text appears.
 */
#pragma once

#include "app/shell/KRShadowBox.h"
#include "app/shell/KRView.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

#include <memory>

class KRSensorEntity;

// The section with the selected sensor's description.
class KRSensorDescriptionView : public KRView {
    Q_OBJECT
public:
    explicit KRSensorDescriptionView(KRConstructionKey key);

    const std::shared_ptr<KRSensorEntity>& sensor() const { return sensor_; }
    void setSensor(const std::shared_ptr<KRSensorEntity>& sensor) { sensor_ = sensor; }

    void localizeUI() override;
    // The description, or "--" without a sensor or a description.
    void updateUI() override;

    KRShadowBox* descriptionBox() const { return descriptionBox_; }
    QLabel* descriptionSectionField() const { return descriptionSectionField_; }
    QLabel* descriptionValueTextField() const { return descriptionValueTextField_; }

private:
    static QWidget* loadNib(KRSensorDescriptionView& owner);
    static const bool nibRegistered_;

    std::shared_ptr<KRSensorEntity> sensor_;
    // These do not own the widgets: each becomes null once its widget is destroyed, so the getters
    // above can return null.
    QPointer<KRShadowBox> descriptionBox_;
    QPointer<QLabel> descriptionSectionField_;
    QPointer<QLabel> descriptionValueTextField_;
};

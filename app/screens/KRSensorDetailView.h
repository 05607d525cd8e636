#pragma once

#include "app/screens/KRSensorSelectionView.h"

#include <memory>

class KRSensorCategoryEntity;
class KRSensorMenuViewModel;

// One tab of the sensors screen: the category's sensors in a list and, for the one selected, its
// value tile, the switch that shows it in the menu bar, its history graph and its description.
class KRSensorDetailView : public KRSensorSelectionView {
    Q_OBJECT
public:
    explicit KRSensorDetailView(KRConstructionKey key);
    ~KRSensorDetailView() override;

    const std::shared_ptr<KRSensorCategoryEntity>& category() const { return category_; }
    // Loads the category's shown sensors and selects the first.
    void setCategory(const std::shared_ptr<KRSensorCategoryEntity>& category);
    const std::shared_ptr<KRSensorMenuViewModel>& sensorMenuViewModel() const {
        return menuViewModel();
    }

    void reloadData();

private:
    static QWidget* loadNib(KRSensorDetailView& owner);
    static const bool nibRegistered_;

    std::shared_ptr<KRSensorCategoryEntity> category_;
};

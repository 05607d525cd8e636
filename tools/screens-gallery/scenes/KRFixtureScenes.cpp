// What the fixture holds: every category of the simulated Mac with its sensors, their values and
// the points of their hour graphs.
#include "core/data/KRSensorCategoryEntity.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSensorFormatter.h"
#include "tools/screens-gallery/KRScreensFixture.h"
#include "tools/screens-gallery/KRScreensGallery.h"

#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// Builds a two-level tree with one top row for each category and one child row for each sensor
// that filterSensors() returns. The frame owns the layout and the tree, and the tree owns its
// rows, so handing back the frame hands over everything.
std::unique_ptr<QWidget> storeContents(KRScreensFixture& fixture) {
    auto frame = std::make_unique<QWidget>();
    frame->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(frame.get());
    auto* tree = new QTreeWidget(frame.get());
    tree->setHeaderLabels({QStringLiteral("Sensor"), QStringLiteral("Key"), QStringLiteral("Value"),
                           QStringLiteral("Hour points")});
    for (const auto& category : fixture.sensorDataStore()->allCategories()) {
        auto* categoryItem = new QTreeWidgetItem(tree, {category->localizedName()});
        for (const auto& sensor : category->filterSensors()) {
            // Passing the parent item to the constructor inserts the row, so the pointer needn't
            // be kept. The last column shows how many hour points there are, not the points
            // themselves.
            new QTreeWidgetItem(categoryItem,
                                {sensor->fullName(), sensor->key(),
                                 KRSensorFormatter::tidyStringValueFromSensor(*sensor),
                                 QString::number(sensor->hourGraphPoints().size())});
        }
    }
    // Expanding works on rows that already exist, so it comes after the loop.
    tree->expandAll();
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(tree);
    return frame;
}

// Initialising this constant registers the scene during static initialisation; nothing here reads
// its value.
const bool registered = KRScreensGallery::registerScenes(
    QStringLiteral("fixture"), {{QStringLiteral("fixture-store"), QSize(640, 900), storeContents}});

} // namespace

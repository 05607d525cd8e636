#pragma once

#include "app/charts/GXGraphPoint.h"

#include <QtCore/QString>

#include <optional>

class GXLineGraphView;

// What a line graph asks of its owner. Both methods are optional.
class GXLineGraphViewDelegate {
public:
    virtual ~GXLineGraphViewDelegate() = default;

    // The text of the y axis label for value (index 0 is the bottom label), asked at every draw
    // with drawable data. No answer shows the number itself; a null text shows nothing.
    virtual std::optional<QString> lineGraphViewYAxisLabelTitleFromValue(GXLineGraphView*, double,
                                                                         int) {
        return std::nullopt;
    }

    // After every handled pointer move, with the hovered point or none.
    virtual void lineGraphViewMouseMovedWithGraphPoint(GXLineGraphView*, const GXGraphPoint*) {}
};

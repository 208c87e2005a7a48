#include "config/responsive.h"

DeviceType ResponsiveHelper::classify(double w) {
    // The two upper bounds are strict and the lowest is inclusive: 1400 is a desktop,
    // 900 and 600 are tablets.
    if (w > 1400)
        return DeviceType::tv;
    if (w > 900)
        return DeviceType::desktop;
    if (w >= 600)
        return DeviceType::tablet;
    return DeviceType::phone;
}

DeviceType ResponsiveHelper::deviceType() const {
    return classify(_width);
}

QString ResponsiveHelper::deviceName() const {
    switch (deviceType()) {
    case DeviceType::tv:
        return QStringLiteral("tv");
    case DeviceType::desktop:
        return QStringLiteral("desktop");
    case DeviceType::tablet:
        return QStringLiteral("tablet");
    case DeviceType::phone:
        break;
    }
    return QStringLiteral("phone");
}

/*
 * Turns one window width into a device class and from that into the sizes, paddings and column
 * counts of the layout. A metric passes its four values to pick(), which asks deviceType(), which
 * runs classify() on the stored width; nothing is cached, so the width is the only state. The
 * properties expose the same getters to QML. A helper's width is set at construction and no method
 * changes it, so following a resize takes a new helper.
 */
#pragma once

#include <QObject>

// Device classes by window width. The enumeration lives in a namespace so that Qt's meta-object
// system can describe it (QML and debug output see the value names).
namespace DeviceTypes {
// Needed for Q_ENUM_NS below, which registers the enumeration with the meta-object of this
// namespace.
Q_NAMESPACE
enum class DeviceType { phone, tablet, desktop, tv };
Q_ENUM_NS(DeviceType)
} // namespace DeviceTypes
using DeviceType = DeviceTypes::DeviceType;

// Layout metrics for one window width. A new helper is made for every use (it is a plain value),
// and every metric classifies the width again, so a resized window gets the new metrics at once.
class ResponsiveHelper {
    // A gadget has properties but no signals, so the properties are CONSTANT and a binding updates
    // only when it is given another helper. The device type is spelled with its namespace in the
    // property because moc works with type names as written, not through the alias.
    Q_GADGET
    Q_PROPERTY(double width READ width CONSTANT)
    Q_PROPERTY(DeviceTypes::DeviceType deviceType READ deviceType CONSTANT)
    Q_PROPERTY(QString deviceName READ deviceName CONSTANT)
    Q_PROPERTY(bool isTV READ isTV CONSTANT)
    Q_PROPERTY(bool isDesktop READ isDesktop CONSTANT)
    Q_PROPERTY(bool isTablet READ isTablet CONSTANT)
    Q_PROPERTY(bool isLargeScreen READ isLargeScreen CONSTANT)
    Q_PROPERTY(int categoryGridColumns READ categoryGridColumns CONSTANT)
    Q_PROPERTY(int vodGridColumns READ vodGridColumns CONSTANT)
    Q_PROPERTY(int seriesGridColumns READ seriesGridColumns CONSTANT)
    Q_PROPERTY(double gridSpacing READ gridSpacing CONSTANT)
    Q_PROPERTY(double gridPadding READ gridPadding CONSTANT)
    Q_PROPERTY(double contentPadding READ contentPadding CONSTANT)
    Q_PROPERTY(double categoryAspectRatio READ categoryAspectRatio CONSTANT)
    Q_PROPERTY(double categoryTitleSize READ categoryTitleSize CONSTANT)
    Q_PROPERTY(double categoryIconSize READ categoryIconSize CONSTANT)
    Q_PROPERTY(double categoryIconCircleSize READ categoryIconCircleSize CONSTANT)
    Q_PROPERTY(double categoryCardPadding READ categoryCardPadding CONSTANT)
    Q_PROPERTY(double categoryBgIconSize READ categoryBgIconSize CONSTANT)
    Q_PROPERTY(double containerBorderRadius READ containerBorderRadius CONSTANT)
    Q_PROPERTY(double cardBorderRadius READ cardBorderRadius CONSTANT)
    Q_PROPERTY(double appBarTitleSize READ appBarTitleSize CONSTANT)
    Q_PROPERTY(double navIconSize READ navIconSize CONSTANT)
    Q_PROPERTY(double navLabelSize READ navLabelSize CONSTANT)
    Q_PROPERTY(double vodTitleSize READ vodTitleSize CONSTANT)
    Q_PROPERTY(double favoriteIconSize READ favoriteIconSize CONSTANT)
    Q_PROPERTY(double seasonTabHeight READ seasonTabHeight CONSTANT)
    Q_PROPERTY(double seasonTabFontSize READ seasonTabFontSize CONSTANT)
    Q_PROPERTY(double seriesHeaderHeight READ seriesHeaderHeight CONSTANT)
    Q_PROPERTY(double channelNameSize READ channelNameSize CONSTANT)
    Q_PROPERTY(double channelIconSize READ channelIconSize CONSTANT)
    Q_PROPERTY(double channelTileVerticalPadding READ channelTileVerticalPadding CONSTANT)
    Q_PROPERTY(double textScale READ textScale CONSTANT)

public:
    // Leaves the width at 0, which classifies as a phone.
    ResponsiveHelper() = default;
    explicit ResponsiveHelper(double windowWidth) : _width(windowWidth) {}

    double width() const { return _width; }
    DeviceType deviceType() const;
    QString deviceName() const;
    bool isTV() const { return deviceType() == DeviceType::tv; }
    bool isDesktop() const { return deviceType() == DeviceType::desktop; }
    bool isTablet() const { return deviceType() == DeviceType::tablet; }
    // True from just above 900 upwards, so a tablet at exactly 900 is not a large screen.
    bool isLargeScreen() const { return isDesktop() || isTV(); }

    // The arguments run from the widest class to the narrowest: tv, desktop, tablet, phone. At a
    // width of 1000 this gives 4 columns, at 700 it gives 3.
    int categoryGridColumns() const { return pick(5, 4, 3, 2); }
    int vodGridColumns() const { return pick(6, 5, 4, 3); }
    // Follows the vod grid, so a change to those column counts changes this grid as well.
    int seriesGridColumns() const { return vodGridColumns(); }
    // Whole numbers are picked as int and converted to double on return.
    double gridSpacing() const { return pick(14, 14, 12, 12); }
    double gridPadding() const { return pick(20, 18, 16, 14); }
    double contentPadding() const { return pick(24, 24, 16, 16); }
    double categoryAspectRatio() const { return pick(1.3, 1.3, 1.5, 1.5); }
    // Sizes need not grow with the width: a tablet gets 14 here and a desktop 13.
    double categoryTitleSize() const { return pick(15, 13, 14, 13); }
    double categoryIconSize() const { return pick(22, 20, 20, 18); }
    double categoryIconCircleSize() const { return pick(40, 36, 34, 34); }
    double categoryCardPadding() const { return pick(16, 14, 14, 14); }
    double categoryBgIconSize() const { return pick(72, 72, 64, 64); }
    double containerBorderRadius() const { return pick(20, 20, 18, 16); }
    double cardBorderRadius() const { return pick(12, 12, 10, 10); }
    double appBarTitleSize() const { return pick(24, 24, 22, 20); }
    double navIconSize() const { return pick(32, 32, 26, 22); }
    double navLabelSize() const { return pick(14, 14, 10, 10); }
    double vodTitleSize() const { return pick(14, 14, 13, 12); }
    double favoriteIconSize() const { return pick(24, 24, 20, 16); }
    double seasonTabHeight() const { return pick(56, 56, 44, 44); }
    double seasonTabFontSize() const { return pick(16, 16, 13, 13); }
    double seriesHeaderHeight() const { return pick(350, 320, 300, 250); }
    double channelNameSize() const { return pick(18, 18, 16, 14); }
    double channelIconSize() const { return pick(64, 56, 56, 48); }
    double channelTileVerticalPadding() const { return pick(16, 16, 12, 8); }
    // The small print of the channel rows, the guide sheet and the guide grid (programme lines,
    // times, badges) is multiplied by this: on a television it must read from the sofa.
    double textScale() const { return pick(1.5, 1.0, 1.0, 1.0); }

    // Static, so a width can be classified without making a helper. Widths below 600 are phones,
    // negative ones included, and so is NaN, because comparisons with it are false.
    static DeviceType classify(double windowWidth);

private:
    // All four arguments must have one type, since T is deduced from each of them: pick(1.5, 1, 1,
    // 1) does not compile, hence the 1.0 in textScale(). The order is the reverse of the
    // enumeration's, and swapped arguments would still compile.
    template <typename T> T pick(T tv, T desktop, T tablet, T phone) const {
        switch (deviceType()) {
        case DeviceType::tv:
            return tv;
        case DeviceType::desktop:
            return desktop;
        case DeviceType::tablet:
            return tablet;
        // Leaves the switch for the return below, which also gives the function a value on every
        // path. Without a default label, compilers can warn when a new device type is not handled
        // here.
        case DeviceType::phone:
            break;
        }
        return phone;
    }

    double _width = 0;
};
// Lets a helper be stored in a QVariant. It has to follow the complete class, outside any
// namespace, and relies on the public default constructor.
Q_DECLARE_METATYPE(ResponsiveHelper)

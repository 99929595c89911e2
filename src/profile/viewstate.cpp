#include "viewstate.h"

#include "platform/settingsstore.h"

#include <QtMath>

#include <algorithm>

#include <array>

namespace {

const QString Section = QStringLiteral("View");
const QString FontSizeKey = QStringLiteral("Font Size");
const QString LeftKey = QStringLiteral("Left");
const QString TopKey = QStringLiteral("Top");
const QString WidthKey = QStringLiteral("Width");
const QString HeightKey = QStringLiteral("Height");
const QString MaximizedKey = QStringLiteral("Maximized");
const QString ShowColoursKey = QStringLiteral("Show Colours");
const QString WrapLongLinesKey = QStringLiteral("Wrap Long Lines");

// The sizes zooming steps through; a size edited in by hand joins the steps where it falls.
constexpr std::array<double, 17> Steps = {
    6, 7, 8, 9, 10, DesignedPanePoints, 12, 14, 16, 18, 20, 24, 28, 32, 36, 40, 48};

std::optional<int> readNumber(const SettingsStore &store, const QString &key)
{
    bool ok = false;
    const int value = store.read(Section, key).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// A place or size no window can have is no remembered geometry. Checked on the numbers as read,
// before anything adds them up: the far corner of a window at 2147483647 does not fit in an int.
bool isWindowGeometry(int left, int top, int width, int height)
{
    constexpr int Most = (1 << 24) - 1; // QWIDGETSIZE_MAX, the largest size Qt gives a widget
    const auto inRange = [](int value, int low) { return value >= low && value <= Most; };
    return inRange(width, 1) && inRange(height, 1) && inRange(left, -Most) && inRange(top, -Most);
}

} // namespace

ViewState readViewState(const SettingsStore &store)
{
    ViewState state;
    bool ok = false;
    const double points = store.read(Section, FontSizeKey).toDouble(&ok);
    if (ok && qIsFinite(points))
        state.panePoints = qBound(ViewState::SmallestPoints, points, ViewState::LargestPoints);
    const auto left = readNumber(store, LeftKey);
    const auto top = readNumber(store, TopKey);
    const auto width = readNumber(store, WidthKey);
    const auto height = readNumber(store, HeightKey);
    if (left && top && width && height && isWindowGeometry(*left, *top, *width, *height))
        state.normalGeometry = QRect(*left, *top, *width, *height);
    state.maximized = store.read(Section, MaximizedKey) == QLatin1String("true");
    state.showColours = store.read(Section, ShowColoursKey) == QLatin1String("true");
    state.wrapLongLines = store.read(Section, WrapLongLinesKey) == QLatin1String("true");
    return state;
}

void writeViewState(SettingsStore &store, const ViewState &state)
{
    store.write(Section, FontSizeKey, QString::number(state.panePoints));
    if (state.normalGeometry.isValid()) {
        store.write(Section, LeftKey, QString::number(state.normalGeometry.x()));
        store.write(Section, TopKey, QString::number(state.normalGeometry.y()));
        store.write(Section, WidthKey, QString::number(state.normalGeometry.width()));
        store.write(Section, HeightKey, QString::number(state.normalGeometry.height()));
    }
    store.write(Section, MaximizedKey,
                state.maximized ? QStringLiteral("true") : QStringLiteral("false"));
    store.write(Section, ShowColoursKey,
                state.showColours ? QStringLiteral("true") : QStringLiteral("false"));
    store.write(Section, WrapLongLinesKey,
                state.wrapLongLines ? QStringLiteral("true") : QStringLiteral("false"));
}

double zoomedPoints(double points, int steps)
{
    double zoomed = points;
    for (; steps > 0; --steps) {
        const auto *next = std::upper_bound(Steps.begin(), Steps.end(), zoomed);
        zoomed = next == Steps.end() ? ViewState::LargestPoints : *next;
    }
    for (; steps < 0; ++steps) {
        const auto *next = std::lower_bound(Steps.begin(), Steps.end(), zoomed);
        zoomed = next == Steps.begin() ? ViewState::SmallestPoints : *(next - 1);
    }
    return zoomed;
}

// The size a remembered window opens at on the screens present now.
//
// It is made to fit the largest screen. Where the program may choose its place (X11), a screen's
// available area leaves out the desktop's panels and the window manager tells the frame; the
// inside fits the area here, and its frame is fitted in too once it is known (centreOnScreen
// does so for a window that is centred, as a window made smaller here always is). On Wayland the
// program knows neither the frame nor the panels, and a screen's area is the whole output: the
// inside may take the output's width, and its height less what a title bar and a panel take.
namespace {

constexpr int WaylandHeightAllowance = 64; // logical pixels

QSize fittedSize(QSize remembered, QSize minimum, const QList<QRect> &screenAreas, bool placeable)
{
    QRect largest;
    for (const QRect &area : screenAreas) {
        if (area.width() * area.height() > largest.width() * largest.height())
            largest = area;
    }
    const QSize size = remembered.expandedTo(minimum);
    if (!largest.isValid())
        return size;
    QSize room = largest.size();
    if (!placeable)
        room.rheight() -= WaylandHeightAllowance;
    return size.boundedTo(room).expandedTo(minimum);
}

} // namespace

WindowOpening windowOpening(const ViewState &state, QSize designed, QSize minimum,
                            const QList<QRect> &screenAreas, bool placeable)
{
    WindowOpening opening;
    opening.maximized = state.maximized;
    if (!state.normalGeometry.isValid()) {
        opening.size = designed;
        return opening;
    }
    opening.size = fittedSize(state.normalGeometry.size(), minimum, screenAreas, placeable);
    // Made smaller to fit, it would not fit whole where it was left: it is centred.
    if (opening.size != state.normalGeometry.size().expandedTo(minimum))
        return opening;
    const QRect wanted(state.normalGeometry.topLeft(), opening.size);
    if (placeable) {
        for (const QRect &area : screenAreas) {
            if (area.contains(wanted)) {
                opening.position = wanted.topLeft();
                break;
            }
        }
    }
    return opening;
}

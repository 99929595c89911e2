#pragma once

#include "platform/panefontsize.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class SettingsStore;

// How the user left the window: the pane's text size, whether answers show their colours,
// whether long lines wrap, and the window's place. Kept in the
// settings file's section "View", read at start and written at exit with the rest.
struct ViewState
{
    static constexpr double SmallestPoints = 6;
    static constexpr double LargestPoints = 48;

    double panePoints = DesignedPanePoints; // the pane's size until the user zooms
    // Setup > Show Colours: answers show the colours their SGR sequences ask for.
    bool showColours = false;
    // Setup > Wrap Long Lines: the pane breaks lines at its width.
    bool wrapLongLines = false;
    // The inside of the window (without its frame) in its normal, not maximized state; empty
    // until the window has been left once.
    QRect normalGeometry;
    bool maximized = false;
};

ViewState readViewState(const SettingsStore &store);
// Takes the values for the next flush of the store.
void writeViewState(SettingsStore &store, const ViewState &state);

// The pane's text size one step larger (steps > 0) or smaller, between the smallest and the
// largest size.
double zoomedPoints(double points, int steps);

// Where and how large the window opens. The first start (nothing remembered) gets the designed
// size, centred; later ones the remembered size, at the remembered place only where the
// system lets a program choose its place and the window fits whole on one of the screens
// there; else centred. A remembered size too large for the screens present now is made to fit
// the largest, and the window centred.
struct WindowOpening
{
    QSize size;
    std::optional<QPoint> position; // of the inside; none: centred
    bool maximized = false;
};
WindowOpening windowOpening(const ViewState &state, QSize designed, QSize minimum,
                            const QList<QRect> &screenAreas, bool placeable);

#pragma once

// The size, in points, the output pane's font is designed in: the pane opens at it, and the view
// state starts from it and comes back to it when the user resets the zoom. It stands here, below
// both the pane and the view state, so that each reaches it without depending on the other.
constexpr double DesignedPanePoints = 11.25;

/*
 * Returns at once and ignores its arguments, so callers never wait here.
 */
#include "countingboxes.h"

BoxAnswer CountingBoxes::show(QWidget *, const QString &, BoxStyle, const QString &,
                              const QString &)
{
    ++shown;
    return BoxAnswer::Ok;
}

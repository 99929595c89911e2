#include "gui/windowplacement.h"

#include <QTest>

// A window centred on a screen by its outer size, as the window manager frames it.
class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void centredInside_data();
    void centredInside();
};

void TestWindowPlacement::centredInside_data()
{
    QTest::addColumn<QSize>("inside");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("placed"); // the inside

    const QMargins frame(1, 22, 1, 1);
    const QRect screen(0, 0, 1280, 900);
    QTest::newRow("fits") << QSize(471, 240) << frame << screen << QRect(404, 340, 471, 240);
    QTest::newRow("frame-not-known-yet")
        << QSize(471, 240) << QMargins() << screen << QRect(404, 330, 471, 240);
    // Larger than the screen: the frame stays on it too.
    QTest::newRow("too-large") << QSize(1280, 900) << frame << screen << QRect(1, 22, 1278, 877);
    QTest::newRow("too-large-beside-a-panel")
        << QSize(1280, 900) << frame << QRect(0, 30, 1280, 870) << QRect(1, 52, 1278, 847);
    QTest::newRow("too-wide-only")
        << QSize(2000, 300) << frame << screen << QRect(1, 310, 1278, 300);
    QTest::newRow("second-screen")
        << QSize(1920, 1080) << frame << QRect(1280, 0, 1920, 1080) << QRect(1281, 22, 1918, 1057);
    // The smallest usable size wins over the screen.
    QTest::newRow("screen-below-the-smallest")
        << QSize(1280, 900) << frame << QRect(0, 0, 400, 200) << QRect(-20, 22, 440, 177);
}

void TestWindowPlacement::centredInside()
{
    QFETCH(QSize, inside);
    QFETCH(QMargins, frame);
    QFETCH(QRect, area);
    QFETCH(QRect, placed);
    QCOMPARE(::centredInside(inside, frame, area, QSize(440, 177)), placed);
}

QTEST_GUILESS_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"

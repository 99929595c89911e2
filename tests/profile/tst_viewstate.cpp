/*
 * Checks how the pane's text size steps, how a remembered window place becomes an opening size and
 * position, and how both survive a settings file. The first two tests call free functions on plain
 * values, with the screens passed in as rectangles, so the result does not depend on the real
 * desktop. The last two go through a store on a temporary file, once written by the program's own
 * code and once written by hand, and read the state back with readViewState.
 */
#include "profile/viewstate.h"

#include "platform/settingsstore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The pane's text size and the window's place as the user left them.
class TestViewState : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row. The two names must change together.
    void zoomSteps_data();
    void zoomSteps();
    void windowOpening_data();
    void windowOpening();
    void storedAndReadBack();
    void unreadableValuesAreLeftAlone_data();
    void unreadableValuesAreLeftAlone();
};

void TestViewState::zoomSteps_data()
{
    // QFETCH finds a column by name and type, so a whole number of points is still written as
    // 12.0: an int literal would not match the double column.
    QTest::addColumn<double>("from");
    QTest::addColumn<int>("steps");
    QTest::addColumn<double>("to");
    QTest::newRow("larger-from-designed") << 11.25 << 1 << 12.0;
    QTest::newRow("smaller-from-designed") << 11.25 << -1 << 10.0;
    QTest::newRow("back-to-designed") << 10.0 << 1 << 11.25;
    // Three steps from 11.25 go over 12 and 14 to 16. The designed size is itself one of the
    // steps, between 10 and 12.
    QTest::newRow("three-wheel-notches") << 11.25 << 3 << 16.0;
    QTest::newRow("largest-stays") << 48.0 << 1 << 48.0;
    QTest::newRow("smallest-stays") << 6.0 << -2 << 6.0;
    // The steps left over at the end are dropped: five from 40 stop at 48.
    QTest::newRow("past-the-largest") << 40.0 << 5 << 48.0;
    // 13 is not a step. The first move goes to the neighbouring step, 14 or 12, and does not add a
    // fixed amount to 13.
    QTest::newRow("edited-size-joins-the-steps-up") << 13.0 << 1 << 14.0;
    QTest::newRow("edited-size-joins-the-steps-down") << 13.0 << -1 << 12.0;
}

void TestViewState::zoomSteps()
{
    QFETCH(double, from);
    QFETCH(int, steps);
    QFETCH(double, to);
    QCOMPARE(zoomedPoints(from, steps), to);
}

void TestViewState::windowOpening_data()
{
    QTest::addColumn<QRect>("left"); // the inside as the user left it; empty: never
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<bool>("placeable");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("position"); // (-1, -1): centred

    const QList<QRect> one {QRect(0, 0, 1280, 900)};
    const QList<QRect> two {QRect(0, 0, 1280, 900), QRect(1280, 0, 1920, 1080)};
    const QPoint centred(-1, -1);
    // An empty rectangle gives the default size that the test passes in, 471 by 263, and no
    // position.
    QTest::newRow("first-start") << QRect() << one << true << QSize(471, 263) << centred;
    QTest::newRow("where-left") << QRect(100, 120, 800, 600) << one << true << QSize(800, 600)
                                << QPoint(100, 120);
    QTest::newRow("on-the-second-screen")
        << QRect(1400, 50, 900, 700) << two << true << QSize(900, 700) << QPoint(1400, 50);
    QTest::newRow("second-screen-gone")
        << QRect(1400, 50, 900, 700) << one << true << QSize(900, 700) << centred;
    // The window would span x from 1000 to 1899, over the border at 1280. No single screen holds
    // it whole, so the size stays and the place is dropped.
    QTest::newRow("across-two-screens")
        << QRect(1000, 50, 900, 700) << two << true << QSize(900, 700) << centred;
    // Made to fit, it is centred: the window manager fits its frame in too (centreOnScreen).
    QTest::newRow("larger-than-any-screen")
        << QRect(0, 0, 3000, 2000) << one << true << QSize(1280, 900) << centred;
    // Width and height are limited separately: 1000 becomes 900 while the width of 800 stays.
    QTest::newRow("higher-than-any-screen")
        << QRect(30, 0, 800, 1000) << one << true << QSize(800, 900) << centred;
    QTest::newRow("below-the-smallest-usable")
        << QRect(10, 10, 100, 50) << one << true << QSize(440, 200) << QPoint(10, 10);
    QTest::newRow("place-not-ours-to-choose")
        << QRect(100, 120, 800, 600) << one << false << QSize(800, 600) << centred;
    // On Wayland the whole output is the area: a title bar and a panel need part of its height.
    const QList<QRect> small {QRect(0, 0, 640, 400)};
    // The width is limited to the full 640, the height to 400 - 64 = 336.
    QTest::newRow("wayland-output-too-small")
        << QRect(0, 0, 756, 493) << small << false << QSize(640, 336) << centred;
    // 380 is less than the output's 400 and is still reduced, because the limit is 336. The next
    // row sits exactly on that limit and keeps its size.
    QTest::newRow("wayland-too-high-only")
        << QRect(0, 0, 500, 380) << small << false << QSize(500, 336) << centred;
    QTest::newRow("wayland-fits") << QRect(0, 0, 600, 336) << small << false << QSize(600, 336)
                                  << centred;
    // The output would allow 400 by 176, but the smallest usable size is applied last and gives
    // 440 by 200, larger than the output.
    QTest::newRow("wayland-smallest-usable-wins")
        << QRect(0, 0, 756, 493) << QList<QRect> {QRect(0, 0, 400, 240)} << false << QSize(440, 200)
        << centred;
}

void TestViewState::windowOpening()
{
    QFETCH(QRect, left);
    QFETCH(QList<QRect>, screens);
    QFETCH(bool, placeable);
    QFETCH(QSize, size);
    QFETCH(QPoint, position);
    ViewState state;
    state.normalGeometry = left;
    // The leading :: is needed: inside the class the plain name means the test slot, which hides
    // the function under test.
    const WindowOpening opening =
        ::windowOpening(state, QSize(471, 263), QSize(440, 200), screens, placeable);
    QCOMPARE(opening.size, size);
    // No position is turned into (-1, -1) so that one column covers both cases. A row that expects
    // a real place at (-1, -1) could not be told from a centred one.
    QCOMPARE(opening.position.value_or(QPoint(-1, -1)), position);
}

void TestViewState::storedAndReadBack()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.conf"));
    ViewState state;
    // Each value set here differs from what an empty file gives (11.25 points, no place, flags
    // off), so a value lost on the way shows up as a failure.
    state.panePoints = 16;
    state.normalGeometry = QRect(-20, 30, 900, 640); // a frame may stand past the left edge
    state.maximized = true;
    state.showColours = true;
    state.wrapLongLines = true;
    {
        // The writing store lives in its own block, so it is flushed and gone before a second one
        // opens the same file.
        QSettingsStore store(file);
        store.write(QStringLiteral("Finger"), QStringLiteral("Real Name"), QStringLiteral("Ann"));
        writeViewState(store, state);
        QVERIFY(store.flush());
    }
    QSettingsStore store(file);
    const ViewState read = readViewState(store);
    QCOMPARE(read.panePoints, 16.0);
    QCOMPARE(read.normalGeometry, state.normalGeometry);
    QVERIFY(read.maximized);
    QVERIFY(read.showColours);
    QVERIFY(read.wrapLongLines);
    // A file that does not exist gives false, which shows that the true above came from the file.
    QVERIFY(
        !readViewState(QSettingsStore(dir.filePath(QStringLiteral("none.conf")))).wrapLongLines);
    // The rest of the file is as it was.
    QCOMPARE(store.read(QStringLiteral("Finger"), QStringLiteral("Real Name")),
             QStringLiteral("Ann"));
}

void TestViewState::unreadableValuesAreLeftAlone_data()
{
    QTest::addColumn<QByteArray>("view");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("placed");
    QTest::addColumn<bool>("colours");
    QTest::newRow("nothing") << QByteArray() << 11.25 << false << false;
    // A number out of range is brought to the nearest end, 48 or 6. Text that gives no usable
    // number, such as nan below, leaves the designed size.
    QTest::newRow("huge-size") << QByteArray("Font%20Size=1e300\n") << 48.0 << false << false;
    QTest::newRow("tiny-size") << QByteArray("Font%20Size=0.5\n") << 6.0 << false << false;
    QTest::newRow("not-a-number") << QByteArray("Font%20Size=nan\n") << 11.25 << false << false;
    // Height is missing. The four numbers count only together, so the other three are dropped too.
    QTest::newRow("half-a-place") << QByteArray("Left=1\nTop=2\nWidth=300\n") << 11.25 << false
                                  << false;
    QTest::newRow("no-width") << QByteArray("Left=1\nTop=2\nWidth=0\nHeight=9\n") << 11.25 << false
                              << false;
    QTest::newRow("whole-place") << QByteArray("Left=1\nTop=2\nWidth=300\nHeight=9\n") << 11.25
                                 << true << false;
    // Numbers past any window: the window opens as on the first start, and nothing on the way
    // overflows (the sanitizers stop at the first signed overflow).
    QTest::newRow("largest-numbers")
        << QByteArray("Left=2147483647\nTop=2147483647\nWidth=2147483647\nHeight=2147483647\n")
        << 11.25 << false << false;
    QTest::newRow("smallest-place")
        << QByteArray("Left=-2147483648\nTop=-2147483648\nWidth=300\nHeight=9\n") << 11.25 << false
        << false;
    // One more than the width in the next row, which is still accepted: 16777215 is the largest
    // that passes.
    QTest::newRow("wider-than-any-window")
        << QByteArray("Left=1\nTop=2\nWidth=16777216\nHeight=9\n") << 11.25 << false << false;
    QTest::newRow("largest-window")
        << QByteArray("Left=-16777215\nTop=16777215\nWidth=16777215\nHeight=16777215\n") << 11.25
        << true << false;
    QTest::newRow("colours-on") << QByteArray("Show%20Colours=true\n") << 11.25 << false << true;
    // Only the word true is shown to switch colours on; another word leaves them off.
    QTest::newRow("colours-other-word")
        << QByteArray("Show%20Colours=yes\n") << 11.25 << false << false;
}

void TestViewState::unreadableValuesAreLeftAlone()
{
    QFETCH(QByteArray, view);
    QFETCH(double, points);
    QFETCH(bool, placed);
    QFETCH(bool, colours);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.conf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The bytes are written directly, not through a store, so that rows can hold values
    // writeViewState would not produce. The space in a key therefore stands as %20, as in the
    // file.
    file.write("[View]\n" + view);
    // Closing writes out what QFile still buffers; the store opened next would otherwise find an
    // incomplete file.
    file.close();
    QSettingsStore store(path);
    const ViewState read = readViewState(store);
    QCOMPARE(read.panePoints, points);
    QCOMPARE(read.normalGeometry.isValid(), placed);
    QVERIFY(!read.maximized);
    QCOMPARE(read.showColours, colours);
    // Whatever was read opens a window without overflowing.
    const WindowOpening opening =
        ::windowOpening(read, QSize(471, 263), QSize(440, 200), {QRect(0, 0, 1280, 900)}, true);
    // The largest accepted window, 16777215 each way, must also come down to the one screen of
    // 1280 by 900.
    QVERIFY(opening.size.width() <= 1280 && opening.size.height() <= 900);
}

QTEST_MAIN(TestViewState)
#include "tst_viewstate.moc"

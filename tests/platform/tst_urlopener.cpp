#include "platform/urlopener.h"

#include <QDesktopServices>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>

class TestUrlOpener : public QObject
{
    Q_OBJECT

public slots:
    // Stands in for the browser when the real opener is tried.
    void takeUrl(const QUrl &url) { m_handedOver << url; }

private slots:
    void desktopOpenerHandsTheAddressOn();

private:
    QList<QUrl> m_handedOver;
};

void TestUrlOpener::desktopOpenerHandsTheAddressOn()
{
    // A handler registered for the scheme takes the place of the browser.
    const QUrl page(QStringLiteral("https://www.example.org/search.html"));
    QDesktopServices::setUrlHandler(page.scheme(), this, "takeUrl");
    auto unregister = qScopeGuard([&] { QDesktopServices::unsetUrlHandler(page.scheme()); });

    m_handedOver.clear();
    DesktopUrlOpener opener;
    opener.openUrl(page);
    QCOMPARE(m_handedOver, QList<QUrl> {page});
}

QTEST_MAIN(TestUrlOpener)
#include "tst_urlopener.moc"

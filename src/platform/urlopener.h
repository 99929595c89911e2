#pragma once

class QUrl;

// Seam for handing a web address to the desktop, which shows it in the user's default browser.
// Whether anything could open it is not reported: a missing browser is not the program's
// business, and the user sees nothing from us either way.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual void openUrl(const QUrl &url) = 0;
};

// The real thing, through QDesktopServices (xdg-open or the desktop portal on Linux).
class DesktopUrlOpener final : public UrlOpener
{
public:
    void openUrl(const QUrl &url) override;
};

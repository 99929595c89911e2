#pragma once

#include "panepages.h"
#include "panetext.h"
#include "paneview.h"

#include "client/arrivedtext.h"

#include <QVariant>

// The main window's output pane: the journal of queries and callers, shown in a PaneView. Each
// query clears it; what it held is kept for Back and Forward (PanePages), and the pane shows any
// page of the session while everything that arrives goes on to the newest.
class OutputPane : public PaneView
{
    Q_OBJECT
public:
    explicit OutputPane(QWidget *parent = nullptr);

    void appendLine(const QString &line);
    void appendArrival(const ArrivedText &arrival); // as a finger query hands it on
    // Moves the caret to the end, inserts the line and its CR LF there and leaves the caret
    // after it with nothing selected.
    void insertLineAtEnd(const QString &line);
    // A line of the program's own after text that may end inside a line (a partial answer):
    // it starts on a line of its own.
    void appendLineOnItsOwn(const QString &line);
    // The same for a line in the styles it comes with; what follows it is in the pane's own.
    void appendLineOnItsOwn(const ArrivedText &line);
    // Empties the newest page, which is what the pane shows unless the user looks back.
    void clear();
    // The most the pane's text may take before its oldest lines are dropped.
    void setMemoryLimit(qint64 bytes);

    // Back and Forward: the pages of the session, oldest first, the newest last.
    int pageCount() const { return pages.count(); }
    int shownPage() const { return pages.shown(); }
    bool showsNewestPage() const { return pages.showsNewest(); }
    bool newestPageGrewWhileAway() const { return pages.newestGrewWhileAway(); }
    QVariant pageData(int page) const { return pages.data(page); }
    // Before a query clears the pane: what the newest page holds is kept, and the newest, now
    // empty, is shown, about the query given; looking back, the pages ahead of the one shown go.
    void startNewPage(const QVariant &query);
    void showPage(int page);
    // What the newest page is about, until a query starts another.
    void setNewestPageData(const QVariant &query) { pages.setNewestData(query); }

signals:
    // Another page's text is shown: whatever reads the pane's text follows it.
    void pageShown();
    // The pages, the one shown, or (while looking back) the newest changed.
    void pagesChanged();
    // The oldest pages went, to keep within their bounds.
    void oldestPagesDropped(int count);

protected:
    void batchShown() override;

private:
    void followDroppedText(const PaneText::Origin &before);
    void keepOfferedSelectionBeforeDrop(bool mayDrop);
    template<typename Text>
    void appendReceived(Text text, const StyleChanges &changes = {});
    void forgetCaretColumnIfJoined(bool addedStartsWithLf);
    void tellDropped(int count);

    PaneText newestText; // the newest page's, which everything appended goes to
    PanePages pages {newestText, offeredSelection()};
};

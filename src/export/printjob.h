#pragma once

#include "printlayout.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class MessageBoxes;
class PrinterDevice;
class StatusLine;
class QWidget;

// Makes the printer for one job: the default printer in the program, a PDF file in tests.
using PrinterFactory = std::function<std::unique_ptr<PrinterDevice>()>;

// Prints the output pane as one document, a few lines at a time from the event loop, so the
// window repaints and the server keeps answering while a long pane prints. The text and the
// label are copied when the job starts. The status line reads "Printing Message..." and the
// pointer is the wait cursor over every window until the job ends; a failure abandons the
// document and is shown in a "Print Error" box.
class PrintJob : public QObject
{
    Q_OBJECT

public:
    PrintJob(PrinterFactory makePrinter, StatusLine &status, MessageBoxes &boxes,
             QWidget *window = nullptr, QObject *parent = nullptr);
    ~PrintJob() override;

    // Starts printing the pane under a label made of the host and user boxes. Refused, doing
    // nothing and returning false, while a job is printing.
    bool printMessage(const QString &paneText, const QString &hostBoxText,
                      const QString &userBoxText);
    bool isPrinting() const;

signals:
    // The job has ended: printed, or failed and reported.
    void finished(bool printed);

private:
    void startDocument();
    void printSlice();
    void endDocument();
    void fail();
    void restoreScreen();

    PrinterFactory m_makePrinter;
    StatusLine &m_status;
    MessageBoxes &m_boxes;
    QPointer<QWidget> m_window;

    QTimer m_slices;
    std::unique_ptr<PrinterDevice> m_printer;
    std::unique_ptr<PrintLayout::BodyLines> m_lines;
    PrintLayout::Pager m_pager;
    QString m_label;
    QString m_savedStatus;
    bool m_printing = false;
};

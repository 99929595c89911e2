/*
 * Submits a PDF file to a CUPS queue with the destination's own options and turns the outcome into
 * a text that is empty on success.
 */
#include "printqueue.h"

#include <QCoreApplication>
#include <QFile>

#include <cups/cups.h>

QString submitToPrintQueue(const QString &queue, const QString &pdfFile, const QString &title,
                           const QString &media)
{
    // "office/draft" gives the name "office" and the instance "draft"; without a slash the
    // instance is empty and goes to CUPS as null.
    const QByteArray name = queue.section(QLatin1Char('/'), 0, 0).toUtf8();
    const QByteArray instance = queue.section(QLatin1Char('/'), 1).toUtf8();

    int optionCount = 0;
    cups_option_t *options = nullptr;
    // When the destination is not found, the job is still tried without its options, and the
    // server gives the verdict.
    if (cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(),
                                             instance.isEmpty() ? nullptr : instance.constData())) {
        for (int i = 0; i < dest->num_options; ++i) {
            optionCount =
                cupsAddOption(dest->options[i].name, dest->options[i].value, optionCount, &options);
        }
        cupsFreeDests(1, dest);
    }
    // Added last because cupsAddOption() replaces an option of the same name, so the paper of the
    // layout wins over the user's default.
    if (!media.isEmpty())
        optionCount = cupsAddOption("media", media.toUtf8().constData(), optionCount, &options);

    // Creates the job, sends the document and, should the server refuse any step, cancels
    // what it had begun.
    const int job =
        cupsPrintFile2(CUPS_HTTP_DEFAULT, name.constData(), QFile::encodeName(pdfFile).constData(),
                       title.toUtf8().constData(), optionCount, options);
    cupsFreeOptions(optionCount, options);
    // Job numbers are positive; 0 means failure.
    if (job > 0)
        return QString();
    const QString reason = QString::fromUtf8(cupsLastErrorString());
    return reason.isEmpty()
               ? QCoreApplication::translate("PrintQueue", "The print server did not take the job.")
               : reason;
}

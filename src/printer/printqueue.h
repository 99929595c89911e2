#pragma once

#include <QString>

// Hands a finished PDF document to a print queue of the CUPS server through libcups, and tells
// whether the server took it.
//
// Qt's own CUPS printing sends the document when the painter ends and drops the server's
// answer, so a queue that refuses jobs looks as if it had printed. Submitting the file here
// keeps the answer: the job is created, the document sent and the server's verdict read back.
// It waits on the server, so it is called off the GUI thread.
//
// `queue` is a destination as Qt names it, "name" or "name/instance"; the options the user set
// for it (lpoptions) go with the job, and `media` (a page size name such as "A4" or "Letter"),
// when not empty, names the paper the document was laid out for. Returns an empty text when the
// server accepted the job, else the server's reason.
QString submitToPrintQueue(const QString &queue, const QString &pdfFile, const QString &title,
                           const QString &media);

/*
 * Builds the reply text from the dialog's entries and copies them into the shared values, with the
 * same tests deciding both.
 */
#include "profileentries.h"

#include "fingervalues.h"
#include "platform/trimblanks.h"

static const QString CrLf = QStringLiteral("\r\n");

// Not trimmed, unlike the other two tests: an email of one blank still gets its line.
static bool hasEmail(const ProfileEntries &entries)
{
    return !entries.email.isEmpty();
}

static bool hasHomepage(const ProfileEntries &entries)
{
    const QString trimmed = trimBlanks(entries.homepage);
    return !trimmed.isEmpty() && trimmed != QStringLiteral("http://");
}

static bool hasDescription(const ProfileEntries &entries)
{
    return !trimBlanks(entries.description).isEmpty();
}

QString dialogReply(const ProfileEntries &entries)
{
    QString reply = QStringLiteral("Name: ") + entries.name + CrLf;
    if (hasEmail(entries))
        reply += QStringLiteral("Email: ") + entries.email + CrLf;
    if (hasHomepage(entries))
        reply += QStringLiteral("WWW: ") + entries.homepage + CrLf;
    // The extra line break leaves an empty line before the description, which ends without a break
    // of its own.
    if (hasDescription(entries))
        reply += CrLf + entries.description;
    return reply;
}

void applyProfileEntries(const ProfileEntries &entries, FingerValues &values)
{
    // Built from the entries, not from the values, so a kept old email or homepage does not appear
    // in the reply.
    values.reply = dialogReply(entries);
    values.realName = entries.name;
    if (hasEmail(entries))
        values.email = entries.email;
    if (hasHomepage(entries))
        values.homepage = entries.homepage;
    if (hasDescription(entries))
        values.description = entries.description;
}

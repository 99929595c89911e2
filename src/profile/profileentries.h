#pragma once

#include <QString>

struct FingerValues;

// The four boxes of the setup dialog as the user left them.
struct ProfileEntries
{
    QString name;
    QString email;
    QString homepage;
    QString description;
};

// The reply as the setup dialog builds it: the name always, the other lines only when their
// box holds something (the homepage and the description tested with outer spaces removed, the
// homepage's bare "http://" counting as nothing); the texts go in untrimmed.
QString dialogReply(const ProfileEntries &entries);

// Takes the entries into the program-wide values: the reply is rebuilt and every value whose
// line is present changes; a value whose line is left out keeps what it held. The name must
// not be empty: the dialog refuses that before it gets here.
void applyProfileEntries(const ProfileEntries &entries, FingerValues &values);

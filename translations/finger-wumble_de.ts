<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AboutBox</name>
    <message>
        <source>A finger client and server</source>
        <translation>Ein Finger-Client und -Server</translation>
    </message>
    <message>
        <source>Free software: you may give it away and change it under the GNU General Public License, version 3 or later. Provided as it is, without warranty of any kind.</source>
        <translation>Freie Software: Sie dürfen sie unter der GNU General Public License, Version 3 oder später, weitergeben und verändern. Ohne jede Gewährleistung.</translation>
    </message>
    <message>
        <source>About....</source>
        <translation>Über....</translation>
    </message>
    <message>
        <source>Finger Wumble icon</source>
        <translation>Finger-Wumble-Symbol</translation>
    </message>
    <message>
        <source>Finger Wumble</source>
        <translation>Finger Wumble</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Email: %1</source>
        <translation>E-Mail: %1</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
</context>
<context>
    <name>AnswerHistory</name>
    <message>
        <source>Back keeps at most %1 earlier answers and %2 MiB in all: the oldest went</source>
        <translation>Zurück behält höchstens %1 frühere Antworten und %2 MiB insgesamt: die älteste wurde verworfen</translation>
    </message>
    <message>
        <source>Answer %1 of %2, new lines below</source>
        <translation>Antwort %1 von %2, neue Zeilen unten</translation>
    </message>
    <message>
        <source>Answer %1 of %2</source>
        <translation>Antwort %1 von %2</translation>
    </message>
</context>
<context>
    <name>Application</name>
    <message>
        <source>%1; not checking for a running copy</source>
        <translation>%1; ohne Prüfung auf eine bereits laufende Instanz</translation>
    </message>
    <message>
        <source>cannot check for a running copy, so not starting: %1 (set XDG_RUNTIME_DIR to a folder of yours with mode 0700)</source>
        <translation>kann nicht auf eine bereits laufende Instanz prüfen und startet daher nicht: %1 (XDG_RUNTIME_DIR auf einen eigenen Ordner mit Modus 0700 setzen)</translation>
    </message>
    <message>
        <source>the running Finger Wumble refused the query: %1</source>
        <translation>das laufende Finger Wumble hat die Abfrage abgelehnt: %1</translation>
    </message>
</context>
<context>
    <name>CallerTable</name>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Caller</source>
        <translation>Anrufer</translation>
    </message>
    <message>
        <source>Asked</source>
        <translation>Anfrage</translation>
    </message>
    <message>
        <source>Ended</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>No callers since %1</source>
        <translation>Keine Anrufer seit %1</translation>
    </message>
    <message>
        <source>1 caller</source>
        <translation>1 Anrufer</translation>
    </message>
    <message>
        <source>%1 callers</source>
        <translation>%1 Anrufer</translation>
    </message>
    <message>
        <source>%1+ addresses</source>
        <translation>%1+ Adressen</translation>
    </message>
    <message>
        <source>1 address</source>
        <translation>1 Adresse</translation>
    </message>
    <message>
        <source>%1 addresses</source>
        <translation>%1 Adressen</translation>
    </message>
    <message>
        <source>%1 from %2 since %3</source>
        <translation>%1 von %2 seit %3</translation>
    </message>
    <message>
        <source>%1, and 1 connection that asked nothing</source>
        <translation>%1 und 1 Verbindung, die nichts fragte</translation>
    </message>
    <message>
        <source>%1, and %2 connections that asked nothing</source>
        <translation>%1 und %2 Verbindungen, die nichts fragten</translation>
    </message>
    <message>
        <source>The oldest caller is no longer listed; the list keeps the last %1.</source>
        <translation>Der älteste Anrufer steht nicht mehr in der Liste; sie behält die letzten %1.</translation>
    </message>
    <message>
        <source>The oldest %1 callers are no longer listed; the list keeps the last %2.</source>
        <translation>Die ältesten %1 Anrufer stehen nicht mehr in der Liste; sie behält die letzten %2.</translation>
    </message>
    <message>
        <source>%1… (%2 characters)</source>
        <translation>%1… (%2 Zeichen)</translation>
    </message>
    <message>
        <source>being answered</source>
        <translation>wird beantwortet</translation>
    </message>
    <message>
        <source>answered</source>
        <translation>beantwortet</translation>
    </message>
    <message>
        <source>left before the whole reply</source>
        <translation>vor der ganzen Antwort gegangen</translation>
    </message>
</context>
<context>
    <name>CallersWindow</name>
    <message>
        <source>Callers</source>
        <translation>Anrufer</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Finger users on other hosts, and answer on port 79 when you are fingered.
A second start hands its QUERY to the window that already runs.</source>
        <translation>Fragt Benutzer anderer Hosts ab und beantwortet Abfragen an Sie auf Port 79.
Ein zweiter Start übergibt seine QUERY an das Fenster, das bereits läuft.</translation>
    </message>
    <message>
        <source>What to finger: host, @host, user@host, or a link finger://host, finger://host/user or finger://user@host. A user that starts with /W runs the long finger.</source>
        <translation>Was abgefragt wird: Host, @Host, Benutzer@Host oder ein Link finger://Host, finger://Host/Benutzer oder finger://Benutzer@Host. Ein Benutzer, der mit /W beginnt, startet die lange Abfrage.</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>„%1 --help“ liefert weitere Informationen.</translation>
    </message>
    <message>
        <source>one QUERY at most, %1 given</source>
        <translation>höchstens eine QUERY, %1 angegeben</translation>
    </message>
    <message>
        <source>A host may end in :port ([IPv6]:port); a port other than 79 is asked about first.</source>
        <translation>Ein Host kann auf :Port enden ([IPv6]:Port); ein anderer Port als 79 wird zuerst erfragt.</translation>
    </message>
</context>
<context>
    <name>FindBar</name>
    <message>
        <source>Find:</source>
        <translation>Suchen:</translation>
    </message>
    <message>
        <source>Match &amp;case</source>
        <translation>&amp;Groß-/Kleinschreibung beachten</translation>
    </message>
    <message>
        <source>went on from the top</source>
        <translation>oben weitergesucht</translation>
    </message>
    <message>
        <source>went on from the bottom</source>
        <translation>unten weitergesucht</translation>
    </message>
    <message>
        <source>No match</source>
        <translation>Kein Treffer</translation>
    </message>
    <message>
        <source>%1+ matches</source>
        <translation>%1+ Treffer</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>%1 of %2+</source>
        <translation>%1 von %2+</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Vorheriger</translation>
    </message>
    <message>
        <source>Previous match</source>
        <translation>Vorheriger Treffer</translation>
    </message>
    <message>
        <source>Previous match (Shift+Enter, Shift+F3)</source>
        <translation>Vorheriger Treffer (Umschalt+Eingabe, Umschalt+F3)</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Nächster</translation>
    </message>
    <message>
        <source>Next match</source>
        <translation>Nächster Treffer</translation>
    </message>
    <message>
        <source>Next match (Enter, F3)</source>
        <translation>Nächster Treffer (Eingabe, F3)</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Close the find bar</source>
        <translation>Suchleiste schließen</translation>
    </message>
    <message>
        <source>Close the find bar (Esc)</source>
        <translation>Suchleiste schließen (Esc)</translation>
    </message>
    <message>
        <source>Searching…</source>
        <translation>Suche läuft…</translation>
    </message>
</context>
<context>
    <name>FingerQuery</name>
    <message>
        <source>Connecting to %1</source>
        <translation>Verbindung zu %1 wird hergestellt</translation>
    </message>
    <message>
        <source>Connected to %1</source>
        <translation>Verbunden mit %1</translation>
    </message>
    <message>
        <source>Answer from %1 cut after %2 bytes</source>
        <translation>Antwort von %1 nach %2 Bytes abgeschnitten</translation>
    </message>
    <message>
        <source>Timed out trying to connect to %1</source>
        <translation>Zeitüberschreitung bei der Verbindung zu %1</translation>
    </message>
    <message>
        <source>Error trying to connect to %1</source>
        <translation>Fehler bei der Verbindung zu %1</translation>
    </message>
    <message>
        <source>Finger to %1 cancelled</source>
        <translation>Abfrage an %1 abgebrochen</translation>
    </message>
</context>
<context>
    <name>FingerRequest</name>
    <message>
        <source>&quot;%1&quot; names no host</source>
        <translation>„%1“ nennt keinen Host</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not an IPv6 address</source>
        <translation>„%1“ ist keine IPv6-Adresse</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a host name or address</source>
        <translation>„%1“ ist weder Hostname noch Adresse</translation>
    </message>
    <message>
        <source>&quot;%1&quot; holds a control character</source>
        <translation>„%1“ enthält ein Steuerzeichen</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a valid finger link (an IPv6 address goes in brackets: finger://[::1]/user)</source>
        <translation>„%1“ ist kein gültiger Finger-Link (eine IPv6-Adresse steht in eckigen Klammern: finger://[::1]/Benutzer)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a valid finger link</source>
        <translation>„%1“ ist kein gültiger Finger-Link</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a finger link with a &quot;?&quot; part</source>
        <translation>„%1“ ist ein Finger-Link mit einem „?“-Teil</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a finger link with a password</source>
        <translation>„%1“ ist ein Finger-Link mit einem Passwort</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not UTF-8 text once decoded</source>
        <translation>„%1“ ist nach dem Dekodieren kein UTF-8-Text</translation>
    </message>
    <message>
        <source>&quot;%1&quot; names a user twice</source>
        <translation>„%1“ nennt zweimal einen Benutzer</translation>
    </message>
    <message>
        <source>the query is empty</source>
        <translation>die Abfrage ist leer</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no finger link</source>
        <translation>„%1“ ist kein Finger-Link</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a host name: a host cannot begin with &quot;-&quot;</source>
        <translation>„%1“ ist kein Hostname: ein Host kann nicht mit „-“ beginnen</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a finger link with a &quot;#&quot; part</source>
        <translation>„%1“ ist ein Finger-Link mit einem „#“-Teil</translation>
    </message>
    <message>
        <source>the query is %1 bytes long; at most %2 are taken</source>
        <translation>die Abfrage ist %1 Byte lang; höchstens %2 werden angenommen</translation>
    </message>
</context>
<context>
    <name>FingerServerSetup</name>
    <message>
        <source>Finger Server Setup</source>
        <translation>Finger-Server einrichten</translation>
    </message>
    <message>
        <source>Enter your Finger details</source>
        <translation>Ihre Angaben für Finger-Abfragen</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Email:</source>
        <translation>E-Mail:</translation>
    </message>
    <message>
        <source>URL:</source>
        <translation>URL:</translation>
    </message>
    <message>
        <source>General Description:</source>
        <translation>Allgemeine Beschreibung:</translation>
    </message>
    <message>
        <source>When someone fingers you they will receive this information</source>
        <translation>Wer Sie per Finger abfragt, erhält diese Angaben</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Please enter your name!</source>
        <translation>Bitte geben Sie Ihren Namen ein!</translation>
    </message>
</context>
<context>
    <name>FingerWindow</name>
    <message>
        <source>Finger Wumble %1</source>
        <translation>Finger Wumble %1</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Ausgabe</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Drucken</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Selec&amp;t All</source>
        <translation>Alles aus&amp;wählen</translation>
    </message>
    <message>
        <source>&amp;Setup</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>Ser&amp;ver</source>
        <translation>&amp;Server</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Vorpel on the Web</source>
        <translation>&amp;Vorpel im Web</translation>
    </message>
    <message>
        <source>Email Vorpel</source>
        <translation>E-Mail an Vorpel</translation>
    </message>
    <message>
        <source>&amp;About Finger Wumble</source>
        <translation>Ü&amp;ber Finger Wumble</translation>
    </message>
    <message>
        <source>Loading TCP/IP &amp; System information</source>
        <translation>TCP/IP- und Systeminformationen werden geladen</translation>
    </message>
    <message>
        <source>Finger Wumble is ready for action!</source>
        <translation>Finger Wumble ist einsatzbereit!</translation>
    </message>
    <message>
        <source>&amp;Find...</source>
        <translation>&amp;Suchen...</translation>
    </message>
    <message>
        <source>Show &amp;Colours</source>
        <translation>Farben &amp;zeigen</translation>
    </message>
    <message>
        <source>&amp;Watch...</source>
        <translation>Be&amp;obachten...</translation>
    </message>
    <message>
        <source>Watch&amp;ed...</source>
        <translation>Beobachtete &amp;Abfragen...</translation>
    </message>
    <message>
        <source>No desktop notification could be shown: %1</source>
        <translation>Es konnte keine Desktop-Benachrichtigung angezeigt werden: %1</translation>
    </message>
    <message>
        <source>Export as P&amp;DF...</source>
        <translation>Als &amp;PDF exportieren...</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>Sto&amp;pp</translation>
    </message>
    <message>
        <source>&amp;Callers...</source>
        <translation>Anrufe&amp;r...</translation>
    </message>
    <message>
        <source>&amp;Notify When Fingered</source>
        <translation>Bei &amp;Fingern benachrichtigen</translation>
    </message>
    <message>
        <source>&amp;Wrap Long Lines</source>
        <translation>Lange Zeilen &amp;umbrechen</translation>
    </message>
    <message>
        <source>&amp;Back</source>
        <translation>&amp;Zurück</translation>
    </message>
    <message>
        <source>F&amp;orward</source>
        <translation>&amp;Vorwärts</translation>
    </message>
</context>
<context>
    <name>HelpCommands</name>
    <message>
        <source>No program could open this address:

%1</source>
        <translation>Kein Programm konnte diese Adresse öffnen:

%1</translation>
    </message>
</context>
<context>
    <name>HostAndPort</name>
    <message>
        <source>&quot;%1&quot; ends in &quot;:&quot; but names no port after it</source>
        <translation>„%1“ endet auf „:“, nennt danach aber keinen Port</translation>
    </message>
    <message>
        <source>&quot;%1&quot; names no port: a port is a number from 1 to 65535</source>
        <translation>„%1“ nennt keinen Port: ein Port ist eine Zahl von 1 bis 65535</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has text after its port: &quot;%2&quot;</source>
        <translation>„%1“ hat Text nach dem Port: „%2“</translation>
    </message>
    <message>
        <source>&quot;%1&quot; names port %2: a port is a number from 1 to 65535</source>
        <translation>„%1“ nennt Port %2: ein Port ist eine Zahl von 1 bis 65535</translation>
    </message>
</context>
<context>
    <name>LogFile</name>
    <message>
        <source>Finger Wumble Log.txt</source>
        <translation>Finger-Wumble-Protokoll.txt</translation>
    </message>
    <message>
        <source>Cannot save &quot;%1&quot;: %2</source>
        <translation>„%1“ kann nicht gespeichert werden: %2</translation>
    </message>
</context>
<context>
    <name>LogWriter</name>
    <message>
        <source>Cannot save &quot;%1&quot;: the system could not start the write.</source>
        <translation>„%1“ kann nicht gespeichert werden: Das System konnte das Schreiben nicht beginnen.</translation>
    </message>
</context>
<context>
    <name>MailDelivery</name>
    <message>
        <source>Unable to establish connection to SMTP server.</source>
        <translation>Die Verbindung zum SMTP-Server konnte nicht hergestellt werden.</translation>
    </message>
    <message>
        <source>Your message could not be sent.

%1</source>
        <translation>Ihre Nachricht konnte nicht gesendet werden.

%1</translation>
    </message>
    <message>
        <source>Mail server: %1, port %2
Reason: %3</source>
        <translation>Mailserver: %1, Port %2
Grund: %3</translation>
    </message>
</context>
<context>
    <name>MessageBoxes</name>
    <message>
        <source>Finger Wumble</source>
        <translation>Finger Wumble</translation>
    </message>
</context>
<context>
    <name>NotificationThrottle</name>
    <message>
        <source>%1 changed</source>
        <translation>%1 hat sich geändert</translation>
    </message>
    <message>
        <source>Fingered by %1</source>
        <translation>Gefingert von %1</translation>
    </message>
    <message>
        <source>%1 watched plans changed</source>
        <translation>%1 beobachtete Pläne haben sich geändert</translation>
    </message>
    <message>
        <source>Fingered %1 times by %2</source>
        <translation>%1-mal gefingert von %2</translation>
    </message>
    <message>
        <source>Fingered %1 times by %2 addresses</source>
        <translation>%1-mal gefingert von %2 Adressen</translation>
    </message>
</context>
<context>
    <name>OutputCommands</name>
    <message>
        <source>Print Error</source>
        <translation>Druckfehler</translation>
    </message>
    <message>
        <source>File, Export as PDF... writes the pages to a file instead.</source>
        <translation>Datei, Als PDF exportieren... schreibt die Seiten stattdessen in eine Datei.</translation>
    </message>
</context>
<context>
    <name>PaneCommands</name>
    <message>
        <source>F&amp;inger %1</source>
        <translation>%1 &amp;fingern</translation>
    </message>
    <message>
        <source>&amp;Open Link</source>
        <translation>Link ö&amp;ffnen</translation>
    </message>
    <message>
        <source>Copy Link &amp;Address</source>
        <translation>Link&amp;adresse kopieren</translation>
    </message>
</context>
<context>
    <name>PdfExport</name>
    <message>
        <source>Finger Wumble Log.pdf</source>
        <translation>Finger-Wumble-Protokoll.pdf</translation>
    </message>
</context>
<context>
    <name>PrintJob</name>
    <message>
        <source>Printing Message...</source>
        <translation>Nachricht wird gedruckt...</translation>
    </message>
    <message>
        <source>The printer failed.</source>
        <translation>Das Drucken ist fehlgeschlagen.</translation>
    </message>
</context>
<context>
    <name>PrintQueue</name>
    <message>
        <source>The print server did not take the job.</source>
        <translation>Der Druckserver hat den Auftrag nicht angenommen.</translation>
    </message>
</context>
<context>
    <name>PrinterDevice</name>
    <message>
        <source>No printer is installed.</source>
        <translation>Es ist kein Drucker eingerichtet.</translation>
    </message>
    <message>
        <source>No printer is chosen as the default printer.</source>
        <translation>Es ist kein Standarddrucker festgelegt.</translation>
    </message>
    <message>
        <source>The print job cannot be prepared: %1.</source>
        <translation>Der Druckauftrag kann nicht vorbereitet werden: %1.</translation>
    </message>
</context>
<context>
    <name>ProfileStore</name>
    <message>
        <source>The settings could not be stored.</source>
        <translation>Die Einstellungen konnten nicht gespeichert werden.</translation>
    </message>
</context>
<context>
    <name>QCommandLineParser</name>
    <message>
        <source>Displays help on commandline options.</source>
        <translation>Zeigt Hilfe zu den Kommandozeilenoptionen an.</translation>
    </message>
</context>
<context>
    <name>QSettingsStore</name>
    <message>
        <source>%1 is a file, not a folder</source>
        <translation>%1 ist eine Datei, kein Ordner</translation>
    </message>
    <message>
        <source>the folder %1 cannot be created</source>
        <translation>Der Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>the file is read-only</source>
        <translation>Die Datei ist schreibgeschützt</translation>
    </message>
    <message>
        <source>the file could not be written</source>
        <translation>Die Datei konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Cannot write the settings file %1: %2.</source>
        <translation>Die Einstellungsdatei %1 kann nicht geschrieben werden: %2.</translation>
    </message>
    <message>
        <source>Cannot write the settings file %1: a value in it cannot be written again.</source>
        <translation>Die Einstellungsdatei %1 kann nicht geschrieben werden: Ein Wert darin lässt sich nicht wieder schreiben.</translation>
    </message>
    <message>
        <source>Cannot write the settings file %1: another program keeps it locked.</source>
        <translation>Die Einstellungsdatei %1 kann nicht geschrieben werden: Ein anderes Programm hält sie gesperrt.</translation>
    </message>
    <message>
        <source>%1 is a folder</source>
        <translation>%1 ist ein Ordner</translation>
    </message>
</context>
<context>
    <name>QtPrinterDevice</name>
    <message>
        <source>The printer does not support print quality %1.</source>
        <translation>Der Drucker unterstützt die Druckqualität %1 nicht.</translation>
    </message>
    <message>
        <source>The printer does not support orientation %1.</source>
        <translation>Der Drucker unterstützt die Ausrichtung %1 nicht.</translation>
    </message>
    <message>
        <source>The printer refused the page orientation.</source>
        <translation>Der Drucker hat die Seitenausrichtung abgelehnt.</translation>
    </message>
    <message>
        <source>Only twips are supported as the printer&apos;s unit.</source>
        <translation>Als Maßeinheit des Druckers werden nur Twips unterstützt.</translation>
    </message>
    <message>
        <source>The font size %1 is not valid.</source>
        <translation>Die Schriftgröße %1 ist ungültig.</translation>
    </message>
    <message>
        <source>The line width %1 is not valid.</source>
        <translation>Die Linienbreite %1 ist ungültig.</translation>
    </message>
    <message>
        <source>The printer could not start a new page.</source>
        <translation>Der Drucker konnte keine neue Seite beginnen.</translation>
    </message>
    <message>
        <source>The printer could not finish the document.</source>
        <translation>Der Drucker konnte das Dokument nicht abschließen.</translation>
    </message>
    <message>
        <source>The printer reported an error.</source>
        <translation>Der Drucker hat einen Fehler gemeldet.</translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; did not take the job: %2</source>
        <translation>Der Drucker „%1“ hat den Auftrag nicht angenommen: %2</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; cannot be written.</source>
        <translation>Die Datei „%1“ kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; could not start a document.</source>
        <translation>Der Drucker „%1“ konnte kein Dokument beginnen.</translation>
    </message>
    <message>
        <source>the PDF document could not be started.</source>
        <translation>das PDF-Dokument konnte nicht begonnen werden.</translation>
    </message>
    <message>
        <source>Cannot save &quot;%1&quot;: %2</source>
        <translation>„%1“ kann nicht gespeichert werden: %2</translation>
    </message>
</context>
<context>
    <name>QueryRequests</name>
    <message numerus="yes">
        <source>%n queries are waiting already; try again when they have run</source>
        <translation>
            <numerusform>%n Abfrage wartet bereits; bitte erneut versuchen, wenn sie gelaufen ist</numerusform>
            <numerusform>%n Abfragen warten bereits; bitte erneut versuchen, wenn sie gelaufen sind</numerusform>
        </translation>
    </message>
    <message>
        <source>Finger to %1 cancelled</source>
        <translation>Abfrage an %1 abgebrochen</translation>
    </message>
    <message>
        <source>Finger %1 on port %2?</source>
        <translation>%1 auf Port %2 abfragen?</translation>
    </message>
    <message>
        <source>Send the finger query &quot;%1&quot; to %2 on port %3?</source>
        <translation>Die Finger-Abfrage „%1“ an %2 auf Port %3 senden?</translation>
    </message>
    <message>
        <source>Finger servers answer on port 79. This query comes from a link or from another start of the program, and a service on port %1 may read its line as a command of its own.</source>
        <translation>Finger-Server antworten auf Port 79. Diese Abfrage kommt aus einem Link oder von einem weiteren Start des Programms, und ein Dienst auf Port %1 könnte ihre Zeile als eigenen Befehl lesen.</translation>
    </message>
</context>
<context>
    <name>QueryRow</name>
    <message>
        <source>Hostname:</source>
        <translation>Hostname:</translation>
    </message>
    <message>
        <source>Username (optional):</source>
        <translation>Benutzername (optional):</translation>
    </message>
    <message>
        <source>Sh&amp;ort Finger</source>
        <translation>Finger &amp;kurz</translation>
    </message>
    <message>
        <source>Long Fi&amp;nger</source>
        <translation>Finger &amp;lang</translation>
    </message>
</context>
<context>
    <name>QuerySession</name>
    <message>
        <source>Please enter a Host name</source>
        <translation>Bitte geben Sie einen Hostnamen ein</translation>
    </message>
</context>
<context>
    <name>SaveFileDialog</name>
    <message>
        <source>The folder &quot;%1&quot; does not exist.</source>
        <translation>Der Ordner „%1“ existiert nicht.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a folder.</source>
        <translation>„%1“ ist kein Ordner.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a folder.</source>
        <translation>„%1“ ist ein Ordner.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is read-only.</source>
        <translation>Die Datei „%1“ ist schreibgeschützt.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; cannot be written.</source>
        <translation>In den Ordner „%1“ kann nicht geschrieben werden.</translation>
    </message>
</context>
<context>
    <name>SendChecks</name>
    <message>
        <source>Please give your email address.</source>
        <translation>Bitte geben Sie Ihre E-Mail-Adresse an.</translation>
    </message>
    <message>
        <source>Please enter a valid email address!</source>
        <translation>Bitte geben Sie eine gültige E-Mail-Adresse ein!</translation>
    </message>
    <message>
        <source>Please enter a message to send to Vorpel.</source>
        <translation>Bitte geben Sie eine Nachricht an Vorpel ein.</translation>
    </message>
</context>
<context>
    <name>SendForm</name>
    <message>
        <source>Let&apos;s send an email to Vorpel</source>
        <translation>Eine E-Mail an Vorpel senden</translation>
    </message>
    <message>
        <source>To:</source>
        <translation>An:</translation>
    </message>
    <message>
        <source>Subject:</source>
        <translation>Betreff:</translation>
    </message>
    <message>
        <source>From:</source>
        <translation>Von:</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Nachricht</translation>
    </message>
    <message>
        <source>&amp;Send</source>
        <translation>&amp;Senden</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>Alles aus&amp;wählen</translation>
    </message>
    <message>
        <source>Are you sure you want to disregard this message?</source>
        <translation>Möchten Sie diese Nachricht wirklich verwerfen?</translation>
    </message>
    <message>
        <source>Email Wumble 1.0</source>
        <translation>Email Wumble 1.0</translation>
    </message>
</context>
<context>
    <name>ServerIndicator</name>
    <message>
        <source>Serving on port %1</source>
        <translation>Antwortet auf Port %1</translation>
    </message>
    <message>
        <source>Not serving on port %1</source>
        <translation>Antwortet nicht auf Port %1</translation>
    </message>
    <message>
        <source>Callers get your profile (Setup, Server); File, Callers... lists them.</source>
        <translation>Anrufer erhalten Ihr Profil (Einstellungen, Server); Datei, Anrufer... listet sie auf.</translation>
    </message>
    <message>
        <source>See &quot;Port 79 for a normal user&quot; in the README.</source>
        <translation>Siehe „Port 79 for a normal user“ in der README.</translation>
    </message>
    <message>
        <source>The finger server has not started.</source>
        <translation>Der Finger-Server ist nicht gestartet.</translation>
    </message>
    <message>
        <source>Another program holds the port; it is asked for again every %1 seconds.</source>
        <translation>Ein anderes Programm belegt den Port; er wird alle %1 Sekunden erneut angefragt.</translation>
    </message>
    <message>
        <source>To serve port %1 as a normal user, install the finger-wumble package, which brings its port helper.</source>
        <translation>Um als normaler Benutzer auf Port %1 zu antworten, installieren Sie das Paket finger-wumble, das seinen Port-Helfer mitbringt.</translation>
    </message>
    <message>
        <source>The port helper could not give the port: install the finger-wumble package again.</source>
        <translation>Der Port-Helfer konnte den Port nicht geben: Installieren Sie das Paket finger-wumble erneut.</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>there is no private runtime folder for this user</source>
        <translation>für diesen Benutzer gibt es keinen privaten Laufzeitordner</translation>
    </message>
    <message>
        <source>cannot open %1: %2</source>
        <translation>%1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>cannot lock %1: %2</source>
        <translation>%1 kann nicht gesperrt werden: %2</translation>
    </message>
    <message>
        <source>Finger Wumble is running but does not answer</source>
        <translation>Finger Wumble läuft, antwortet aber nicht</translation>
    </message>
    <message>
        <source>cannot listen on %1: %2</source>
        <translation>an %1 kann nicht auf Verbindungen gewartet werden: %2</translation>
    </message>
    <message>
        <source>cannot use the folder %1: %2</source>
        <translation>der Ordner %1 ist nicht verwendbar: %2</translation>
    </message>
    <message>
        <source>%1 is a symbolic link, not a private folder</source>
        <translation>%1 ist ein symbolischer Link, kein privater Ordner</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 ist kein Ordner</translation>
    </message>
    <message>
        <source>the folder %1 belongs to another user</source>
        <translation>der Ordner %1 gehört einem anderen Benutzer</translation>
    </message>
    <message>
        <source>the folder %1 has mode %2, not 0700</source>
        <translation>der Ordner %1 hat den Modus %2, nicht 0700</translation>
    </message>
    <message>
        <source>the path of the folder %1 is too long for a socket</source>
        <translation>der Pfad des Ordners %1 ist für einen Socket zu lang</translation>
    </message>
    <message>
        <source>the request is longer than %1 bytes</source>
        <translation>die Anfrage ist länger als %1 Byte</translation>
    </message>
    <message>
        <source>the request is neither a query nor a call to show the window</source>
        <translation>die Anfrage ist weder eine Abfrage noch ein Aufruf, das Fenster zu zeigen</translation>
    </message>
    <message>
        <source>%1 is a symbolic link, not a lock file</source>
        <translation>%1 ist ein symbolischer Link, keine Sperrdatei</translation>
    </message>
</context>
<context>
    <name>SmtpClient</name>
    <message>
        <source>The mail transfer was cancelled.</source>
        <translation>Die Übertragung der E-Mail wurde abgebrochen.</translation>
    </message>
    <message>
        <source>The mail server did not answer in time.</source>
        <translation>Der Mailserver hat nicht rechtzeitig geantwortet.</translation>
    </message>
    <message>
        <source>The mail server&apos;s name could not be found.</source>
        <translation>Der Name des Mailservers wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>The mail server could not be reached.</source>
        <translation>Der Mailserver ist nicht erreichbar.</translation>
    </message>
    <message>
        <source>The connection to the mail server was lost.</source>
        <translation>Die Verbindung zum Mailserver ist abgebrochen.</translation>
    </message>
    <message>
        <source>A secure connection to the mail server could not be made.</source>
        <translation>Eine sichere Verbindung zum Mailserver kam nicht zustande.</translation>
    </message>
    <message>
        <source>The mail server could not take the message.</source>
        <translation>Der Mailserver konnte die Nachricht nicht annehmen.</translation>
    </message>
    <message>
        <source>The mail transfer could not be set up.</source>
        <translation>Die Übertragung der E-Mail konnte nicht vorbereitet werden.</translation>
    </message>
    <message>
        <source>There is no connection to the mail server.</source>
        <translation>Es besteht keine Verbindung zum Mailserver.</translation>
    </message>
    <message>
        <source>The sender&apos;s address is not one a mail server can take.</source>
        <translation>Die Absenderadresse kann kein Mailserver annehmen.</translation>
    </message>
    <message>
        <source>The recipient&apos;s address is not one a mail server can take.</source>
        <translation>Die Empfängeradresse kann kein Mailserver annehmen.</translation>
    </message>
</context>
<context>
    <name>WatchCommands</name>
    <message>
        <source>Watched answer from %1 cut after %2 bytes</source>
        <translation>Beobachtete Antwort von %1 nach %2 Bytes abgeschnitten</translation>
    </message>
    <message>
        <source>You are watching %1 queries, the most there can be. Stop one under File, Watched... first.</source>
        <translation>Sie beobachten %1 Abfragen, mehr können es nicht sein. Stoppen Sie zuerst eine unter Datei, Beobachtete Abfragen...</translation>
    </message>
    <message>
        <source>Watching %1 every minute</source>
        <translation>%1 wird jede Minute beobachtet</translation>
    </message>
    <message>
        <source>Watching %1 every %2 minutes</source>
        <translation>%1 wird alle %2 Minuten beobachtet</translation>
    </message>
    <message>
        <source>%1 changed at %2</source>
        <translation>%1 hat sich um %2 geändert</translation>
    </message>
</context>
<context>
    <name>WatchDialog</name>
    <message>
        <source>Watch</source>
        <translation>Beobachten</translation>
    </message>
    <message>
        <source>Check %1 for changes, and say when it changed.</source>
        <translation>%1 auf Änderungen prüfen und melden, wenn sich etwas geändert hat.</translation>
    </message>
    <message>
        <source>&amp;Minutes between checks:</source>
        <translation>&amp;Minuten zwischen den Prüfungen:</translation>
    </message>
</context>
<context>
    <name>WatchedDialog</name>
    <message>
        <source>not checked yet</source>
        <translation>noch nicht geprüft</translation>
    </message>
    <message>
        <source>checking now</source>
        <translation>wird gerade geprüft</translation>
    </message>
    <message>
        <source>answer kept at %1</source>
        <translation>Antwort um %1 gemerkt</translation>
    </message>
    <message>
        <source>unchanged at %1</source>
        <translation>um %1 unverändert</translation>
    </message>
    <message>
        <source>changed at %1</source>
        <translation>um %1 geändert</translation>
    </message>
    <message>
        <source>failed at %1: %2</source>
        <translation>um %1 fehlgeschlagen: %2</translation>
    </message>
    <message>
        <source>%1 (long), every %2 min: %3</source>
        <translation>%1 (lang), alle %2 Min.: %3</translation>
    </message>
    <message>
        <source>%1, every %2 min: %3</source>
        <translation>%1, alle %2 Min.: %3</translation>
    </message>
    <message>
        <source>Watched Queries</source>
        <translation>Beobachtete Abfragen</translation>
    </message>
    <message>
        <source>&amp;Watched queries:</source>
        <translation>&amp;Beobachtete Abfragen:</translation>
    </message>
    <message>
        <source>Check &amp;Now</source>
        <translation>&amp;Jetzt prüfen</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>&amp;Stoppen</translation>
    </message>
    <message>
        <source>waiting its turn</source>
        <translation>wartet, bis sie an der Reihe ist</translation>
    </message>
</context>
<context>
    <name>WebLinks</name>
    <message>
        <source>Help on the &amp;Web</source>
        <translation>Hilfe im &amp;Web</translation>
    </message>
    <message>
        <source>About Vorpel</source>
        <translation>Über Vorpel</translation>
    </message>
    <message>
        <source>Finger Wumble Homepage</source>
        <translation>Finger-Wumble-Homepage</translation>
    </message>
    <message>
        <source>Other Freestuff &amp;&amp; Downloads</source>
        <translation>Weitere Gratisprogramme &amp;&amp; Downloads</translation>
    </message>
    <message>
        <source>Search the Web</source>
        <translation>Im Web suchen</translation>
    </message>
    <message>
        <source>Go to The Land Of Vorpel </source>
        <translation>The Land Of Vorpel besuchen </translation>
    </message>
    <message>
        <source>Web: %1</source>
        <translation>Web: %1</translation>
    </message>
</context>
<context>
    <name>WindowSettings</name>
    <message>
        <source>Your profile and host history could not be saved.</source>
        <translation>Ihr Profil und Ihr Hostverlauf konnten nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Finger Wumble: %1</source>
        <translation>Finger Wumble: %1</translation>
    </message>
</context>
</TS>

/*
 * Maps errno values to German sentences through one switch. Any code not listed falls to a generic
 * sentence that carries the number, so every input, including 0 and negative values, yields a
 * text.
 */
#include "common/SystemErrors.h"

#include <cerrno>

QString SystemErrorText(int Code) {
    // Case labels must be distinct values, so an alias that equals a listed constant, such as
    // EWOULDBLOCK and EAGAIN on Linux, cannot get a case of its own; it already receives that
    // constant's text.
    switch (Code) {
    case ENOSPC:
        return QStringLiteral("Auf dem Datenträger ist nicht genug Platz.");
    // EDQUOT and ESTALE are not among the macros ISO C++ requires of <cerrno>, so the build relies
    // on the platform's errno definitions for them.
    case EDQUOT:
        return QStringLiteral("Der zugeteilte Speicherplatz (Quota) ist aufgebraucht.");
    case EFBIG:
        return QStringLiteral("Die Datei wird größer, als das System erlaubt.");
    case EACCES:
        return QStringLiteral("Zugriff verweigert: Die Berechtigung fehlt.");
    case EPERM:
        return QStringLiteral("Der Vorgang ist nicht erlaubt.");
    case EROFS:
        return QStringLiteral("Der Datenträger ist schreibgeschützt.");
    case EISDIR:
        return QStringLiteral("Das ist ein Ordner.");
    case ENOTDIR:
        return QStringLiteral("Ein Teil des Pfades ist kein Ordner.");
    case ENOENT:
        return QStringLiteral("Die Datei oder der Ordner existiert nicht.");
    case EEXIST:
        return QStringLiteral("Die Datei existiert bereits.");
    case ENAMETOOLONG:
        return QStringLiteral("Der Dateiname ist zu lang.");
    case ELOOP:
        return QStringLiteral("Zu viele symbolische Verknüpfungen (vielleicht ein Kreis).");
    case EIO:
        return QStringLiteral("Ein- oder Ausgabefehler auf dem Datenträger.");
    // EMFILE is the per-process limit on open descriptors and ENFILE the system-wide one, which is
    // why one text names the program and the other the system.
    case EMFILE:
        return QStringLiteral("Das Programm hat zu viele Dateien geöffnet.");
    case ENFILE:
        return QStringLiteral("Im System sind zu viele Dateien geöffnet.");
    case ENXIO:
        return QStringLiteral("Das Gerät oder die Adresse ist nicht erreichbar.");
    case ENODEV:
        return QStringLiteral("Das Gerät gibt es nicht.");
    case EBUSY:
        return QStringLiteral("Die Datei oder das Gerät wird gerade benutzt.");
    case ETXTBSY:
        return QStringLiteral("Die Programmdatei wird gerade ausgeführt.");
    case ESPIPE:
        return QStringLiteral("In dieser Datei kann nicht positioniert werden.");
    // EPIPE comes from writing to a pipe or socket whose reading end has been closed.
    case EPIPE:
        return QStringLiteral("Die Gegenseite hat die Verbindung geschlossen.");
    // EXDEV typically comes from renaming or hard-linking across file systems.
    case EXDEV:
        return QStringLiteral("Das geht nicht über Dateisystemgrenzen hinweg.");
    case ENOTEMPTY:
        return QStringLiteral("Der Ordner ist nicht leer.");
    case EMLINK:
        return QStringLiteral("Zu viele Verknüpfungen.");
    case EOVERFLOW:
        return QStringLiteral("Die Datei ist für diesen Vorgang zu groß.");
    case ENOMEM:
        return QStringLiteral("Nicht genug Arbeitsspeicher.");
    case EAGAIN:
        return QStringLiteral("Die Ressource ist vorübergehend nicht verfügbar.");
    case EINTR:
        return QStringLiteral("Der Vorgang wurde unterbrochen.");
    case EINVAL:
        return QStringLiteral("Ungültiges Argument.");
    case EBADF:
        return QStringLiteral("Ungültiger Dateideskriptor.");
    case ENOEXEC:
        return QStringLiteral("Die Datei ist kein ausführbares Programm.");
    case E2BIG:
        return QStringLiteral("Die Argumentliste ist zu lang.");
    case ESRCH:
        return QStringLiteral("Den Prozess gibt es nicht.");
    case ECHILD:
        return QStringLiteral("Es gibt keinen Kindprozess.");
    case EOPNOTSUPP:
        return QStringLiteral("Der Vorgang wird hier nicht unterstützt.");
    case ENOSYS:
        return QStringLiteral("Die Funktion gibt es auf diesem System nicht.");
    case ESTALE:
        return QStringLiteral("Die Datei auf dem Netzlaufwerk ist nicht mehr gültig.");
    case ETIMEDOUT:
        return QStringLiteral("Zeitüberschreitung.");
    case ENOLCK:
        return QStringLiteral("Es sind keine Dateisperren mehr verfügbar.");
    case ECANCELED:
        return QStringLiteral("Der Vorgang wurde abgebrochen.");
    // Unlisted codes, 0 included, give for example "Systemfehler Nummer 0.", so the caller still
    // gets a sentence ending with a full stop.
    default:
        return QStringLiteral("Systemfehler Nummer %1.").arg(Code);
    }
}

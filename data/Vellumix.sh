#!/bin/sh
# Vellumix.sh - die Batch-Datei der Benutzer-Scripte.
# Ein Script ruft sie mit Editor.RunConsoleBatchTool('befehl argumente') auf; die Ausgabe erscheint
# im Ausgabebereich von Vellumix, Eingaben dort gehen an das laufende Programm.

befehl="$1"
[ $# -gt 0 ] && shift

case "$befehl" in
    zaehlen)
        # Zeilen, Wörter und Zeichen einer Datei.
        for datei in "$@"; do
            printf '%s\n' "$datei"
            printf '  Zeilen: %s\n' "$(wc -l < "$datei")"
            printf '  Wörter: %s\n' "$(wc -w < "$datei")"
            printf '  Zeichen: %s\n' "$(wc -m < "$datei")"
        done
        ;;
    liste)
        # Inhalt eines Ordners.
        ls -l -- "${1:-.}"
        ;;
    suche)
        # Zeilen mit einem Suchtext in den Dateien eines Ordners: suche TEXT [ORDNER]
        grep -rn -- "$1" "${2:-.}"
        ;;
    datum)
        date '+%d.%m.%Y %H:%M:%S'
        ;;
    hilfe|"")
        echo "Vellumix.sh - Befehle:"
        echo "  zaehlen DATEI...      Zeilen, Wörter und Zeichen zählen"
        echo "  liste [ORDNER]        Ordnerinhalt anzeigen"
        echo "  suche TEXT [ORDNER]   Text in Dateien suchen"
        echo "  datum                 Datum und Uhrzeit"
        ;;
    *)
        echo "Unbekannter Befehl: $befehl (\"hilfe\" zeigt die Befehle)" >&2
        exit 1
        ;;
esac

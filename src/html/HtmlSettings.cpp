/*
 * Keeps one settings object, created on first use, and places the catalogue file in ProgramFolder.
 */
#include "html/HtmlSettings.h"

#include "platform/Instance.h"

THtmlSettings& HtmlSettings() {
    static THtmlSettings settings;
    return settings;
}

QString MetaTagCatalogueFile() {
    return ProgramFolder() + QLatin1Char('/') + MetaTagCatalogueName();
}

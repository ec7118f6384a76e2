/*
 * Renders the editor model as a commissioning record in two forms with the same content: a heading
 * built by head from the language texts, the station and the time, then each group with its items'
 * names and values. html escapes every inserted text and puts each group in its own two-column
 * table. text writes one indented "name = value" line per item, with each group caption after a
 * blank line. valueText adds the out-of-range mark before the changed mark, so an item can carry
 * both.
 */
#include "params/param_printout.h"

#include "foundation/language.h"
#include "params/param_texts.h"

namespace param_printout {

namespace {

struct Head
{
    QString title, station, date, firmware;
};

// An offline station gets the offline text in place of its link and device address. The time is
// formatted as dd.MM.yyyy HH:mm whatever the language.
Head head(const ParameterEditorModel& model, const PrintoutStation& station, const QDateTime& when)
{
    const CLanguage& l = model.language();
    return {l.text(param_text::kPrintTitle),
            station.online
                ? l.text(param_text::kPrintStation).arg(station.link).arg(station.deviceAddress)
                : l.text(param_text::kPrintOffline),
            l.text(param_text::kPrintDate).arg(when.toString(QStringLiteral("dd.MM.yyyy HH:mm"))),
            l.text(param_text::kPrintFirmware).arg(model.firmwareVersion())};
}

// The value with the marks the grid shows: not yet written, out of range.
QString valueText(const CValueMinMaxSubProp& it, const CLanguage& l)
{
    QString v = it.FormatProperty();
    // The marks are appended in brackets after the formatted value, out-of-range first.
    if (!it.inRange())
        v += QStringLiteral(" (") + l.text(param_text::kOutOfRangeMark) + u')';
    if (it.IsChanged())
        v += QStringLiteral(" (") + l.text(param_text::kPrintChanged) + u')';
    return v;
}

} // namespace

QString html(const ParameterEditorModel& model, const PrintoutStation& station,
             const QDateTime& when)
{
    const CLanguage& l = model.language();
    const Head h = head(model, station, when);
    // Every text inserted into the markup is HTML-escaped, including the language texts, so a '<'
    // in a name or caption cannot break the table.
    QString out = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>") +
                  h.title.toHtmlEscaped() + QStringLiteral("</title></head><body>\n<h1>") +
                  h.title.toHtmlEscaped() + QStringLiteral("</h1>\n<p>") +
                  h.station.toHtmlEscaped() + QStringLiteral("<br>") + h.date.toHtmlEscaped() +
                  QStringLiteral("<br>") + h.firmware.toHtmlEscaped() + QStringLiteral("</p>\n");
    for (int g = 0; g < model.groupCount(); ++g) {
        // Each group opens with its caption and a header row taken from the compare-parameter and
        // value texts.
        out += QStringLiteral("<h2>") + model.groupCaption(g).toHtmlEscaped() +
               QStringLiteral("</h2>\n<table border=\"1\" cellpadding=\"3\">\n<tr><th>") +
               l.text(param_text::kCompareParameter).toHtmlEscaped() + QStringLiteral("</th><th>") +
               l.text(param_text::kPrintValue).toHtmlEscaped() + QStringLiteral("</th></tr>\n");
        for (int i = model.groupBegin(g); i < model.groupEnd(g); ++i) {
            const CValueMinMaxSubProp& it = model.item(i);
            out += QStringLiteral("<tr><td>") + it.name().toHtmlEscaped() +
                   QStringLiteral("</td><td>") + valueText(it, l).toHtmlEscaped() +
                   QStringLiteral("</td></tr>\n");
        }
        out += QStringLiteral("</table>\n");
    }
    out += QStringLiteral("</body></html>\n");
    return out;
}

QString text(const ParameterEditorModel& model, const PrintoutStation& station,
             const QDateTime& when)
{
    const CLanguage& l = model.language();
    const Head h = head(model, station, when);
    // The plain text form inserts its texts unescaped, one heading line each.
    QString out = h.title + u'\n' + h.station + u'\n' + h.date + u'\n' + h.firmware + u'\n';
    for (int g = 0; g < model.groupCount(); ++g) {
        // A blank line separates each group from the lines before it.
        out += u'\n' + model.groupCaption(g) + u'\n';
        for (int i = model.groupBegin(g); i < model.groupEnd(g); ++i) {
            const CValueMinMaxSubProp& it = model.item(i);
            out +=
                QStringLiteral("  ") + it.name() + QStringLiteral(" = ") + valueText(it, l) + u'\n';
        }
    }
    return out;
}

} // namespace param_printout

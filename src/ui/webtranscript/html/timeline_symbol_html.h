#pragma once

#include <QString>

// The masked picture span that precedes a timeline item, a worked separator's label and other page
// rows. Pure; any thread.
namespace TimelineSymbolHtml {

// `<span class="timeline-symbol" style="--cv-symbol-mask: url(<url>);" aria-hidden="true"></span>`
// for one of the page's own data URLs (base64, nothing to escape).
QString symbolSpanHTML(const QString &dataURL);

// The span of a timeline symbol by name; empty when the symbol has no picture.
QString timelineSymbolHTML(const QString &symbolName);

} // namespace TimelineSymbolHtml

#pragma once

#include <QString>
#include <QStringView>

// The token terrain's page: the stored template with the peaks' JSON and the overlay's texts in its
// two data blocks and its drawing script after them. The page runs nothing but that script (its
// content policy names the script's hash and allows no request of any kind), and a text placed in
// a data block has every "<" written as \u003c, so no title can end the block or start markup,
// whatever it holds. Any thread.
namespace TerrainPageDocument {

// The page for the peaks' JSON (the text as given, also when it is not JSON: the page says so).
QString html(QStringView peaksJson);

// The text with every "<" written as the JSON escape \u003c: the same JSON value, safe inside a
// script element.
QString scriptSafe(QStringView json);

} // namespace TerrainPageDocument

#pragma once
// PDF files of a Document (Page.h) drawn with cairo, the text shaped and laid out by Pango.
// Qt's PDF writer keeps no text for glyphs that stand for a ligature (the lam-alef of the Arabic
// print fonts), so a PDF it writes cannot be searched or copied; cairo writes each glyph's text
// from Pango's cluster map, ligatures included. ReportRenderer::writePdf writes its files with
// this; printers and page images stay on QPainter (ReportRenderer.h), and both draw the same items
// at the same places: fonts, sizes, baselines and line breaks come from the page model's measures.
//
//   QString error;
//   const QByteArray pdf = kv::tools::renderPdf(doc, &error);   // empty on failure
//
// Needs a QGuiApplication (the text measures of Page.h).
#include "tools/Page.h"
#include <QByteArray>
#include <QString>

namespace kv::tools {

// The whole PDF file, pages in order, the document's title in its metadata. An empty array and
// `*error` set when cairo fails.
QByteArray renderPdf(const Document& doc, QString* error = nullptr);

} // namespace kv::tools

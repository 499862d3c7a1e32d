/*
 * Keeps the barcode label's settings as seven text lines in a file beside the program, and lays
 * out one label page. readLabelSettings starts from a default LabelSettings and replaces only the
 * lines that are present, non-blank and short enough. writeLabelSettings writes the same seven
 * fields back in the same order. placement() turns the four position strings into whole numbers,
 * and labelDocument uses them, scaled by labelUnitMm, to place the symbol image under the
 * description.
 */
#include "tools/BarcodeLabel.h"

#include "core/Paths.h"
#include "core/SafeFile.h"

#include <QFile>
#include <QStringList>

namespace kv::tools {

namespace {

// Only the first kMaxFileBytes bytes are read; anything after them is ignored.
constexpr qint64 kMaxFileBytes = 4096; // seven short lines; anything bigger is not ours

// Leading and trailing spaces are trimmed before parsing: " 12 " gives 12, while "1.5" or "" give
// nullopt.
std::optional<int> whole(const QString& s)
{
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

} // namespace

// Only the four placement fields return to their defaults; module, angle and sLeft keep their
// current values.
void LabelSettings::resetPlacement()
{
    const LabelSettings d;
    left = d.left;
    top = d.top;
    width = d.width;
    height = d.height;
}

// The placement is all or nothing: one field that is not a whole number makes the whole result
// nullopt.
std::optional<LabelPlacement> LabelSettings::placement() const
{
    const auto l = whole(left), t = whole(top), w = whole(width), h = whole(height);
    if (!l || !t || !w || !h)
        return std::nullopt;
    return LabelPlacement{*l, *t, *w, *h};
}

QString labelSettingsFile()
{
    return core::programFile(QStringLiteral("BCParam.txt"));
}

LabelSettings readLabelSettings(const QString& path)
{
    LabelSettings s;
    QFile f(path);
    // A file that cannot be opened, for example because it does not exist yet, yields the
    // defaults.
    if (!f.open(QIODevice::ReadOnly))
        return s;
    const QByteArray bytes = f.read(kMaxFileBytes);
    if (bytes.contains('\0'))
        return s; // not a text file
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    QString* fields[] = {&s.left, &s.top, &s.module, &s.width, &s.height, &s.angle, &s.sLeft};
    // A limit of 0 means no truncation, which applies only to module.
    const int limits[] = {labelLeftMax, labelTopMax, 0, labelWidthMax, labelHeightMax, labelAngleMax, labelSLeftMax};
    for (int i = 0; i < 7 && i < lines.size(); ++i) {
        QString v = lines[i].trimmed();
        if (v.isEmpty())
            continue; // a blank line keeps the default
        if (limits[i] > 0 && v.size() > limits[i])
            v.truncate(limits[i]);
        // After truncation, any field other than module that is still longer than 16 characters is
        // skipped and keeps its default.
        if (i != 2 && v.size() > 16)
            continue;
        *fields[i] = v;
    }
    return s;
}

bool writeLabelSettings(const QString& path, const LabelSettings& s)
{
    const QStringList lines = {s.left, s.top, s.module, s.width, s.height, s.angle, s.sLeft};
    // Every line, the last included, ends with a newline. Success is reported only when writeFile
    // returns an empty string.
    return core::writeFile(path, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()).isEmpty();
}

Document labelDocument(const QString& description, const QImage& symbol, const LabelPlacement& place)
{
    Document doc;
    doc.setup = PageSetup::custom(labelWidthMm, labelHeightMm);
    doc.title = description;
    Page& p = doc.addPage();
    const QFont font = printFont(12);
    // The description across the label near the top, broken at spaces.
    const double line = lineHeightMm(font);
    // The box is about one line high, but wrap is set so that a long description breaks at spaces.
    TextItem& t = p.text(QRectF(2, 0.5, labelWidthMm - 4, line * 1.05), description, font,
                         Qt::AlignHCenter | Qt::AlignTop);
    t.wrap = true;
    if (!symbol.isNull())
        p.image(QRectF(place.left * labelUnitMm, place.top * labelUnitMm, place.width * labelUnitMm,
                       place.height * labelUnitMm),
                symbol);
    return doc;
}

} // namespace kv::tools

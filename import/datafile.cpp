#include "datafile.h"

#include "link/metercodec.h"
#include "platform/cp1251.h"
#include "platform/database.h"

#include <cmath>

namespace datafile {

QString describe(const FileProblem &problem, const QString &filePath)
{
    QString text = problem.message + QStringLiteral("\nФайл: ") + filePath;
    if (problem.line >= 0)
        text += QStringLiteral("\nСтрока: ") + QString::number(problem.line + 1);
    return text;
}

namespace {
char16_t unit(QChar c) { return c.unicode(); }
char16_t unit(char c) { return static_cast<unsigned char>(c); }
bool isBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

// Hands each line of `text` to `line` as its position and length, without
// its break (CR LF, LF or CR); a break after the last line gives no empty
// line.
template <typename Text, typename Line> void forEachLine(Text text, Line line)
{
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = unit(text[i]);
        if (!isBreak(c))
            continue;
        line(start, i - start);
        if (c == u'\r' && i + 1 < n && unit(text[i + 1]) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        line(start, n - start);
}
} // namespace

QStringList splitLines(const QString &text)
{
    QStringList lines;
    forEachLine(QStringView(text), [&](qsizetype start, qsizetype size) { lines << text.mid(start, size); });
    return lines;
}

FileLines::FileLines(const QByteArray &bytes) : m_bytes(bytes)
{
    forEachLine(QByteArrayView(m_bytes), [this](qsizetype start, qsizetype) { m_starts.push_back(start); });
}

QString FileLines::at(qsizetype i) const
{
    // A line ends at the first break after its start, or with the file.
    const QByteArrayView rest = QByteArrayView(m_bytes).sliced(m_starts.at(size_t(i)));
    qsizetype size = 0;
    while (size < rest.size() && !isBreak(unit(rest[size])))
        ++size;
    return cp1251::decode(rest.first(size));
}

QStringList FileLines::first(qsizetype n) const
{
    QStringList lines;
    for (qsizetype i = 0; i < qMin(n, size()); ++i)
        lines << at(i);
    return lines;
}

int recordLinesPerGroup(float version)
{
    if (version < 1.0f)
        return 0;
    return version < 2.0f ? 1 : 2;
}

namespace {

// A decimal integer as the header writes it; -1 marks an unreadable value.
std::optional<int> decimalValue(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v == -1)
        return std::nullopt;
    return v;
}

// The code of a du line written as "0x" and two hex digits at its end.
std::optional<int> flowScaleCode(const QString &line)
{
    if (!line.right(4).startsWith(QLatin1String("0x")))
        return std::nullopt;
    const auto code = codec::hexValue(line.right(2));
    return code ? std::optional<int>(int(*code)) : std::nullopt;
}

struct HeaderReader {
    const QStringList &lines;
    FileProblem problem;

    // The line when it holds the key; otherwise notes the message.
    std::optional<QString> keyed(int line, const char *key, const QString &missing)
    {
        const QString &text = lines.at(line);
        if (!text.contains(QLatin1String(key))) {
            problem = {missing, line};
            return std::nullopt;
        }
        return text;
    }
};

} // namespace

HeaderResult readHeader(const QStringList &lines)
{
    if (lines.size() < kFirstSectionLine)
        return {std::nullopt, {QStringLiteral("Нет необходимых записей в файле"), int(lines.size())}};

    HeaderReader r{lines, {}};
    DataFileHeader h;
    h.name = lines.at(0);
    h.adress = lines.at(1);
    const auto bad = [&r]() { return HeaderResult{std::nullopt, r.problem}; };

    const auto count = r.keyed(2, "Count RK-52 ", QStringLiteral("Не обнаружен заводской номер"));
    if (!count)
        return bad();
    h.zavnom = count->right(8);
    // The number names the meter's tables: refuse it before it names one.
    if (!db::isValidFactoryNumber(h.zavnom))
        return {std::nullopt, {QStringLiteral("Неверный заводской номер: ") + h.zavnom, 2}};

    const auto number = r.keyed(5, "Number abonent ", QStringLiteral("Не обнаружен № абонента"));
    if (!number)
        return bad();
    const auto nomer = decimalValue(number->right(2));
    if (!nomer)
        return {std::nullopt, {QStringLiteral("файл поврежден"), 5}};
    h.nomer = *nomer;

    const auto time = r.keyed(3, "Operating Time ", QStringLiteral("Не обнаружено время наработки"));
    if (!time)
        return bad();
    h.vnar = time->right(6);

    const auto variant = r.keyed(4, "Variant Heat ", QStringLiteral("Не обнаружен вариант расчета тепла"));
    if (!variant)
        return bad();
    h.variantText = variant->right(2);
    const auto variantValue = decimalValue(h.variantText);
    if (!variantValue)
        return {std::nullopt, {QStringLiteral("Файл поврежден"), 4}};
    h.variant = *variantValue;

    const auto version = r.keyed(6, "Version ", QStringLiteral("Не обнаружен номер версии прибора"));
    if (!version)
        return bad();
    h.versionText = version->right(3);
    bool versionOk = false;
    h.version = h.versionText.trimmed().toFloat(&versionOk);
    // "nan" and "inf" read as floats but are no version.
    if (!versionOk || !std::isfinite(h.version))
        return {std::nullopt, {QStringLiteral("Ошибочный номер версии прибора"), 6}};

    const auto du1 = r.keyed(7, "du1=", QStringLiteral("Не извнстен du1"));
    if (!du1)
        return bad();
    if (!codec::hexValue(du1->right(2)))
        return {std::nullopt, {QStringLiteral("Ошибочный du1"), 7}};
    h.flowScaleCodes.du1 = flowScaleCode(*du1);
    // A file without du2 still imports; a du2 that is there must be hex.
    if (lines.at(8).contains(QLatin1String("du2="))) {
        if (!codec::hexValue(lines.at(8).right(2)))
            return {std::nullopt, {QStringLiteral("Ошибочный du2"), 8}};
        h.flowScaleCodes.du2 = flowScaleCode(lines.at(8));
    }

    const auto tcw = r.keyed(9, "TCW", QStringLiteral("Ошибка в файле"));
    if (!tcw)
        return bad();
    h.tcw = (h.variant == 2 || h.variant == 3) ? QStringLiteral("XX") : tcw->right(2);
    const auto flag = r.keyed(10, "flag", QStringLiteral("Ошибка в файле"));
    if (!flag)
        return bad();
    h.flag = flag->right(2);

    const QString &marker = lines.at(11);
    if (marker.contains(QLatin1String("sut. archiv")))
        h.firstSection = Section::Daily;
    else if (marker.contains(QLatin1String("chas. archiv")))
        h.firstSection = Section::Hourly;
    else
        return {std::nullopt, {QStringLiteral("Не известен тип архива"), 11}};
    return {h, {}};
}

} // namespace datafile

/*
 * Parses the test meter's scenario text into a MeterScenario and applies it to a TestMeter. Each
 * line's first word picks a handler from one keyword table. Built-in statements are in that table
 * from the start, and other files add theirs through registerKeyword before parsing. Handlers
 * change the scenario in place and report a reason, and parse stops at the first line that fails.
 */
#include "meterscenario.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace {
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

std::optional<int> decimal(const QString &word)
{
    bool ok = false;
    const int v = word.toInt(&ok, 10);
    return ok ? std::optional<int>(v) : std::nullopt;
}

std::optional<int> address(const QString &word)
{
    bool ok = false;
    const int v = word.toInt(&ok, 16);
    // Addresses are hexadecimal and limited to 64 KiB: "FFFF" passes and "10000" fails.
    return ok && v >= 0 && v <= 0xFFFF ? std::optional<int>(v) : std::nullopt;
}

bool isHexBytes(const QString &text)
{
    // Accepts only a non-empty, even count of hex digits, so "ABC" is rejected.
    static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})+$"));
    return hex.match(text).hasMatch();
}

bool oneNumber(const QStringList &args, int &out, QString *error)
{
    const auto v = args.size() == 1 ? decimal(args[0]) : std::nullopt;
    if (!v)
        return fail(error, QStringLiteral("one decimal number expected"));
    out = *v;
    return true;
}

MeterScenario::Handler registerStatement(QChar letter)
{
    return [letter](MeterScenario &s, const QStringList &args, QString *error) {
        const auto a = args.size() == 2 ? address(args[0]) : std::nullopt;
        if (!a || !isHexBytes(args[1]))
            return fail(error, QStringLiteral("address and hex bytes expected"));
        // 'J' takes any number of bytes from the address on, while 'K' and 'L' need exactly ten
        // hex digits, one register.
        if (letter == QLatin1Char('J')) {
            s.memory.writeHex(*a, args[1]);
        } else {
            if (args[1].size() != 10)
                return fail(error, QStringLiteral("a register holds 5 bytes"));
            s.memory.setRegisterHex(letter, *a, args[1]);
        }
        return true;
    };
}

bool parseFault(MeterScenario &s, const QStringList &args, QString *error)
{
    static const QHash<QString, MeterFault::Kind> kinds = {
        {QStringLiteral("silence"), MeterFault::Kind::Silence},
        {QStringLiteral("short"), MeterFault::Kind::ShortReply},
        {QStringLiteral("extra"), MeterFault::Kind::ExtraBytes},
        {QStringLiteral("garbled-echo"), MeterFault::Kind::GarbledEcho},
        {QStringLiteral("shifted-echo"), MeterFault::Kind::ShiftedEcho},
        {QStringLiteral("lowercase"), MeterFault::Kind::LowerCaseHex},
        {QStringLiteral("stall"), MeterFault::Kind::Stall},
    };
    if (args.isEmpty() || !kinds.contains(args[0]))
        return fail(error, QStringLiteral("unknown fault"));
    MeterFault f;
    f.kind = kinds.value(args[0]);
    // Name-value pairs follow the kind: "stall every 3 ms 50" passes, while "stall every" fails.
    if ((args.size() - 1) % 2 != 0)
        return fail(error, QStringLiteral("fault options come in pairs"));
    for (int i = 1; i < args.size(); i += 2) {
        const QString &key = args[i];
        // Only the address option is hexadecimal, and a repeated option keeps its last value.
        const auto value = key == QLatin1String("address") ? address(args[i + 1]) : decimal(args[i + 1]);
        if (!value)
            return fail(error, QStringLiteral("bad value for ") + key);
        if (key == QLatin1String("times"))
            f.times = *value;
        else if (key == QLatin1String("address"))
            f.address = *value;
        else if (key == QLatin1String("every"))
            f.stallEvery = *value;
        else if (key == QLatin1String("ms"))
            f.stallMs = *value;
        else
            return fail(error, QStringLiteral("unknown fault option ") + key);
    }
    // Each fault statement adds one more fault in scenario order; none replaces another.
    s.faults << f;
    return true;
}

QHash<QString, MeterScenario::Handler> &keywords()
{
    // A function-local static, so the table exists at the first registerKeyword call whatever
    // order other files register in. Keywords are case-sensitive, and registerKeyword replaces a
    // handler of the same name.
    static QHash<QString, MeterScenario::Handler> table = {
        {QStringLiteral("nomer"),
         [](MeterScenario &s, const QStringList &a, QString *e) { return oneNumber(a, s.nomer, e); }},
        {QStringLiteral("controller"),
         [](MeterScenario &s, const QStringList &a, QString *e) { return oneNumber(a, s.controllerLine, e); }},
        {QStringLiteral("baud"),
         [](MeterScenario &s, const QStringList &a, QString *e) { return oneNumber(a, s.baud, e); }},
        {QStringLiteral("echo"),
         [](MeterScenario &s, const QStringList &a, QString *e) {
             if (a.size() != 1 || (a[0] != QLatin1String("on") && a[0] != QLatin1String("off")))
                 return fail(e, QStringLiteral("on or off expected"));
             s.echo = a[0] == QLatin1String("on");
             return true;
         }},
        {QStringLiteral("K"), registerStatement(QLatin1Char('K'))},
        {QStringLiteral("L"), registerStatement(QLatin1Char('L'))},
        {QStringLiteral("J"), registerStatement(QLatin1Char('J'))},
        {QStringLiteral("fault"), parseFault},
    };
    return table;
}
} // namespace

void MeterScenario::registerKeyword(const QString &keyword, Handler handler)
{
    keywords().insert(keyword, std::move(handler));
}

std::optional<MeterScenario> MeterScenario::parse(const QString &text, QString *error)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    MeterScenario s;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The line was trimmed, so splitting on runs of whitespace yields no empty words. The
        // keyword is taken off, and the handler sees only its arguments.
        QStringList words = line.split(blanks);
        const QString keyword = words.takeFirst();
        const auto handler = keywords().constFind(keyword);
        // why starts as the unknown-statement reason, and handlers overwrite it through their
        // error pointer. Line numbers count from 1 and include blank and comment lines.
        QString why = QStringLiteral("unknown statement ") + keyword;
        if (handler == keywords().cend() || !(*handler)(s, words, &why)) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(i + 1).arg(why);
            return std::nullopt;
        }
    }
    return s;
}

std::optional<MeterScenario> MeterScenario::fromFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return parse(QString::fromUtf8(file.readAll()), error);
}

void MeterScenario::applyTo(TestMeter &meter) const
{
    meter.setNetworkNumber(nomer);
    meter.setEcho(echo);
    meter.setControllerLine(controllerLine);
    meter.setCharacterBaud(baud);
    meter.setMemory(memory);
    meter.clearFaults();
    for (const MeterFault &f : faults)
        meter.addFault(f);
}

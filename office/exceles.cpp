/*
 * Drives a spreadsheet office over its UNO bridge to build, read and show workbooks. The exceles
 * constructor reaches an office on the configured pipe, or starts one and polls until it answers,
 * and each later method runs its office calls through guarded, which turns the office's exceptions
 * into AutomationError. Impl holds the context, the desktop, the current workbook and the current
 * worksheet. A workbook must be opened or created, and a sheet selected or added, before the cell
 * methods, which find cells by name through Impl::range. The process-wide connection and
 * shownFiles outlive each wrapper, so QuitExcel and releaseLocks can stop the started office and
 * remove the lock files it left.
 */
#include "exceles.h"

#include "office/officelog.h"
#include "office/officesettings.h"
#include "office/startedoffice.h"
#include "platform/messages.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include <com/sun/star/awt/FontDescriptor.hpp>
#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/awt/Toolkit.hpp>
#include <com/sun/star/awt/XDevice.hpp>
#include <com/sun/star/awt/XFont.hpp>
#include <com/sun/star/awt/XToolkit2.hpp>
#include <com/sun/star/awt/XTopWindow.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/configuration/theDefaultProvider.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameReplace.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XFrames.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/frame/XTitle.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSheetCellRange.hpp>
#include <com/sun/star/sheet/XSheetOperation.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/BorderLine.hpp>
#include <com/sun/star/table/BorderLine2.hpp>
#include <com/sun/star/table/BorderLineStyle.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/CellHoriJustify.hpp>
#include <com/sun/star/table/CellVertJustify2.hpp>
#include <com/sun/star/table/TableBorder2.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/util/XChangesBatch.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XFlushable.hpp>
#include <com/sun/star/util/XMergeable.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>
#include <com/sun/star/util/XProtectable.hpp>
#include <cppuhelper/bootstrap.hxx>

namespace css = ::com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

namespace {

// Also the limit of the constructor's polling of the pipe after a start; an office still silent
// after it is stopped.
constexpr int kStartSeconds = 60; // a first start builds a fresh profile

// Twips (1/1440 inch) and the 1/100 mm of the office's lengths.
sal_Int32 twipsToHmm(double twips) { return sal_Int32(std::lround(twips * 127.0 / 72.0)); }
// The inverse of twipsToHmm, rounded to whole twips: 2540 hmm, one inch, gives 2540 * 72 / 127 =
// 1440 twips.
double hmmToTwips(sal_Int32 hmm) { return std::round(hmm * 72.0 / 127.0); }

// Both sides hold UTF-16, so the code units are taken over by count with no conversion; passing
// the length keeps embedded nulls.
OUString ou(const QString &s) { return OUString(reinterpret_cast<const sal_Unicode *>(s.utf16()), s.size()); }
// The inverse of ou, again a plain copy of UTF-16 code units.
QString qs(const OUString &s) { return QString(reinterpret_cast<const QChar *>(s.getStr()), s.getLength()); }

// A relative path is made absolute against the current directory, then written as a file URL with
// spaces and non-ASCII characters percent-encoded, the form the office's load and store calls
// take.
OUString fileUrl(const QString &file)
{
    return ou(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded));
}

// File URLs come back as local paths; any other URL, such as a factory URL or an empty one, is
// returned as its text unchanged.
QString localPath(const OUString &url)
{
    const QUrl u(qs(url));
    return u.isLocalFile() ? u.toLocalFile() : qs(url);
}

css::beans::PropertyValue property(const char *name, const Any &value)
{
    css::beans::PropertyValue p;
    p.Name = OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

// Packs the listed properties into the sequence the office's load and store calls take; an empty
// list gives an empty sequence.
Sequence<css::beans::PropertyValue> properties(std::initializer_list<css::beans::PropertyValue> list)
{
    return Sequence<css::beans::PropertyValue>(list.begin(), sal_Int32(list.size()));
}

// Bijective base 26 over a zero-based column: column 0 gives c = 1, "A"; column 27 gives c = 28,
// first 'B' from 27 % 26 = 1, then c = 1 gives 'A', so "AB".
QString columnLetters(sal_Int32 column)
{
    QString letters;
    for (sal_Int32 c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

// Zero-based column and row to a cell name: (0, 0) gives "A1", (27, 4) gives "AB5".
QString address(sal_Int32 column, sal_Int32 row) { return columnLetters(column) + QString::number(row + 1); }

// Days since the spreadsheet's null date, as date cells hold them.
double dateSerial(const QDate &date) { return QDate(1899, 12, 30).daysTo(date); }

// Only ASCII 0 to 9 count, so a sign, a decimal point or a blank keeps a text a text; an empty
// text is never a number.
bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// A value as a cell takes it; a text of digits is read as a number, as a
// spreadsheet reads typed input.
Any cellAny(const QVariant &v, bool &isDate)
{
    // Reset first, so the caller can read the flag afresh for every cell.
    isDate = false;
    // An invalid or null variant becomes an empty text.
    if (!v.isValid() || v.isNull())
        return Any(OUString());
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString text = v.toString();
        // A text such as "007" is stored as the number 7, as typed input would be.
        if (allDigits(text))
            return Any(text.toDouble());
        return Any(ou(text));
    }
    case QMetaType::QDate:
        isDate = true;
        return Any(dateSerial(v.toDate()));
    // The time of day is dropped; only the date goes into the serial.
    case QMetaType::QDateTime:
        isDate = true;
        return Any(dateSerial(v.toDateTime().date()));
    // Numbers and booleans go in as doubles, true as 1.0; a type QVariant cannot convert gives 0.
    default:
        return Any(v.toDouble());
    }
}

// Turns a property value into a QVariant for CellProperty; types without a mapping give an invalid
// QVariant.
QVariant plainValue(const Any &any)
{
    switch (any.getValueTypeClass()) {
    case css::uno::TypeClass_BOOLEAN:
        // Read through the raw pointer because sal_Bool is one byte.
        return *static_cast<const sal_Bool *>(any.getValue()) != 0;
    case css::uno::TypeClass_ENUM:
        // An enum is returned as its 32-bit value, read through the raw pointer, since get<> does
        // not take an enum as sal_Int32.
        return int(*static_cast<const sal_Int32 *>(any.getValue()));
    case css::uno::TypeClass_STRING:
        return qs(any.get<OUString>());
    case css::uno::TypeClass_FLOAT:
        return double(any.get<float>());
    case css::uno::TypeClass_DOUBLE:
        return any.get<double>();
    case css::uno::TypeClass_BYTE:
    // The smaller integer kinds and LONG widen to sal_Int32 through get<>.
    case css::uno::TypeClass_SHORT:
    case css::uno::TypeClass_UNSIGNED_SHORT:
    case css::uno::TypeClass_LONG:
        return int(any.get<sal_Int32>());
    // Only a struct the Any can extract as BorderLine yields a number, the sum of its two widths:
    // outer 26 and inner 0 give 26. Any other struct gives an invalid QVariant.
    case css::uno::TypeClass_STRUCT: {
        css::table::BorderLine line;
        if (any >>= line)
            return int(line.OuterLineWidth + line.InnerLineWidth);
        return {};
    }
    default:
        return {};
    }
}

// The local side of UNO, bootstrapped once from the office's own
// fundamentalrc (without it the first call across the bridge fails).
// Deliberately never destroyed: it must outlive every reference at exit.
Reference<css::uno::XComponentContext> &localContext()
{
    // The lambda runs once, on the first call; later calls return the same heap-held reference.
    static auto *context = [] {
        // The variable must be set before bootstrapping reads it; the last argument 1 overwrites a
        // value already in the environment.
        setenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:" KERBO_OFFICE_PROGRAM_DIR "/fundamentalrc", 1);
        // Kept on the heap and never deleted, so no destructor runs at exit while bridged
        // references remain.
        return new Reference<css::uno::XComponentContext>(cppu::defaultBootstrap_InitialComponentContext());
    }();
    return *context;
}

// The last office reached, reused by the next wrapper while it answers.
struct Connection {
    // The pipe name the cached context was resolved from; a different pipe never reuses it.
    std::string pipe;
    Reference<css::uno::XComponentContext> context;
};
// Heap-held and never deleted, for the same reason as localContext.
Connection &connection()
{
    static auto *c = new Connection;
    return *c;
}

// Returns a context for the pipe: the cached one while its service manager still answers,
// otherwise a freshly resolved one that replaces the cache.
Reference<css::uno::XComponentContext> connect(const std::string &pipe)
{
    Connection &c = connection();
    if (c.context.is() && c.pipe == pipe) {
        try {
            // A bridge to an office that has gone throws RuntimeException here; that, or a null
            // manager, drops the cache and falls through to a new resolve.
            if (c.context->getServiceManager().is())
                return c.context;
        } catch (const css::uno::RuntimeException &) {
        }
        c.context.clear();
    }
    // The resolver runs in the local context; the first call to connect bootstraps it.
    Reference<css::bridge::XUnoUrlResolver> resolver = css::bridge::UnoUrlResolver::create(localContext());
    const OUString url =
        OUString::createFromAscii(("uno:pipe,name=" + pipe + ";urp;StarOffice.ComponentContext").c_str());
    // resolve throws NoConnectException while nothing listens on the pipe, which the constructor's
    // loop catches to go on polling. UNO_QUERY_THROW throws when the object is not a component
    // context.
    Reference<css::uno::XComponentContext> context(resolver->resolve(url), UNO_QUERY_THROW);
    // The cache is written only after a successful resolve, so a failed one leaves it empty.
    c.pipe = pipe;
    c.context = context;
    return context;
}

// Runs one office call; the office's own exceptions become AutomationError.
template <class F> auto guarded(F f) -> decltype(f())
{
    try {
        // The return type follows the lambda's. Exceptions that are not the office's,
        // AutomationError among them, pass through unchanged.
        return f();
    } catch (const css::uno::Exception &e) {
        // An empty message is replaced so the log line and the error always carry some text.
        const QString text = qs(e.Message).isEmpty() ? QStringLiteral("office call refused") : qs(e.Message);
        officeLog(text);
        throw AutomationError(text);
    }
}

// The office takes a start for the first of its version until its profile
// records that version, which it does only where it shows its windows; a
// first start runs its graphics self-tests, seconds of work. Recording the
// version in our profile keeps every later start short.
void recordOfficeVersion(const Reference<css::uno::XComponentContext> &context)
{
    // The office's configuration provider, reached over the bridge, so the change lands in the
    // profile of the office this context belongs to.
    Reference<css::lang::XMultiServiceFactory> provider = css::configuration::theDefaultProvider::get(context);
    const Any path(property("nodepath", Any(OUString("/org.openoffice.Setup/Product"))));
    // The single argument selects the Setup/Product node of the office's configuration.
    const Sequence<Any> args(&path, 1);
    Reference<css::container::XNameReplace> product(
        provider->createInstanceWithArguments(OUString("com.sun.star.configuration.ConfigurationUpdateAccess"), args),
        UNO_QUERY_THROW);
    const Any version = product->getByName(OUString("ooSetupVersion"));
    // Already recorded: nothing to write, so only the first start with a new version pays for the
    // commit and flush.
    if (product->getByName(OUString("ooSetupLastVersion")) == version)
        return;
    product->replaceByName(OUString("ooSetupLastVersion"), version);
    // commitChanges puts the change into the configuration tree; flush then writes it to the
    // profile on disk before the office next stops.
    Reference<css::util::XChangesBatch>(product, UNO_QUERY_THROW)->commitChanges();
    Reference<css::util::XFlushable>(provider, UNO_QUERY_THROW)->flush();
}

// True when the program shows windows, so the office may show its own; a
// program without a screen (tests, the benchmark) has a headless office.
bool onScreen()
{
    // A core application without a GUI never shows windows.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
    // Otherwise only when an X11 or Wayland display is named in the environment.
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

// Compared as text with the owner field of lock files, so both must be written the same way for a
// lock to count as ours.
QString profileUrl() { return QUrl::fromLocalFile(OfficeSettings::profileFolder()).toString(QUrl::FullyEncoded); }

// Read afresh from OfficeSettings on each call, so a changed setting applies to the next wrapper.
OfficeLaunch launchSettings()
{
    OfficeLaunch launch;
    // encodeName gives the file name in the local 8-bit encoding the process start takes.
    launch.program = QFile::encodeName(OfficeSettings::program()).toStdString();
    launch.pipe = OfficeSettings::pipeName().toStdString();
    launch.profileUrl = profileUrl().toStdString();
    launch.marker = QFile::encodeName(OfficeSettings::markerFile()).toStdString();
    launch.headless = !onScreen();
    return launch;
}

// An office that has a file open keeps a lock file beside it,
// ".~lock.<name>#", whose last field is that office's profile.
QString lockFile(const QString &file)
{
    // For example /data/report.xls gives /data/.~lock.report.xls#.
    const QFileInfo info(file);
    return info.absolutePath() + QStringLiteral("/.~lock.") + info.fileName() + QLatin1Char('#');
}

QString lockOwner(const QString &lock)
{
    QFile in(lock);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(in.readAll()).trimmed().section(QLatin1Char(','), 4).section(QLatin1Char(';'), 0, 0);
}

// A lock of our own profile is one our office left when it was stopped or
// killed with the workbook open: it holds nothing any more.
bool lockedByAnotherOffice(const QString &file)
{
    const QString lock = lockFile(file);
    const QString owner = lockOwner(lock);
    // No lock, or one without an owner field, does not hold the file.
    if (owner.isEmpty())
        return false;
    if (owner == profileUrl()) {
        // The stale lock of our own profile is removed so the office opens the file writable
        // rather than read-only.
        QFile::remove(lock);
        return false;
    }
    officeLog(QStringLiteral("%1 is locked by %2").arg(file, owner));
    return true;
}

// The workbooks shown in our office, whose locks go when it stops.
QStringList &shownFiles()
{
    // Process-wide, filled by ShowExcel for files shown in our office and emptied by releaseLocks.
    static QStringList files;
    return files;
}

// The file, or the folder of a new one, can be written.
bool writable(const QString &file, bool exists)
{
    // An existing file must be a regular writable file; for a new one only its folder is checked,
    // which must exist and be writable.
    const QFileInfo info(file);
    if (exists)
        return info.isFile() && info.isWritable();
    const QFileInfo folder(info.absolutePath());
    return folder.isDir() && folder.isWritable();
}

// The spreadsheets open in the office.
std::vector<Reference<css::frame::XModel>> openWorkbooks(const Reference<css::frame::XDesktop2> &desktop)
{
    // Every component of the desktop is enumerated and only spreadsheets are kept; a component
    // that is not a model queries to null and so fails the spreadsheet query too.
    std::vector<Reference<css::frame::XModel>> workbooks;
    const Reference<css::container::XEnumeration> open = desktop->getComponents()->createEnumeration();
    while (open->hasMoreElements()) {
        Reference<css::frame::XModel> model(open->nextElement(), UNO_QUERY);
        if (Reference<css::sheet::XSpreadsheetDocument>(model, UNO_QUERY).is())
            workbooks.push_back(model);
    }
    return workbooks;
}

// The same file, however its path is written.
bool sameFile(const QString &a, const QString &b)
{
    // Paths are made absolute and cleaned, with no symbolic links resolved; an empty path never
    // matches, so an unsaved document matches nothing.
    return !a.isEmpty() && !b.isEmpty() &&
           QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// close(true) hands ownership to a listener that vetoes the close; when close throws, the document
// is disposed instead, and exceptions of that are swallowed, so this never lets an office
// exception out.
void closeDocument(const Reference<css::sheet::XSpreadsheetDocument> &document)
{
    try {
        Reference<css::util::XCloseable> closeable(document, UNO_QUERY);
        if (closeable.is())
            closeable->close(true);
    } catch (const css::uno::Exception &) {
        try {
            Reference<css::lang::XComponent> component(document, UNO_QUERY);
            if (component.is())
                component->dispose();
        } catch (const css::uno::Exception &) {
        }
    }
}

} // namespace

// The state shared by all the wrapper's methods; the fields below workbook belong to the current
// workbook and are reset with it.
struct exceles::Impl {
    Reference<css::uno::XComponentContext> context;
    Reference<css::frame::XDesktop2> desktop;
    // The target of every method that reads or writes the workbook.
    Reference<css::sheet::XSpreadsheetDocument> workbook;
    // The sheet of the cell methods; empty until SelectSheet or AddSheet sets it, and cleared with
    // every change of workbook.
    Reference<css::sheet::XSpreadsheet> worksheet;
    bool loadedHere = false; // this wrapper opened or created the workbook
    bool shown = false;      // the workbook is in a window of its own for the operator
    bool ours = false;       // the office is one this program started
    double charTwips = 0;    // a character of the workbook's standard font, 0 until measured

    // Resets the fields that describe the workbook, since they belonged to the previous one;
    // closing that one is up to the caller, as load does.
    void setWorkbook(const Reference<css::sheet::XSpreadsheetDocument> &document, bool loaded)
    {
        workbook = document;
        worksheet.clear();
        loadedHere = loaded;
        shown = false;
        charTwips = 0;
    }

    // The "Default" cell style, whose font is the workbook's standard font; a missing family or
    // style throws, and guarded turns that into AutomationError.
    Reference<css::beans::XPropertySet> standardStyle() const
    {
        Reference<css::style::XStyleFamiliesSupplier> families(workbook, UNO_QUERY_THROW);
        Reference<css::container::XNameAccess> cellStyles(
            families->getStyleFamilies()->getByName(OUString("CellStyles")), UNO_QUERY_THROW);
        return Reference<css::beans::XPropertySet>(cellStyles->getByName(OUString("Default")), UNO_QUERY_THROW);
    }

    // A column width of n characters is n times the width of "0" in the
    // workbook's standard font (the default cell style's), as the .xls
    // filter counts it when it writes a width: on the office's reference
    // device (6 x 1440 dots per inch) with the font height in twips taken
    // as hundredths of a millimetre, the result read back in the same
    // unit. Measured the same way on a device of our own, so that 8.43
    // reads 8.43 whatever the standard font.
    double characterTwips()
    {
        // Cached until SetStandardFont or a change of workbook resets it to 0.
        if (charTwips > 0)
            return charTwips;
        Reference<css::beans::XPropertySet> standard = standardStyle();
        const double points = standard->getPropertyValue(OUString("CharHeight")).get<float>();
        constexpr double kReferenceDpi = 6 * 1440;
        css::awt::FontDescriptor font;
        font.Name = standard->getPropertyValue(OUString("CharFontName")).get<OUString>();
        // The height in twips, rounded, is read as hundredths of a millimetre and scaled to the
        // reference device: 10 pt gives 200, and 200 * 8640 / 2540 = 680.3, so 680 dots.
        font.Height = sal_Int16(std::lround(std::round(points * 20) * kReferenceDpi / 2540));
        font.Weight = standard->getPropertyValue(OUString("CharWeight")).get<float>();
        standard->getPropertyValue(OUString("CharPosture")) >>= font.Slant;
        Reference<css::awt::XToolkit2> toolkit = css::awt::Toolkit::create(context);
        // A 1 x 1 device is enough, since only the font's metrics are asked of it.
        Reference<css::awt::XDevice> device = toolkit->createScreenCompatibleDevice(1, 1);
        const sal_Int32 dots = device->getFont(font)->getStringWidth(OUString("0"));
        // Dots back to twips on the same scale: a "0" of 330 dots gives 330 * 2540 / 8640 = 97.01,
        // so 97.
        charTwips = std::round(dots * 2540 / kReferenceDpi);
        if (charTwips <= 0)
            charTwips = std::round(points * 20 * 11 / 20); // no font at all: the filter's own fallback
        return charTwips;
    }

    // Resolves a cell or range name such as "A1" or "A1:C3" on the current worksheet.
    Reference<css::table::XCellRange> range(const QString &name) const
    {
        if (!worksheet.is())
            throw AutomationError(QStringLiteral("no worksheet"));
        return worksheet->getCellRangeByName(ou(name));
    }
    Reference<css::beans::XPropertySet> props(const QString &name) const
    {
        return Reference<css::beans::XPropertySet>(range(name), UNO_QUERY_THROW);
    }
    // The top-left cell of the range, so "B2:D4" gives B2.
    Reference<css::table::XCell> cell(const QString &name) const { return range(name)->getCellByPosition(0, 0); }
    Reference<css::container::XIndexAccess> sheets() const
    {
        if (!workbook.is())
            throw AutomationError(QStringLiteral("no workbook"));
        return Reference<css::container::XIndexAccess>(workbook->getSheets(), UNO_QUERY_THROW);
    }
    // One-based: sheet(1) is the sheet at index 0.
    Reference<css::sheet::XSpreadsheet> sheet(int n) const
    {
        return Reference<css::sheet::XSpreadsheet>(sheets()->getByIndex(n - 1), UNO_QUERY_THROW);
    }
    Reference<css::util::XNumberFormats> numberFormats() const
    {
        Reference<css::util::XNumberFormatsSupplier> supplier(workbook, UNO_QUERY_THROW);
        return supplier->getNumberFormats();
    }
    sal_Int32 formatKey(const QString &format) const
    {
        // The office's own locale, as the operator's spreadsheet program reads
        // formats in the system's; one it cannot read is refused.
        const css::lang::Locale locale;
        Reference<css::util::XNumberFormats> formats = numberFormats();
        // An existing key for the same format string is reused, so repeated calls never add
        // duplicates.
        sal_Int32 key = formats->queryKey(ou(format), locale, false);
        if (key == -1)
            key = formats->addNew(ou(format), locale);
        return key;
    }
    // For example ("B10", "sum", "B2:B9") writes "=sum(B2:B9)" into B10.
    void putFormula(const QString &cellName, const char *function, const QString &over) const
    {
        cell(cellName)->setFormula(ou(QStringLiteral("=%1(%2)").arg(QLatin1String(function), over)));
    }
    void drawBorders(const QString &name, bool top) const
    {
        css::table::BorderLine2 line;
        line.Color = 0;
        line.LineStyle = css::table::BorderLineStyle::SOLID;
        line.LineWidth = 26;
        line.OuterLineWidth = 26;
        css::table::TableBorder2 border;
        if (top) {
            border.TopLine = line;
            border.IsTopLineValid = true;
            border.HorizontalLine = line;
            border.IsHorizontalLineValid = true;
        } else {
            border.LeftLine = line;
            border.IsLeftLineValid = true;
            border.VerticalLine = line;
            border.IsVerticalLineValid = true;
        }
        props(name)->setPropertyValue(OUString("TableBorder2"), Any(border));
    }
    // The column of the range's first cell: "C5:E5" gives column C.
    Reference<css::beans::XPropertySet> column(const QString &cellName) const
    {
        Reference<css::table::XColumnRowRange> rowColumns(range(cellName), UNO_QUERY_THROW);
        Reference<css::container::XIndexAccess> columns(rowColumns->getColumns(), UNO_QUERY_THROW);
        return Reference<css::beans::XPropertySet>(columns->getByIndex(0), UNO_QUERY_THROW);
    }
    void renameDefaultSheets() const
    {
        // A new workbook names its sheets as the spreadsheet program of the
        // operators does ("Лист1", ...), which the sheet search relies on.
        Reference<css::container::XIndexAccess> all = sheets();
        // Renamed by position, whatever the names the office gave.
        for (sal_Int32 i = 0; i < all->getCount(); ++i) {
            Reference<css::container::XNamed> named(all->getByIndex(i), UNO_QUERY_THROW);
            named->setName(ou(QStringLiteral("Лист%1").arg(i + 1)));
        }
    }
    void load(const OUString &url)
    {
        Reference<css::frame::XComponentLoader> loader(desktop, UNO_QUERY_THROW);
        // Hidden, so the office opens no window; ShowExcel gives one later.
        const Sequence<css::beans::PropertyValue> args = properties({property("Hidden", Any(true))});
        // "_blank" loads into a new frame instead of replacing a document in an existing one.
        Reference<css::lang::XComponent> component = loader->loadComponentFromURL(url, OUString("_blank"), 0, args);
        Reference<css::sheet::XSpreadsheetDocument> document(component, UNO_QUERY);
        // Any other kind of document is disposed so it does not stay open hidden.
        if (!document.is()) {
            if (component.is())
                component->dispose();
            officeLog(QStringLiteral("not a workbook: ") + qs(url));
            throw AutomationError(QStringLiteral("not a workbook"));
        }
        // The office opens a file read-only when another program holds it.
        if (Reference<css::frame::XStorable>(document, UNO_QUERY_THROW)->isReadonly()) {
            // Closed before the throw so the read-only copy does not stay open hidden.
            closeDocument(document);
            officeLog(QStringLiteral("opened read-only: ") + qs(url));
            throw WorkbookHeldError(WorkbookHeldError::Reason::OtherProgram, QStringLiteral("opened read-only"));
        }
        // The previous workbook goes only after the new one has loaded, and only if this wrapper
        // loaded it and never showed it; a failed load leaves it current.
        if (loadedHere && !shown && workbook.is())
            closeDocument(workbook);
        setWorkbook(document, true);
    }

    // Closes the start-centre windows of our office, which it opens when the
    // operator closes the last workbook window.
    void closeStartCentre() const
    {
        // Walked from the last frame down, so closing one does not shift the indexes still to be
        // visited.
        Reference<css::container::XIndexAccess> frames(desktop->getFrames(), UNO_QUERY_THROW);
        for (sal_Int32 i = frames->getCount() - 1; i >= 0; --i) {
            Reference<css::frame::XFrame> frame(frames->getByIndex(i), UNO_QUERY);
            if (!frame.is())
                continue;
            Reference<css::frame::XController> controller = frame->getController();
            // A frame whose controller has a model shows a document and stays; frames without one
            // are closed.
            if (controller.is() && controller->getModel().is())
                continue;
            Reference<css::util::XCloseable> closeable(frame, UNO_QUERY);
            if (closeable.is())
                closeable->close(true);
        }
    }
};

namespace {
// Starts our office unless it is starting or running already; false (after
// a line in the log) when it cannot be started.
bool startOffice(const OfficeLaunch &launch)
{
    // An office already registered on this pipe counts as started, so no second one is launched.
    if (StartedOffice::pipe() == launch.pipe)
        return true;
    std::string reason;
    if (StartedOffice::start(launch, reason))
        return true;
    officeLog(QString::fromStdString(reason));
    return false;
}

// Busy cursor while the office starts; the window repaints meanwhile but
// takes no input, so no second command starts under the waiting one.
class WaitingForOffice {
public:
    explicit WaitingForOffice(const std::function<void(bool)> &starting) : m_starting(starting)
    {
        // The override cursor only exists for a GUI application.
        m_cursor = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
        if (m_cursor)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        if (m_starting)
            m_starting(true);
        // One pass of events so the cursor and the starting callback show before the wait begins.
        pump();
    }
    ~WaitingForOffice()
    {
        if (m_starting)
            m_starting(false);
        if (m_cursor)
            QGuiApplication::restoreOverrideCursor();
    }
    // Events are processed but keyboard and mouse input are held back.
    static void pump() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

private:
    // Held by reference, so the function passed in must outlive this object.
    const std::function<void(bool)> &m_starting;
    bool m_cursor = false;
};
} // namespace

// On return ready tells whether an office was reached, and created whether this wrapper started
// it.
exceles::exceles(const std::function<void(bool starting)> &starting) : d(std::make_unique<Impl>())
{
    created = false;
    ready = true;
    try {
        const OfficeLaunch launch = launchSettings();
        try {
            // First an office already listening on the pipe, one started earlier or one the
            // operator runs; NoConnectException only means none listens.
            d->context = connect(launch.pipe);
        } catch (const css::connection::NoConnectException &) {
        }
        // Started only when nothing answered.
        if (!d->context.is() && startOffice(launch)) {
            created = true;
            WaitingForOffice waiting(starting);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStartSeconds);
            // Polls every 100 ms until the pipe answers, the started process ends or kStartSeconds
            // pass; other office exceptions leave the loop for the outer catch.
            while (!d->context.is() && StartedOffice::running() && std::chrono::steady_clock::now() < deadline) {
                try {
                    d->context = connect(launch.pipe);
                } catch (const css::connection::NoConnectException &) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    WaitingForOffice::pump();
                }
            }
            if (!d->context.is()) {
                officeLog(QStringLiteral("the office did not answer on its pipe"));
                // The started office is stopped so a silent process does not linger.
                StartedOffice::stop();
            }
        }
        if (d->context.is()) {
            d->desktop = css::frame::Desktop::create(d->context);
            // True also for an office a previous wrapper started, since StartedOffice holds it
            // process-wide.
            d->ours = StartedOffice::pipe() == launch.pipe;
            if (d->ours) {
                try {
                    // Only our own office's profile is changed; a failure here costs start time
                    // only.
                    recordOfficeVersion(d->context);
                } catch (const css::uno::Exception &e) {
                    officeLog(qs(e.Message)); // only later starts take longer
                }
            }
        }
    } catch (const css::uno::Exception &e) {
        officeLog(qs(e.Message));
        d->desktop.clear();
        d->context.clear();
    } catch (...) {
        // A local side that cannot bootstrap: no office to work with either.
        officeLog(QStringLiteral("no office: the local side of the office bridge failed"));
        d->desktop.clear();
        d->context.clear();
    }
    // Without a desktop no method can work; the message tells the operator.
    if (!d->desktop.is()) {
        ready = false;
        Messages::inform(QStringLiteral("Excel не установлен на  компьютере"));
    }
}

// Only locks still naming our profile are removed; a lock another office took since is left alone.
// The list is emptied either way.
void exceles::releaseLocks()
{
    for (const QString &file : std::as_const(shownFiles()))
        if (lockOwner(lockFile(file)) == profileUrl())
            QFile::remove(lockFile(file));
    shownFiles().clear();
}

// True when nothing needed saving or every save asked for succeeded.
bool exceles::saveShownChanges(const std::function<bool(const QString &file)> &save)
{
    // Nothing shown, or the office already gone: nothing to save.
    if (shownFiles().isEmpty() || !StartedOffice::running())
        return true;
    bool saved = true;
    try {
        // Reaches our office through its registered pipe, not through any wrapper.
        const Reference<css::uno::XComponentContext> context = connect(StartedOffice::pipe());
        for (const Reference<css::frame::XModel> &model : openWorkbooks(css::frame::Desktop::create(context))) {
            const Reference<css::util::XModifiable> modifiable(model, UNO_QUERY);
            if (!modifiable.is() || !modifiable->isModified())
                continue;
            const QString file = localPath(model->getURL());
            // Only workbooks this program showed, and only those the callback agrees to save.
            if (!shownFiles().contains(file) || !save(file))
                continue;
            try {
                // Stored in place with the format it was loaded or last saved in.
                Reference<css::frame::XStorable>(model, UNO_QUERY_THROW)->store();
            } catch (const css::uno::Exception &e) {
                officeLog(file + QStringLiteral(": ") + qs(e.Message));
                // A failed store is logged and the remaining workbooks are still tried.
                saved = false;
            }
        }
    } catch (const css::uno::Exception &e) {
        officeLog(qs(e.Message));
        // Without a connection nothing could be saved.
        return false;
    }
    return saved;
}

// Starts the office ahead of need without waiting for it; does nothing when one is registered or
// already answers on the pipe.
void exceles::prepare()
{
    const OfficeLaunch launch = launchSettings();
    if (StartedOffice::pipe() == launch.pipe)
        return;
    try {
        connect(launch.pipe);
        return; // an office answers already
    } catch (...) {
    }
    startOffice(launch);
}

// References are dropped in the order shown. A workbook that was shown, or found open, stays open
// in the office.
exceles::~exceles()
{
    // A workbook loaded here and never shown (a failed export, a look at a
    // saved one) goes: its file stays as the last save left it.
    if (d->loadedHere && !d->shown && d->workbook.is())
        closeDocument(d->workbook);
    d->desktop.clear();
    d->context.clear();
    d->worksheet.clear();
    d->workbook.clear();
}

// A number beyond the count gives false and keeps the current worksheet.
bool exceles::SelectSheet(int n)
{
    return guarded([&] {
        if (SheetCount() < n)
            return false;
        d->worksheet = d->sheet(n);
        return true;
    });
}

// Goes through FillRange, so texts of digits and dates are handled the same as in a block.
void exceles::SetCellValue(const QString &cell, const QVariant &value)
{
    FillRange(cell, cell, CellArray{QVariantList{value}});
}

// Empty cells give an invalid QVariant, numbers and formula results a double, texts their text.
QVariant exceles::GetCellValue(const QString &cell)
{
    return guarded([&]() -> QVariant {
        Reference<css::table::XCell> target = d->cell(cell);
        switch (target->getType()) {
        case css::table::CellContentType_EMPTY:
            return {};
        case css::table::CellContentType_VALUE:
            return target->getValue();
        case css::table::CellContentType_FORMULA:
            // A formula in error throws instead of returning a value.
            if (target->getError() != 0)
                throw AutomationError(QStringLiteral("formula error in ") + cell);
            return target->getValue();
        default:
            return qs(target->getFormula());
        }
    });
}

// Writes a block of values in one call, then gives date cells a date format.
void exceles::FillRange(const QString &first, const QString &last, const CellArray &values)
{
    guarded([&] {
        Reference<css::table::XCellRange> target = d->range(first + QLatin1Char(':') + last);
        Reference<css::sheet::XCellRangeAddressable> addressable(target, UNO_QUERY_THROW);
        // The real rectangle: "A1" to "C2" gives 2 rows and 3 columns.
        const css::table::CellRangeAddress where = addressable->getRangeAddress();
        const sal_Int32 rows = where.EndRow - where.StartRow + 1;
        const sal_Int32 columns = where.EndColumn - where.StartColumn + 1;
        Sequence<Sequence<Any>> data(rows);
        auto *rowData = data.getArray();
        // Date cells get a date format afterwards, one run of rows per column.
        QList<QList<std::pair<sal_Int32, sal_Int32>>> dateRuns(columns);
        for (sal_Int32 r = 0; r < rows; ++r) {
            Sequence<Any> row(columns);
            Any *cells = row.getArray();
            const QVariantList empty;
            // Rows missing from values are written empty; values beyond the range are ignored.
            const QVariantList &source = r < values.size() ? values.at(r) : empty;
            for (sal_Int32 c = 0; c < columns; ++c) {
                bool isDate = false;
                cells[c] = cellAny(c < source.size() ? source.at(c) : QVariant(), isDate);
                if (isDate) {
                    auto &runs = dateRuns[c];
                    // Adjacent date rows extend a run: dates in rows 0, 1, 2 and 5 of a column
                    // give runs (0, 2) and (5, 5), so two format calls instead of four.
                    if (!runs.isEmpty() && runs.last().second == r - 1)
                        runs.last().second = r;
                    else
                        runs.append({r, r});
                }
            }
            rowData[r] = row;
        }
        // One call writes every cell of the range.
        Reference<css::sheet::XCellRangeData>(target, UNO_QUERY_THROW)->setDataArray(data);
        sal_Int32 dateKey = -1;
        for (sal_Int32 c = 0; c < columns; ++c) {
            for (const auto &run : dateRuns.at(c)) {
                // The date format key is looked up once, and only when a date is present.
                if (dateKey == -1)
                    dateKey = d->formatKey(QStringLiteral("DD.MM.YYYY"));
                Reference<css::beans::XPropertySet> cellsOfRun(
                    d->worksheet->getCellRangeByPosition(where.StartColumn + c, where.StartRow + run.first,
                                                         where.StartColumn + c, where.StartRow + run.second),
                    UNO_QUERY_THROW);
                cellsOfRun->setPropertyValue(OUString("NumberFormat"), Any(dateKey));
            }
        }
    });
}

// Removes every kind of content and formatting, then unmerges, so the range starts bare.
void exceles::ClearRange(const QString &range)
{
    guarded([&] {
        Reference<css::table::XCellRange> target = d->range(range);
        using namespace css::sheet::CellFlags;
        Reference<css::sheet::XSheetOperation>(target, UNO_QUERY_THROW)
            ->clearContents(VALUE | DATETIME | STRING | ANNOTATION | FORMULA | HARDATTR | STYLES | OBJECTS | EDITATTR |
                            FORMATTED);
        Reference<css::util::XMergeable>(target, UNO_QUERY_THROW)->merge(false);
    });
}

void exceles::CenterRange(const QString &range)
{
    guarded([&] {
        Reference<css::beans::XPropertySet> p = d->props(range);
        p->setPropertyValue(OUString("HoriJustify"), Any(css::table::CellHoriJustify_CENTER));
        // VertJustify takes a CellVertJustify2 constant as sal_Int32.
        p->setPropertyValue(OUString("VertJustify"), Any(sal_Int32(css::table::CellVertJustify2::CENTER)));
    });
}

void exceles::WrapRange(const QString &range)
{
    guarded([&] { d->props(range)->setPropertyValue(OUString("IsTextWrapped"), Any(true)); });
}

void exceles::MergeRange(const QString &range)
{
    guarded([&] { Reference<css::util::XMergeable>(d->range(range), UNO_QUERY_THROW)->merge(true); });
}

// The width is counted in characters of the standard font; 0 or less hides the column.
void exceles::SetColumnWidth(const QString &cell, double width)
{
    guarded([&] {
        Reference<css::beans::XPropertySet> column = d->column(cell);
        if (width <= 0) {
            column->setPropertyValue(OUString("IsVisible"), Any(false));
            return;
        }
        column->setPropertyValue(OUString("IsVisible"), Any(true));
        // 10 characters at 97 twips each give 970 twips, and 970 * 127 / 72 = 1710.97, so 1711
        // hundredths of a millimetre.
        column->setPropertyValue(OUString("Width"), Any(twipsToHmm(std::round(width * d->characterTwips()))));
    });
}

void exceles::DrawTopBorders(const QString &range)
{
    guarded([&] { d->drawBorders(range, true); });
}

void exceles::DrawLeftBorders(const QString &range)
{
    guarded([&] { d->drawBorders(range, false); });
}

void exceles::PutSumFormula(const QString &cell, const QString &range)
{
    guarded([&] { d->putFormula(cell, "sum", range); });
}

void exceles::PutAverageFormula(const QString &cell, const QString &range)
{
    guarded([&] { d->putFormula(cell, "average", range); });
}

void exceles::PutCountFormula(const QString &cell, const QString &range)
{
    guarded([&] { d->putFormula(cell, "count", range); });
}

void exceles::SetNumberFormat(const QString &range, const QString &format)
{
    guarded([&] { d->props(range)->setPropertyValue(OUString("NumberFormat"), Any(d->formatKey(format))); });
}

// Sets 8-point characters on the range from first to last.
void exceles::SetSmallFont(const QString &first, const QString &last)
{
    guarded([&] { d->props(first + QLatin1Char(':') + last)->setPropertyValue(OUString("CharHeight"), Any(8.0f)); });
}

void exceles::SetBold(const QString &range)
{
    guarded([&] { d->props(range)->setPropertyValue(OUString("CharWeight"), Any(css::awt::FontWeight::BOLD)); });
}

// Requires a selected worksheet; the password comes from the settings and is used only when the
// sheet is protected.
void exceles::UnprotectSheet()
{
    guarded([&] {
        Reference<css::util::XProtectable> protectable(d->worksheet, UNO_QUERY_THROW);
        if (protectable->isProtected())
            protectable->unprotect(ou(OfficeSettings::sheetPassword()));
    });
}

int exceles::SheetCount()
{
    return guarded([&] { return int(d->sheets()->getCount()); });
}

// A number beyond the count gives an empty name.
QString exceles::SheetName(int n)
{
    return guarded([&] {
        if (SheetCount() < n)
            return QString();
        return qs(Reference<css::container::XNamed>(d->sheet(n), UNO_QUERY_THROW)->getName());
    });
}

// The new sheet goes after the last one and becomes the current worksheet.
void exceles::AddSheet()
{
    guarded([&] {
        Reference<css::sheet::XSpreadsheets> sheets = d->workbook->getSheets();
        const int count = SheetCount();
        OUString name;
        // With 3 sheets the first try is "Лист4"; if a renamed sheet already holds that name,
        // "Лист5" follows, and so on.
        for (int k = count + 1;; ++k) {
            name = ou(QStringLiteral("Лист%1").arg(k));
            if (!sheets->hasByName(name))
                break;
        }
        sheets->insertNewByName(name, sal_Int16(count));
        d->worksheet.set(sheets->getByName(name), UNO_QUERY_THROW);
    });
}

// A number beyond the count changes nothing.
void exceles::RenameSheet(int n, const QString &name)
{
    guarded([&] {
        if (SheetCount() < n)
            return;
        Reference<css::container::XNamed>(d->sheet(n), UNO_QUERY_THROW)->setName(ou(name));
    });
}

// No writability or lock checks here; OpenOrCreateWorkbook makes them first.
void exceles::OpenWorkbook(const QString &file)
{
    guarded([&] { d->load(fileUrl(file)); });
}

// True when an existing workbook is used, false when a new one was created.
bool exceles::OpenOrCreateWorkbook(const QString &file, bool exists)
{
    return guarded([&] {
        Reference<css::sheet::XSpreadsheetDocument> found;
        // The first spreadsheet whose file matches wins.
        for (const Reference<css::frame::XModel> &model : openWorkbooks(d->desktop))
            if (!found.is() && !model->getURL().isEmpty() && sameFile(localPath(model->getURL()), file))
                found.set(model, UNO_QUERY);
        if (found.is()) {
            // Open in the office already, maybe in the operator's window:
            // used as it stands, never opened a second time.
            d->setWorkbook(found, false);
            return true;
        }
        // Checked before the lock, so an unwritable file is refused as such.
        if (!writable(file, exists)) {
            officeLog(QStringLiteral("cannot write ") + file);
            throw WorkbookHeldError(WorkbookHeldError::Reason::NotWritable, QStringLiteral("not writable"));
        }
        if (exists && lockedByAnotherOffice(file))
            throw WorkbookHeldError(WorkbookHeldError::Reason::OtherProgram, QStringLiteral("locked"));
        if (exists) {
            OpenWorkbook(file);
            return true;
        }
        // A new blank spreadsheet from the factory URL, with no file yet.
        d->load(OUString("private:factory/scalc"));
        d->renameDefaultSheets();
        // Appends one more sheet after the office's default ones and makes it the current
        // worksheet.
        AddSheet();
        return false;
    });
}

// The local path of a saved workbook, the window title of an unsaved one.
QString exceles::WorkbookFullName()
{
    return guarded([&] {
        Reference<css::frame::XModel> model(d->workbook, UNO_QUERY_THROW);
        if (!model->getURL().isEmpty())
            return localPath(model->getURL());
        return qs(Reference<css::frame::XTitle>(model, UNO_QUERY_THROW)->getTitle());
    });
}

// Saves in the .xls format, overwriting; the workbook now belongs to that file, so SaveWorkbook
// later writes there.
void exceles::SaveWorkbookAs(const QString &file)
{
    guarded([&] {
        const Sequence<css::beans::PropertyValue> args =
            properties({property("FilterName", Any(OUString("MS Excel 97"))), property("Overwrite", Any(true))});
        Reference<css::frame::XStorable>(d->workbook, UNO_QUERY_THROW)->storeAsURL(fileUrl(file), args);
    });
}

void exceles::SaveWorkbook()
{
    guarded([&] { Reference<css::frame::XStorable>(d->workbook, UNO_QUERY_THROW)->store(); });
}

// Writes a copy in the named filter; the workbook keeps its own file and modified state.
void exceles::StoreCopy(const QString &file, const QString &filter)
{
    guarded([&] {
        const Sequence<css::beans::PropertyValue> args =
            properties({property("FilterName", Any(ou(filter))), property("Overwrite", Any(true))});
        Reference<css::frame::XStorable>(d->workbook, UNO_QUERY_THROW)->storeToURL(fileUrl(file), args);
    });
}

void exceles::ShowExcel()
{
    guarded([&] {
        if (!d->workbook.is())
            return;
        Reference<css::frame::XModel> model(d->workbook, UNO_QUERY_THROW);
        // Only a saved workbook: a failed export's unsaved sheet is dropped
        // with the wrapper, so the file stays as it was.
        if (d->loadedHere &&
            (model->getURL().isEmpty() || Reference<css::util::XModifiable>(model, UNO_QUERY_THROW)->isModified()))
            return;
        Reference<css::frame::XController> controller = model->getCurrentController();
        if (!controller.is())
            throw AutomationError(QStringLiteral("the workbook has no window"));
        if (d->worksheet.is()) {
            Reference<css::sheet::XSpreadsheetView> view(controller, UNO_QUERY);
            if (view.is())
                view->setActiveSheet(d->worksheet);
        }
        // The start centre is closed only in our own office.
        if (d->ours)
            d->closeStartCentre();
        Reference<css::awt::XWindow> window = controller->getFrame()->getContainerWindow();
        window->setVisible(true);
        Reference<css::awt::XTopWindow> top(window, UNO_QUERY);
        if (top.is())
            top->toFront();
        // Marks the workbook as shown so the destructor and the next load leave it open.
        d->shown = true;
        const QString file = localPath(model->getURL());
        // Recorded only for our office, whose locks releaseLocks may later remove.
        if (d->ours && !shownFiles().contains(file))
            shownFiles() << file;
    });
}

// The next column width is measured in the new font, since the cached character width is reset.
void exceles::SetStandardFont(const QString &name, double points)
{
    guarded([&] {
        Reference<css::beans::XPropertySet> standard = d->standardStyle();
        standard->setPropertyValue(OUString("CharFontName"), Any(ou(name)));
        standard->setPropertyValue(OUString("CharHeight"), Any(float(points)));
        d->charTwips = 0;
    });
}

// True only when the current workbook has a controller whose window is visible.
bool exceles::WorkbookShown()
{
    return guarded([&] {
        if (!d->workbook.is())
            return false;
        Reference<css::frame::XController> controller =
            Reference<css::frame::XModel>(d->workbook, UNO_QUERY_THROW)->getCurrentController();
        if (!controller.is())
            return false;
        Reference<css::awt::XWindow2> window(controller->getFrame()->getContainerWindow(), UNO_QUERY_THROW);
        return bool(window->isVisible());
    });
}

// Counts every spreadsheet open in the office, not only those of this wrapper.
int exceles::OpenWorkbookCount()
{
    return guarded([&] { return int(openWorkbooks(d->desktop).size()); });
}

// Does nothing.
void exceles::HideExcel()
{
    // The office works hidden: workbooks are loaded without a window, and
    // one shown before keeps its window while the export writes into it.
}

// Stops only an office this program started; the references are dropped before the stop.
void exceles::QuitExcel()
{
    if (!d->ours)
        return; // never end an office the operator runs
    d->worksheet.clear();
    d->workbook.clear();
    d->desktop.clear();
    d->context.clear();
    // The shared connection goes too, so no later wrapper reuses a bridge to the stopped office.
    connection().context.clear();
    // Cleared so the destructor does not try to close a workbook in an office that is gone.
    d->loadedHere = false;
    StartedOffice::stop();
    // Locks left behind by the stopped office are removed here.
    releaseLocks();
}

// The one-based number of the last row of the worksheet's used area.
int exceles::LastUsedRow()
{
    return guarded([&] {
        if (!d->worksheet.is())
            throw AutomationError(QStringLiteral("no worksheet"));
        Reference<css::sheet::XSheetCellCursor> cursor = d->worksheet->createCursor();
        Reference<css::sheet::XUsedAreaCursor>(cursor, UNO_QUERY_THROW)->gotoEndOfUsedArea(false);
        return int(Reference<css::sheet::XCellRangeAddressable>(cursor, UNO_QUERY_THROW)->getRangeAddress().EndRow) + 1;
    });
}

// The formula text, or the cell's content for cells without a formula.
QString exceles::CellFormula(const QString &cell)
{
    return guarded([&] { return qs(d->cell(cell)->getFormula()); });
}

// Looks up the format string behind the cell's format key.
QString exceles::CellNumberFormat(const QString &cell)
{
    return guarded([&] {
        const sal_Int32 key = d->props(cell)->getPropertyValue(OUString("NumberFormat")).get<sal_Int32>();
        return qs(d->numberFormats()->getByKey(key)->getPropertyValue(OUString("FormatString")).get<OUString>());
    });
}

// The merged area containing the cell: B2 inside a merge of B2:D3 gives "B2:D3", and a cell not
// merged gives an empty text.
QString exceles::MergedArea(const QString &cell)
{
    return guarded([&] {
        Reference<css::sheet::XSheetCellRange> start(d->range(cell), UNO_QUERY_THROW);
        Reference<css::sheet::XSheetCellCursor> cursor = d->worksheet->createCursorByRange(start);
        cursor->collapseToMergedArea();
        const css::table::CellRangeAddress a =
            Reference<css::sheet::XCellRangeAddressable>(cursor, UNO_QUERY_THROW)->getRangeAddress();
        if (a.StartColumn == a.EndColumn && a.StartRow == a.EndRow)
            return QString();
        return address(a.StartColumn, a.StartRow) + QLatin1Char(':') + address(a.EndColumn, a.EndRow);
    });
}

// The inverse of SetColumnWidth: 1711 hundredths of a millimetre give 970 twips, and 970 / 97 = 10
// characters; a hidden column gives 0.
double exceles::ColumnWidth(const QString &cell)
{
    return guarded([&] {
        Reference<css::beans::XPropertySet> column = d->column(cell);
        if (!column->getPropertyValue(OUString("IsVisible")).get<bool>())
            return 0.0;
        return hmmToTwips(column->getPropertyValue(OUString("Width")).get<sal_Int32>()) / d->characterTwips();
    });
}

// Any cell property by its office name, converted as plainValue does.
QVariant exceles::CellProperty(const QString &cell, const QString &property)
{
    return guarded([&] { return plainValue(d->props(cell)->getPropertyValue(ou(property))); });
}

/*
 * Keeps the settings in members loaded once from the user defaults and written back key by key.
 * Construction first registers defaults, some of them read from two bundled property lists, then
 * loads each value through checks that log and fall back when a stored value is of the wrong kind
 * or out of range. Each setter passes a property name that m_propertyMap turns into a key;
 * writeBack then stores or removes that key and synchronises at once. Replacing the map changes
 * which key each setter writes.
 */
#include "services/Preferences.h"

#include "platform/PropertyList.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"

#include <QFile>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// User-defaults keys; makePropertyMap pairs each with the property name that the setters pass to
// writeBack.
const QString ignoreListKey = u"IgnoreList"_s;
const QString ignoredPathsKey = u"IgnoredPaths"_s;
const QString minimumFileSizeKey = u"MinimumFileSize"_s;
const QString minimumFileSizeTypeKey = u"MinimumFileSizeType"_s;
const QString useTrashKey = u"UseTrash"_s;
const QString useHardLinksKey = u"UseHardLinks"_s;
const QString autoSelectTypeKey = u"AutoSelectType"_s;
const QString suppressSelectAllWarningKey = u"SuppressSelectAllWarning"_s;
const QString suppressFinderWarningKey = u"SuppressFinderWarning"_s;
const QString suppressSelectAllFilesWarningKey = u"SuppressSelectAllFilesWarning"_s;
const QString suppressDeselectAllFilesWarningKey = u"SuppressDeselectAllFilesWarning"_s;
const QString timesRunKey = u"TimesRun"_s;
const QString firstRunKey = u"FirstRun"_s;

// Registered as defaults and used as fallbacks when a stored value fails its check: a minimum of
// 20000 bytes, unit index 1, and auto-select type 1.
constexpr double defaultMinimumFileSize = 20000.0;
constexpr qint64 defaultMinimumFileSizeType = 1;
constexpr qint64 defaultAutoSelectType = 1;
// Beyond any file; a larger minimum is no choice a user made.
constexpr double largestMinimumFileSize = 1e18;
// The byte formatter's units, bytes to EB.
constexpr qint64 largestUnit = 6;

// The stored number, when it is one (a text only when it is a number whole) and in range.
std::optional<double> numberInRange(const QVariant &stored, double lowest, double highest)
{
    bool isNumber = false;
    double value = 0;
    // A text is trimmed and must parse whole, so " 12 " gives 12 and "12abc" gives none. A stored
    // boolean is no number here, so a boolean minimum size falls back to the default. Infinite and
    // NaN values, and values outside [lowest, highest], give none.
    if (stored.typeId() == QMetaType::QString)
        value = stored.toString().trimmed().toDouble(&isNumber);
    else if (stored.typeId() != QMetaType::Bool && stored.canConvert<double>())
        value = stored.toDouble(&isNumber);
    if (!isNumber || !std::isfinite(value) || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

// A stored yes or no: a boolean, a number (0 is no), or a text that says yes, no, true, false or
// a number, as the settings file writes them. None when the value is anything else.
std::optional<bool> yesOrNo(const QVariant &stored)
{
    // Booleans come first, then the four words in any case with spaces around them, then any
    // finite number: "2" reads yes, "0" reads no, "maybe" gives none.
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    if (stored.typeId() == QMetaType::QString) {
        const QString text = stored.toString().trimmed().toLower();
        if (text == "yes"_L1 || text == "true"_L1)
            return true;
        if (text == "no"_L1 || text == "false"_L1)
            return false;
    }
    // The range is unbounded, so only the finiteness check can turn a number away.
    if (const std::optional<double> number = numberInRange(stored, -HUGE_VAL, HUGE_VAL))
        return *number != 0;
    return std::nullopt;
}

QMap<QString, QString> makePropertyMap()
{
    // Keys are the names the setters pass, and writeBack finds the user-defaults key here. A name
    // missing from this map makes its setter change only the member.
    return {
        {u"ignoreList"_s, ignoreListKey},
        {u"ignoredPaths"_s, ignoredPathsKey},
        {u"minFileSize"_s, minimumFileSizeKey},
        {u"minFileSizeType"_s, minimumFileSizeTypeKey},
        {u"useTrash"_s, useTrashKey},
        {u"useHardLinks"_s, useHardLinksKey},
        {u"autoSelectType"_s, autoSelectTypeKey},
        {u"suppressSelectAllWarning"_s, suppressSelectAllWarningKey},
        {u"suppressFinderWarning"_s, suppressFinderWarningKey},
        {u"suppressSelectAllFilesWarning"_s, suppressSelectAllFilesWarningKey},
        {u"suppressDeselectAllFilesWarning"_s, suppressDeselectAllFilesWarningKey},
        {u"timesRun"_s, timesRunKey},
        {u"firstRun"_s, firstRunKey},
    };
}

// A stored list is taken with its strings; anything else, which a later reader could not use
// as a list, reads as an empty list.
QStringList stringList(const QVariant &value)
{
    const int type = value.typeId();
    // Only a list type is accepted, so a single string stored under a list key reads as empty
    // rather than as a one-item list.
    if (type != QMetaType::QStringList && type != QMetaType::QVariantList)
        return {};
    return value.toStringList();
}

QVariant listValue(const std::optional<QStringList> &list)
{
    // An absent list becomes an invalid QVariant, which writeBack turns into removing the key.
    return list ? QVariant(*list) : QVariant();
}

} // namespace

Preferences &Preferences::sharedPreferences()
{
    // A function-local static, so it is built once, with thread-safe initialisation, on the first
    // call.
    static Preferences preferences(UserDefaults::standardUserDefaults(),
                                   u":/plists/DefaultIgnoredExtensions.plist"_s,
                                   u":/plists/IgnoreList.plist"_s);
    return preferences;
}

Preferences::Preferences(UserDefaults &defaults, const QString &defaultExtensionsResource,
                         const QString &ignoreListResource)
    : m_defaults(defaults)
    , m_defaultExtensionsResource(defaultExtensionsResource)
    , m_ignoreListResource(ignoreListResource)
    , m_propertyMap(makePropertyMap())
{
    // Defaults are registered before loading, so populateProperties reads a registered value for
    // any key the user never set.
    setupDefaults();
    populateProperties();
}

void Preferences::setupDefaults()
{
    // Seven keys get defaults. The four suppress flags and useHardLinks have none, so when they
    // are unset they read the fallback that checkedYesOrNo is given.
    m_defaults.registerDefaults({
        {minimumFileSizeKey, defaultMinimumFileSize},
        {minimumFileSizeTypeKey, defaultMinimumFileSizeType},
        {useTrashKey, true},
        {ignoreListKey, defaultIgnoreList()},
        {firstRunKey, true},
        {autoSelectTypeKey, defaultAutoSelectType},
        {ignoredPathsKey, defaultIgnoredPaths()},
    });
}

// Loading assigns the members directly, so it writes nothing back.
void Preferences::populateProperties()
{
    m_ignoreList = stringList(m_defaults.objectForKey(ignoreListKey));
    m_ignoredPaths = stringList(m_defaults.objectForKey(ignoredPathsKey));
    // The stored minimum goes through float, so 20000.5 stays as it is, but 123456789 becomes
    // 123456792.
    m_minFileSize = double(float(checkedNumber(minimumFileSizeKey, 0, largestMinimumFileSize, defaultMinimumFileSize)));
    // The unit index is checked against 0 to largestUnit, and the cast truncates, so a stored 2.7
    // reads as unit 2.
    m_minFileSizeType = qint64(checkedNumber(minimumFileSizeTypeKey, 0, largestUnit, defaultMinimumFileSizeType));
    m_useTrash = checkedYesOrNo(useTrashKey, true);
    m_suppressFinderWarning = checkedYesOrNo(suppressFinderWarningKey, false);
    m_suppressSelectAllWarning = checkedYesOrNo(suppressSelectAllWarningKey, false);
    m_timesRun = m_defaults.integerForKey(timesRunKey);
    m_firstRun = checkedYesOrNo(firstRunKey, true);
    m_suppressSelectAllFilesWarning = checkedYesOrNo(suppressSelectAllFilesWarningKey, false);
    m_suppressDeselectAllFilesWarning = checkedYesOrNo(suppressDeselectAllFilesWarningKey, false);
    m_useHardLinks = checkedYesOrNo(useHardLinksKey, false);
    // Only values from 0 to 1 pass; anything else reads as the default 1.
    m_autoSelectType = qint64(checkedNumber(autoSelectTypeKey, 0, 1, defaultAutoSelectType));
}

double Preferences::checkedNumber(const QString &key, double lowest, double highest, double fallback) const
{
    // A missing key is logged too, with an empty text, since an invalid QVariant is no number.
    const QVariant stored = m_defaults.objectForKey(key);
    if (const std::optional<double> value = numberInRange(stored, lowest, highest))
        return *value;
    SystemLog::write(u"The setting %1 holds %2, which is no number from %3 to %4; its default %5 is used"_s.arg(
        key, stored.toString(), QString::number(lowest), QString::number(highest), QString::number(fallback)));
    return fallback;
}

bool Preferences::checkedYesOrNo(const QString &key, bool fallback) const
{
    const QVariant stored = m_defaults.objectForKey(key);
    // Unlike checkedNumber, an unset key falls back without a log line; only a stored value that
    // is neither yes nor no is logged.
    if (!stored.isValid())
        return fallback;
    if (const std::optional<bool> value = yesOrNo(stored))
        return *value;
    SystemLog::write(u"The setting %1 holds %2, which is neither yes nor no; its default %3 is used"_s.arg(
        key, stored.toString(), fallback ? u"yes"_s : u"no"_s));
    return fallback;
}

QStringList Preferences::defaultIgnoreList() const
{
    QFile resource(m_defaultExtensionsResource);
    // A missing or unopenable resource gives an empty list without a log line; only content that
    // is not a property list is logged.
    if (!resource.exists() || !resource.open(QIODevice::ReadOnly))
        return {};
    const auto parsed = PropertyList::fromData(resource.readAll());
    if (!parsed) {
        SystemLog::write(u"Could not load ignore list because of error: "_s
                         + u"%1 is not a property list"_s.arg(m_defaultExtensionsResource));
        return {};
    }
    // A root that is not a list also gives an empty list.
    return stringList(*parsed);
}

QStringList Preferences::defaultIgnoredPaths() const
{
    const auto parsed = PropertyList::fromFile(m_ignoreListResource);
    // A missing file, or a root that is not a dictionary, gives an empty list without a log line;
    // the folders are the strings under the root's "Preferences" entry.
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap)
        return {};
    return stringList(parsed->toMap().value(u"Preferences"_s));
}

void Preferences::writeBack(const QString &propertyName, const QVariant &value)
{
    // The setter's property name comes in, and the map turns it into the key.
    const auto key = m_propertyMap.constFind(propertyName);
    if (key == m_propertyMap.cend()) {
        SystemLog::write(u"DEBUG: Could not map: %1 to a settings key"_s.arg(propertyName));
        return;
    }
    // An invalid value removes the key, so later reads from the user defaults see the registered
    // default again.
    if (value.isValid())
        m_defaults.setObject(value, *key);
    else
        m_defaults.removeObject(*key);
    // Synchronising on every call writes even when the value is unchanged.
    m_defaults.synchronize();
}

template <typename Value>
void Preferences::assign(Value &member, Value value, const QString &propertyName)
{
    // The member is set before the write, so it changes even when writeBack finds no key for the
    // name.
    member = value;
    writeBack(propertyName, QVariant::fromValue(value));
}

void Preferences::setIgnoreList(const std::optional<QStringList> &ignoreList)
{
    // With nothing given, the list in memory is empty while the key is removed, so memory and the
    // registered default differ until the next load.
    m_ignoreList = ignoreList.value_or(QStringList());
    writeBack(u"ignoreList"_s, listValue(ignoreList));
}

void Preferences::setIgnoredPaths(const std::optional<QStringList> &ignoredPaths)
{
    m_ignoredPaths = ignoredPaths.value_or(QStringList());
    writeBack(u"ignoredPaths"_s, listValue(ignoredPaths));
}

void Preferences::setMinFileSize(double minFileSize)
{
    assign(m_minFileSize, minFileSize, u"minFileSize"_s);
}

void Preferences::setMinFileSizeType(qint64 minFileSizeType)
{
    assign(m_minFileSizeType, minFileSizeType, u"minFileSizeType"_s);
}

void Preferences::setUseTrash(bool useTrash)
{
    assign(m_useTrash, useTrash, u"useTrash"_s);
}

void Preferences::setUseHardLinks(bool useHardLinks)
{
    assign(m_useHardLinks, useHardLinks, u"useHardLinks"_s);
}

void Preferences::setAutoSelectType(qint64 autoSelectType)
{
    assign(m_autoSelectType, autoSelectType, u"autoSelectType"_s);
}

void Preferences::setSuppressSelectAllWarning(bool suppress)
{
    assign(m_suppressSelectAllWarning, suppress, u"suppressSelectAllWarning"_s);
}

void Preferences::setSuppressFinderWarning(bool suppress)
{
    assign(m_suppressFinderWarning, suppress, u"suppressFinderWarning"_s);
}

void Preferences::setSuppressSelectAllFilesWarning(bool suppress)
{
    assign(m_suppressSelectAllFilesWarning, suppress, u"suppressSelectAllFilesWarning"_s);
}

void Preferences::setSuppressDeselectAllFilesWarning(bool suppress)
{
    assign(m_suppressDeselectAllFilesWarning, suppress, u"suppressDeselectAllFilesWarning"_s);
}

void Preferences::setTimesRun(qint64 timesRun)
{
    // Stores the count as given; nothing in this class increments it.
    assign(m_timesRun, timesRun, u"timesRun"_s);
}

void Preferences::setFirstRun(bool firstRun)
{
    assign(m_firstRun, firstRun, u"firstRun"_s);
}

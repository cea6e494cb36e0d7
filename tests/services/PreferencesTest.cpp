/*
 * Tests Preferences over a settings file in a temporary folder and two property-list resources.
 * The tests cover the registered defaults and how stored values of the wrong type, out of range or
 * unreadable fall back to defaults, with or without a log line. They also check that setters write
 * through for the next launch, and how a removed key differs from an empty list. Each launch
 * builds a Preferences over a fresh UserDefaults, while stored reads the file through a separate
 * UserDefaults, so only values on disk are seen. Missing or malformed resources are simulated by
 * paths or files in the same folder.
 */
#include "services/Preferences.h"

#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Paths starting with a colon name Qt resources compiled into the test binary.
const QString bundledExtensions = u":/plists/DefaultIgnoredExtensions.plist"_s;
const QString bundledIgnoreList = u":/plists/IgnoreList.plist"_s;

QByteArray plistOf(const QByteArray &body)
{
    // Wraps a body in the XML plist header and root element, so cases only spell out the content.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body
        + "</plist>\n";
}

// Each "launch" is a fresh user-defaults object and a fresh store over the same file.
class PreferencesTest : public ::testing::Test
{
protected:
    Preferences &launch(const QString &extensions = bundledExtensions,
                        const QString &ignoreList = bundledIgnoreList)
    {
        // The store is reset first because it is built over *m_defaults, which is replaced on the
        // next line.
        m_preferences.reset();
        m_defaults = std::make_unique<UserDefaults>(settingsFile());
        // Passing the resource paths on each launch lets tests point at missing or broken files.
        m_preferences = std::make_unique<Preferences>(*m_defaults, extensions, ignoreList);
        return *m_preferences;
    }
    QString settingsFile() const { return m_folder.filePath(u"settings.ini"_s); }
    // What is on disk, without any registration domain.
    QVariant stored(const QString &key) const { return UserDefaults(settingsFile()).objectForKey(key); }
    void store(const QString &key, const QVariant &value) const
    {
        // A separate object over the same file; synchronize writes the value out before the next
        // launch reads it.
        UserDefaults defaults(settingsFile());
        defaults.setObject(value, key);
        defaults.synchronize();
    }

    // Launches over a settings file that holds only the value under the key; lines: what the
    // launch logged that names the key.
    const Preferences &launchWithOnly(const QString &key, const QVariant &value, QStringList &lines)
    {
        // Removing the file first makes this key the only stored one, so every other value must
        // come from the defaults.
        QFile::remove(settingsFile());
        store(key, value);
        // The capture lives only around launch, so the filtered lines are what loading logged
        // about the key.
        const LogCapture log;
        const Preferences &preferences = launch();
        lines = log.lines().filter(key);
        return preferences;
    }

    TemporaryFolder m_folder;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<Preferences> m_preferences;
};

QStringList bundledList(const QString &resource, const QString &entry = {})
{
    // A resource that cannot be read gives an invalid QVariant, and so an empty list.
    const QVariant value = PropertyList::fromFile(resource).value_or(QVariant());
    // With an entry given, the plist is read as a dictionary and the list is taken under that key;
    // the ignore-list resource keeps its list under Preferences.
    return entry.isEmpty() ? value.toStringList() : value.toMap().value(entry).toStringList();
}

} // namespace

TEST_F(PreferencesTest, FirstLaunchShowsTheRegisteredDefaultsAndWritesNothing)
{
    const Preferences &preferences = launch();
    // The registered minimum is 20000 with unit type 1; the last check shows that none of these
    // defaults is written to the file.
    EXPECT_EQ(preferences.minFileSize(), 20000.0);
    EXPECT_EQ(preferences.minFileSizeType(), 1);
    EXPECT_TRUE(preferences.useTrash());
    EXPECT_EQ(preferences.autoSelectType(), 1);
    EXPECT_TRUE(preferences.firstRun());
    EXPECT_FALSE(preferences.useHardLinks());
    EXPECT_FALSE(preferences.suppressSelectAllWarning());
    EXPECT_FALSE(preferences.suppressFinderWarning());
    EXPECT_FALSE(preferences.suppressSelectAllFilesWarning());
    EXPECT_FALSE(preferences.suppressDeselectAllFilesWarning());
    EXPECT_EQ(preferences.timesRun(), 0);

    const QStringList extensions = bundledList(bundledExtensions);
    EXPECT_FALSE(extensions.isEmpty());
    EXPECT_EQ(preferences.ignoreList(), extensions);
    EXPECT_EQ(preferences.ignoredPaths(), bundledList(bundledIgnoreList, u"Preferences"_s));
    // The map has thirteen entries, one for each setter exercised in the write-through test.
    EXPECT_EQ(preferences.propertyMap().size(), 13);
    EXPECT_TRUE(UserDefaults(settingsFile()).objectForKey(u"MinimumFileSize"_s).isNull());
}

TEST_F(PreferencesTest, MissingOrBrokenResourcesGiveEmptyListsAndOnlyABrokenExtensionListIsLogged)
{
    struct Case
    {
        const char *name;
        QByteArray extensions; // empty: no such file
        QByteArray ignoreList;
        bool logged;
    };
    // Only the case where the extension file is not a property list at all is expected to log;
    // missing files and lists of the wrong shape fail silently, yet every case must leave both
    // lists empty and the scalar defaults intact.
    const Case cases[] = {
        {"no resources", {}, {}, false},
        {"not property lists", "not a list", "<plist><dict>", true},
        {"wrong shapes", plistOf("<dict/>"), plistOf("<array><string>/x</string></array>"), false},
        {"no Preferences entry", plistOf("<array/>"), plistOf("<dict/>"), false},
    };
    for (const Case &entry : cases) {
        const QString name = QString::fromLatin1(entry.name);
        // A missing resource is a path in the folder that is never written.
        const QString extensions = entry.extensions.isEmpty()
            ? m_folder.filePath(name + u"-missing"_s)
            : m_folder.writeFile(name + u"-extensions.plist"_s, entry.extensions);
        const QString ignoreList = entry.ignoreList.isEmpty()
            ? m_folder.filePath(name + u"-missing"_s)
            : m_folder.writeFile(name + u"-ignore.plist"_s, entry.ignoreList);
        const LogCapture log;
        const Preferences &preferences = launch(extensions, ignoreList);
        EXPECT_TRUE(preferences.ignoreList().isEmpty()) << entry.name;
        EXPECT_TRUE(preferences.ignoredPaths().isEmpty()) << entry.name;
        EXPECT_EQ(preferences.minFileSize(), 20000.0) << entry.name;
        EXPECT_TRUE(preferences.useTrash()) << entry.name;
        // Even with no extensions loaded, the registered IgnoreList default is an empty list, not
        // an absent value.
        EXPECT_EQ(m_defaults->objectForKey(u"IgnoreList"_s), QVariant(QStringList())) << entry.name;
        const QStringList lines = log.lines();
        EXPECT_EQ(lines.size(), entry.logged ? 1 : 0) << entry.name;
        if (entry.logged && !lines.isEmpty()) {
            EXPECT_TRUE(lines.first().startsWith(
                "Could not load ignore list because of error: "_L1)) << entry.name;
        }
    }
}

TEST_F(PreferencesTest, StoredMinimumSizeIsTakenAtSinglePrecision)
{
    store(u"MinimumFileSize"_s, 20000.3);
    // 20000.3 has no exact float form; the nearest float is 20000.30078125, which shows the value
    // passed through single precision.
    EXPECT_EQ(launch().minFileSize(), 20000.30078125);
}

TEST_F(PreferencesTest, StoredValuesOfTheWrongTypeReadAsNothing)
{
    // Each key gets a type it cannot use: text for a number, a list for a yes or no, a map for a
    // number, text for a list and a number for a list.
    store(u"MinimumFileSize"_s, u"large"_s);
    store(u"UseTrash"_s, QStringList{u"yes"_s});
    store(u"AutoSelectType"_s, QVariantMap{{u"a"_s, 1}});
    store(u"IgnoreList"_s, u"pdf"_s);
    store(u"IgnoredPaths"_s, qint64(4));
    const Preferences &preferences = launch();
    // Numbers that are none read as their defaults, and so does a yes or no that is none.
    EXPECT_EQ(preferences.minFileSize(), 20000.0);
    EXPECT_TRUE(preferences.useTrash());
    EXPECT_EQ(preferences.autoSelectType(), 1);
    // Lists of the wrong type read as empty, not as the bundled resource lists.
    EXPECT_TRUE(preferences.ignoreList().isEmpty());
    EXPECT_TRUE(preferences.ignoredPaths().isEmpty());
}

// A yes or no that reads as neither is its default (Trash on, links off), with a log line; the
// forms the settings file writes are taken as they are.
TEST_F(PreferencesTest, AYesOrNoThatCannotBeReadIsItsDefault)
{
    // NO, false, 0 and a real boolean are read as false without a log line; a word or a list logs
    // and keeps the default; yes for links is read as true.
    const struct {
        const char *what;
        QString key;
        QVariant stored;
        bool useTrash;
        bool useHardLinks;
        bool logged;
    } cases[] = {
        {"a word", u"UseTrash"_s, u"banana"_s, true, false, true},
        {"a list", u"UseTrash"_s, QStringList{u"no"_s}, true, false, true},
        {"no", u"UseTrash"_s, u"NO"_s, false, false, false},
        {"false", u"UseTrash"_s, u"false"_s, false, false, false},
        {"zero", u"UseTrash"_s, u"0"_s, false, false, false},
        {"a boolean", u"UseTrash"_s, false, false, false, false},
        {"a word for links", u"UseHardLinks"_s, u"banana"_s, true, false, true},
        {"yes for links", u"UseHardLinks"_s, u"yes"_s, true, true, false},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.what);
        QStringList lines;
        const Preferences &preferences = launchWithOnly(test.key, test.stored, lines);
        EXPECT_EQ(preferences.useTrash(), test.useTrash);
        EXPECT_EQ(preferences.useHardLinks(), test.useHardLinks);
        // Only whether some line names the key is compared; the joined lines are printed on
        // failure.
        EXPECT_EQ(!lines.isEmpty(), test.logged) << lines.join(u" | "_s).toStdString();
    }
}

// A number that is missing, no number, of another type or out of range reads as its default,
// with a log line; a number in range is taken as it is.
TEST_F(PreferencesTest, ANumberThatCannotBeReadIsItsDefault)
{
    // Text that parses as a number once trimmed is taken, so " 300 " gives 300; text with trailing
    // letters, a negative size, a list, unit type 9 and rule -1 fall back to defaults and log.
    const struct {
        const char *what;
        QString key;
        QVariant stored;
        double minFileSize;
        qint64 unit;
        qint64 autoSelect;
        bool logged;
    } cases[] = {
        {"garbage text", u"MinimumFileSize"_s, u"\x01\x7f garbage"_s, 20000, 1, 1, true},
        {"a number followed by garbage", u"MinimumFileSize"_s, u"5000abc"_s, 20000, 1, 1, true},
        {"a negative size", u"MinimumFileSize"_s, -5.0, 20000, 1, 1, true},
        {"a list", u"MinimumFileSize"_s, QStringList{u"1"_s}, 20000, 1, 1, true},
        {"a size in range", u"MinimumFileSize"_s, 5000.0, 5000, 1, 1, false},
        {"a size as text", u"MinimumFileSize"_s, u" 300 "_s, 300, 1, 1, false},
        {"no such unit", u"MinimumFileSizeType"_s, qint64(9), 20000, 1, 1, true},
        {"a unit in range", u"MinimumFileSizeType"_s, qint64(2), 20000, 2, 1, false},
        {"no such rule", u"AutoSelectType"_s, qint64(-1), 20000, 1, 1, true},
        {"the other rule", u"AutoSelectType"_s, qint64(0), 20000, 1, 0, false},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.what);
        QStringList lines;
        const Preferences &preferences = launchWithOnly(test.key, test.stored, lines);
        EXPECT_EQ(preferences.minFileSize(), test.minFileSize);
        EXPECT_EQ(preferences.minFileSizeType(), test.unit);
        EXPECT_EQ(preferences.autoSelectType(), test.autoSelect);
        EXPECT_EQ(!lines.isEmpty(), test.logged) << lines.join(u" | "_s).toStdString();
    }
}

// A settings file that is garbage as a whole starts with the defaults.
TEST_F(PreferencesTest, AGarbageSettingsFileStartsWithTheDefaults)
{
    // The file begins with bytes that are not settings syntax and holds values that are not
    // numbers, so each numeric key falls back to its default.
    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x89PNG\r\n\x1a\n[General]\nMinimumFileSize=\xff\xfe\x00junk\nAutoSelectType=@ByteArray(\x01)\n");
    file.close();
    const Preferences &preferences = launch();
    EXPECT_EQ(preferences.minFileSize(), 20000.0);
    EXPECT_EQ(preferences.minFileSizeType(), 1);
    EXPECT_EQ(preferences.autoSelectType(), 1);
}

TEST_F(PreferencesTest, EverySetterWritesItsKeyThroughAndTheNextLaunchReadsIt)
{
    struct Case
    {
        const char *key;
        std::function<void(Preferences &)> set;
        QVariant expected;
        std::function<bool(const Preferences &)> readBack;
    };
    const QStringList folders{u"/srv/a"_s};
    // Each case sets one value through a launch, checks the raw stored value, then reads it back
    // through a new launch.
    const Case cases[] = {
        {"IgnoreList", [](Preferences &p) { p.setIgnoreList(QStringList{u"iso"_s}); },
         QStringList{u"iso"_s}, [](const Preferences &p) { return p.ignoreList() == QStringList{u"iso"_s}; }},
        {"IgnoredPaths", [&](Preferences &p) { p.setIgnoredPaths(folders); }, folders,
         [&](const Preferences &p) { return p.ignoredPaths() == folders; }},
        {"MinimumFileSize", [](Preferences &p) { p.setMinFileSize(1.5e6); }, 1.5e6,
         [](const Preferences &p) { return p.minFileSize() == 1.5e6; }},
        {"MinimumFileSizeType", [](Preferences &p) { p.setMinFileSizeType(2); }, qint64(2),
         [](const Preferences &p) { return p.minFileSizeType() == 2; }},
        {"UseTrash", [](Preferences &p) { p.setUseTrash(false); }, false,
         [](const Preferences &p) { return !p.useTrash(); }},
        {"UseHardLinks", [](Preferences &p) { p.setUseHardLinks(true); }, true,
         [](const Preferences &p) { return p.useHardLinks(); }},
        {"AutoSelectType", [](Preferences &p) { p.setAutoSelectType(0); }, qint64(0),
         [](const Preferences &p) { return p.autoSelectType() == 0; }},
        {"SuppressSelectAllWarning", [](Preferences &p) { p.setSuppressSelectAllWarning(true); }, true,
         [](const Preferences &p) { return p.suppressSelectAllWarning(); }},
        {"SuppressFinderWarning", [](Preferences &p) { p.setSuppressFinderWarning(true); }, true,
         [](const Preferences &p) { return p.suppressFinderWarning(); }},
        {"SuppressSelectAllFilesWarning",
         [](Preferences &p) { p.setSuppressSelectAllFilesWarning(true); }, true,
         [](const Preferences &p) { return p.suppressSelectAllFilesWarning(); }},
        {"SuppressDeselectAllFilesWarning",
         [](Preferences &p) { p.setSuppressDeselectAllFilesWarning(true); }, true,
         [](const Preferences &p) { return p.suppressDeselectAllFilesWarning(); }},
        {"TimesRun", [](Preferences &p) { p.setTimesRun(9); }, qint64(9),
         [](const Preferences &p) { return p.timesRun() == 9; }},
        {"FirstRun", [](Preferences &p) { p.setFirstRun(false); }, false,
         [](const Preferences &p) { return !p.firstRun(); }},
    };
    for (const Case &entry : cases) {
        const QString key = QString::fromLatin1(entry.key);
        entry.set(launch());
        // stored sees no registered defaults, so a match proves that the setter wrote the value
        // rather than a default showing through.
        EXPECT_EQ(stored(key), entry.expected) << entry.key;
        // The second launch drops the store that did the setting, so the value must come from the
        // file.
        EXPECT_TRUE(entry.readBack(launch())) << entry.key;
    }
}

TEST_F(PreferencesTest, SettingTheCurrentValueStillWrites)
{
    Preferences &preferences = launch();
    ASSERT_TRUE(preferences.useTrash());
    // Nothing is stored before the set, so the set must write even though the value equals the
    // default.
    ASSERT_FALSE(stored(u"UseTrash"_s).isValid());
    preferences.setUseTrash(true);
    EXPECT_EQ(stored(u"UseTrash"_s), QVariant(true));
}

TEST_F(PreferencesTest, SettingIgnoredPathsToNothingRemovesTheKeyUntilTheNextLaunchShowsTheDefaults)
{
    const QString ignoreList = m_folder.writeFile(
        u"IgnoreList.plist"_s,
        plistOf("<dict><key>Preferences</key><array><string>/media/</string></array></dict>"));
    Preferences &preferences = launch(bundledExtensions, ignoreList);
    EXPECT_EQ(preferences.ignoredPaths(), QStringList{u"/media/"_s});

    preferences.setIgnoredPaths(QStringList{u"/home/x"_s});
    ASSERT_TRUE(stored(u"IgnoredPaths"_s).isValid());
    // nullopt removes the key and leaves the in-memory list empty until the next launch, which
    // shows the resource default again.
    preferences.setIgnoredPaths(std::nullopt);
    EXPECT_FALSE(stored(u"IgnoredPaths"_s).isValid());
    EXPECT_TRUE(preferences.ignoredPaths().isEmpty());

    // An empty list, unlike nothing, is a stored value of its own.
    preferences.setIgnoreList(QStringList());
    EXPECT_EQ(stored(u"IgnoreList"_s), QVariant(QStringList()));

    const Preferences &next = launch(bundledExtensions, ignoreList);
    EXPECT_EQ(next.ignoredPaths(), QStringList{u"/media/"_s});
    // The stored empty list outlives the launch and wins over the bundled extensions.
    EXPECT_TRUE(next.ignoreList().isEmpty());
}

TEST_F(PreferencesTest, TimesRunIsKeptAsItIs)
{
    store(u"TimesRun"_s, qint64(5));
    Preferences &preferences = launch();
    // incrementTimesRun leaves the count at 5, both in memory and on disk.
    preferences.incrementTimesRun();
    EXPECT_EQ(preferences.timesRun(), 5);
    EXPECT_EQ(stored(u"TimesRun"_s), QVariant(qint64(5)));
}

TEST_F(PreferencesTest, APropertyMissingFromTheMapIsLoggedAndNotWritten)
{
    Preferences &preferences = launch();
    QMap<QString, QString> map = preferences.propertyMap();
    // With this property's mapping gone, the setter has no key to write: it logs, keeps the value
    // in memory, and the file stays without UseHardLinks.
    map.remove(u"useHardLinks"_s);
    preferences.setPropertyMap(map);
    const LogCapture log;
    preferences.setUseHardLinks(true);
    EXPECT_TRUE(log.contains(u"DEBUG: Could not map: useHardLinks to a settings key"_s));
    EXPECT_FALSE(stored(u"UseHardLinks"_s).isValid());
    EXPECT_TRUE(preferences.useHardLinks());
}

TEST(SharedPreferencesTest, IsOneInstanceOverTheStandardUserDefaults)
{
    // Test mode points standard locations at test folders, so the shared instance does not touch
    // the real user settings.
    QStandardPaths::setTestModeEnabled(true);
    Preferences &shared = Preferences::sharedPreferences();
    EXPECT_EQ(&shared, &Preferences::sharedPreferences());
}

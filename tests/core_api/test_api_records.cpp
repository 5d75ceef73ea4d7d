// Decoding the backend's records: defaults, truncation, type checks, the list
// helpers and the one record we send.
#include "core/api/api_exception.h"
#include "core/api/json_fields.h"
#include "core/api/records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <climits>
#include <functional>

using namespace orvy;

namespace {

// Fixtures are written with single quotes, which keeps them readable as plain
// string literals; they are turned into JSON's double quotes here.
QByteArray jsonText(QByteArray text)
{
    // Each single quote is swapped, also one inside a value, so a fixture cannot hold an
    // apostrophe. The parameter is a copy, so the caller's text stays as written.
    return text.replace('\'', '"');
}

// Turns a fixture into the object the decoders take. A fixture that is not valid JSON, or whose
// top level is not an object, ends the whole run through qFatal instead of throwing. That keeps a
// typing mistake in a table from passing for the OrvyFormatError that many rows expect.
QJsonObject parse(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(jsonText(text), &error);
    // The check covers both cases because `[1]` parses without an error and is still no object.
    // The message prints the text as the test wrote it, with single quotes, so it can be searched
    // for.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qFatal("bad fixture: %s", text.constData());
    return document.object();
}

// Decodes `json` as the record named `record`, for tables that span records.
void decodeAs(const QString &record, const QJsonObject &json)
{
    // Built once, on the first call. The decoded record is dropped in each entry, since the tables
    // using this only ask whether decoding throws. A record needs an entry here before a row can
    // name it.
    static const QHash<QString, std::function<void(const QJsonObject &)>> decoders {
        { QStringLiteral("health"), [](const QJsonObject &j) { HealthInfo::fromJson(j); } },
        { QStringLiteral("settings"), [](const QJsonObject &j) { SettingsInfo::fromJson(j); } },
        { QStringLiteral("source"), [](const QJsonObject &j) { SourceInfo::fromJson(j); } },
        { QStringLiteral("update"), [](const QJsonObject &j) { UpdateCheckInfo::fromJson(j); } },
        { QStringLiteral("model"), [](const QJsonObject &j) { ModelInfo::fromJson(j); } },
        { QStringLiteral("index"), [](const QJsonObject &j) { SourceIndexInfo::fromJson(j); } },
        { QStringLiteral("remote"), [](const QJsonObject &j) { RemoteModelInfo::fromJson(j); } },
        { QStringLiteral("job"), [](const QJsonObject &j) { JobInfo::fromJson(j); } },
        { QStringLiteral("action"), [](const QJsonObject &j) { ActionResult::fromJson(j); } },
        { QStringLiteral("about"), [](const QJsonObject &j) { AboutInfo::fromJson(j); } },
        { QStringLiteral("redownload"),
          [](const QJsonObject &j) { LauncherRedownloadInfo::fromJson(j); } },
        { QStringLiteral("captcha"), [](const QJsonObject &j) { CaptchaInfo::fromJson(j); } },
        { QStringLiteral("user"), [](const QJsonObject &j) { UserRecord::fromJson(j); } },
    };
    // An unknown name yields an empty std::function, and calling that throws
    // std::bad_function_call. A misspelt record in a table therefore fails its row: it is not the
    // OrvyFormatError one test waits for, and the other test expects no exception.
    decoders.value(record)(json);
}

} // namespace

// Lets a QVariant, and so a test table column, hold a SettingsPatch. The macro specialises a
// template of Qt, so it has to stand at global scope, and before settingsPatch_data() uses the
// type.
Q_DECLARE_METATYPE(SettingsPatch)

class TestApiRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Pins what the interface works with when the backend leaves everything out. An empty object
    // is a valid record: no member is required. A changed default in the record has to be changed
    // here too.
    void settingsDefaultsFromEmptyObject()
    {
        const SettingsInfo settings = SettingsInfo::fromJson({});
        QCOMPARE(settings.language, QStringLiteral("auto"));
        QCOMPARE(settings.theme, QStringLiteral("light"));
        QCOMPARE(settings.contrast, QStringLiteral("standard"));
        QCOMPARE(settings.uiScale, 100);
        QCOMPARE(settings.renderFps, 120);
        QCOMPARE(settings.memoryMb, 2048);
        QCOMPARE(settings.memoryAuto, true);
        QCOMPARE(settings.autoUpdateOnStartup, true);
        QCOMPARE(settings.downloadLimitKBps, 0);
        QCOMPARE(settings.memoryBudgetMb, 0);
        // isEmpty() is true for a null and for an empty string alike, so this does not settle
        // which of the two an absent member gives.
        for (const QString &text :
             { settings.updateRepository, settings.memoryUsageText, settings.modelRoot,
               settings.dataRoot, settings.version, settings.platform })
            QVERIFY(text.isEmpty());
        QVERIFY(settings.sources.isEmpty());
        QVERIFY(settings.languages.isEmpty());
    }

    // Each value checked here differs from its default, for example 150 against 100 for uiScale
    // and false against true for memoryAuto, so a member that is not read shows up as a mismatch.
    // The JSON also carries members that are not compared, such as accentColor and settingsFile;
    // their presence must not make the decoding fail.
    void settingsFullDecode()
    {
        const SettingsInfo settings = SettingsInfo::fromJson(parse(
            "{ 'language': 'en', 'theme': 'dark', 'contrast': 'high', 'uiScale': 150, 'renderFps': "
            "60, "
            "'memoryMb': 4096, "
            "'memoryAuto': false, 'autoUpdateOnStartup': false, 'downloadLimitKBps': 2048, "
            "'updateRepository': 'repo', "
            "'memoryBudgetMb': 3000, 'memoryUsageText': '1.2 GB', 'modelRoot': '/m', 'dataRoot': "
            "'/d', "
            "'version': '1.2.3', 'platform': 'linux', 'accentColor': '#112233', "
            "'requireSignedManifest': true, 'updateLocalRoot': '/u', 'modelRootOverride': '/o', "
            "'settingsFile': '/s.json', 'sources': [{'id': 's1', 'name': 'Sample', 'url': "
            "'samples', "
            "'enabled': true, 'host': 'x', 'builtIn': true, 'signed': true, 'keyFingerprint': "
            "'3f9a 07c2 b115 e8d4'}], 'languages': [{'code': 'zh-CN', "
            "'label': '中文'}, {'code': 'en', 'label': 'English'}] }"));
        QCOMPARE(settings.language, QStringLiteral("en"));
        QCOMPARE(settings.theme, QStringLiteral("dark"));
        QCOMPARE(settings.contrast, QStringLiteral("high"));
        QCOMPARE(settings.uiScale, 150);
        QCOMPARE(settings.renderFps, 60);
        QCOMPARE(settings.memoryMb, 4096);
        QCOMPARE(settings.memoryAuto, false);
        QCOMPARE(settings.autoUpdateOnStartup, false);
        QCOMPARE(settings.downloadLimitKBps, 2048);
        QCOMPARE(settings.memoryBudgetMb, 3000);
        QCOMPARE(settings.memoryUsageText, QStringLiteral("1.2 GB"));
        // The size comes first because a failed QCOMPARE leaves the function, which keeps first()
        // from being called on an empty list.
        QCOMPARE(settings.sources.size(), 1);
        QCOMPARE(settings.sources.first().id, QStringLiteral("s1"));
        QCOMPARE(settings.sources.first().enabled, true);
        QCOMPARE(settings.sources.first().host, QStringLiteral("x"));
        // The JSON member is called `signed`, which is a keyword in C++, hence the other name in
        // the record.
        QCOMPARE(settings.sources.first().isSigned, true);
        QCOMPARE(settings.sources.first().keyFingerprint, QStringLiteral("3f9a 07c2 b115 e8d4"));
        QCOMPARE(settings.languages.size(), 2);
        // Index 1 is the second entry of the JSON list, so this also checks that the order of the
        // backend is kept.
        QCOMPARE(settings.languages.at(1).code, QStringLiteral("en"));
        QCOMPARE(settings.languages.at(0).label, QStringLiteral("中文"));
    }

    // Shows how a JSON number, which may be a fraction or huge, ends up in an int member.
    // renderFps stands in for the integer members of the settings.
    void integerTruncation_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("renderFps");

        QTest::newRow("59.9 truncates to 59") << QByteArray("{'renderFps': 59.9}") << 59;
        // Separates truncation from rounding down: -1.7 becomes -1, where a floor would give -2.
        // It also shows that decoding applies no lower bound, so a negative rate reaches the
        // record.
        QTest::newRow("negative truncates toward zero") << QByteArray("{'renderFps': -1.7}") << -1;
        QTest::newRow("whole number") << QByteArray("{'renderFps': 60}") << 60;
        // Null counts as absent, so the result is the 120 of the empty object and not 0.
        QTest::newRow("null takes the default") << QByteArray("{'renderFps': null}") << 120;
        // 1e12 lies far above INT_MAX (2147483647 with a 32-bit int). Converting such a double
        // straight to int is undefined behaviour in C++, so the decoder has to limit the value
        // before the conversion.
        QTest::newRow("beyond int saturates") << QByteArray("{'renderFps': 1e12}") << INT_MAX;
    }

    void integerTruncation()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, renderFps);
        QCOMPARE(SettingsInfo::fromJson(parse(json)).renderFps, renderFps);
    }

    // Every row gives one member a JSON type it must not have. Nothing is coerced: the text '60'
    // is no number and the number 1 is no flag. The record column is a key of the table in
    // decodeAs().
    void wrongTypeFailsTheDecoding_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("json");

        QTest::newRow("integer given as a string")
            << "settings" << QByteArray("{'renderFps': '60'}");
        QTest::newRow("text given as a number") << "settings" << QByteArray("{'language': 5}");
        QTest::newRow("flag given as a number") << "settings" << QByteArray("{'memoryAuto': 1}");
        QTest::newRow("list given as an object") << "settings" << QByteArray("{'sources': {}}");
        QTest::newRow("list element not an object")
            << "settings" << QByteArray("{'languages': ['en']}");
        // The wrong member sits in a source inside the list, so the failure has to travel out of
        // SourceInfo and end the decoding of the settings as a whole. A bad entry is not skipped.
        QTest::newRow("nested record member")
            << "settings" << QByteArray("{'sources': [{'enabled': 'yes'}]}");
        // The full decoding above sends accentColor without comparing any field for it; its type
        // is checked all the same.
        QTest::newRow("validated settings member")
            << "settings" << QByteArray("{'accentColor': 5}");
        // One wrong member is enough: the valid uiAvailable next to it does not save the record.
        QTest::newRow("health ok as a string")
            << "health" << QByteArray("{'ok': 'true', 'uiAvailable': true}");
        QTest::newRow("health uiError as a flag") << "health" << QByteArray("{'uiError': false}");
        QTest::newRow("source builtIn as text") << "source" << QByteArray("{'builtIn': 'yes'}");
        QTest::newRow("source signed as text") << "source" << QByteArray("{'signed': 'yes'}");
        QTest::newRow("source keyFingerprint as a number")
            << "source" << QByteArray("{'keyFingerprint': 1}");
        QTest::newRow("update modelNames not a list")
            << "update" << QByteArray("{'modelNames': 'a'}");
        QTest::newRow("update launcherMessage as a number")
            << "update" << QByteArray("{'launcherMessage': 1}");
        QTest::newRow("model tags not a list") << "model" << QByteArray("{'tags': 'a,b'}");
        QTest::newRow("model sizeBytes as text") << "model" << QByteArray("{'sizeBytes': '12'}");
        // The list itself has the right type here; its single element is another list where an
        // object is needed.
        QTest::newRow("index models element a list") << "index" << QByteArray("{'models': [[]]}");
        QTest::newRow("remote installed as text") << "remote" << QByteArray("{'installed': 'no'}");
        QTest::newRow("job progress as text") << "job" << QByteArray("{'progress': '0.5'}");
        // Zero is refused as well, so a flag has to be a JSON true or false, or null as the next
        // table shows.
        QTest::newRow("job isDone as a number") << "job" << QByteArray("{'isDone': 0}");
        QTest::newRow("action ok as text") << "action" << QByteArray("{'ok': 'true'}");
        QTest::newRow("about contributor count as text")
            << "about" << QByteArray("{'contributors': [{'contributions': '3'}]}");
        QTest::newRow("redownload steps not a list") << "redownload" << QByteArray("{'steps': {}}");
        QTest::newRow("captcha id as a number") << "captcha" << QByteArray("{'id': 7}");
        QTest::newRow("user points as text") << "user" << QByteArray("{'points': '3'}");
        QTest::newRow("user theme_paid as text") << "user" << QByteArray("{'theme_paid': '3'}");
    }

    void wrongTypeFailsTheDecoding()
    {
        QFETCH(QString, record);
        QFETCH(QByteArray, json);
        // parse() runs inside the macro too, but it ends the run on a bad fixture and does not
        // throw, so an OrvyFormatError seen here comes from the decoder.
        QVERIFY_THROWS_EXCEPTION(OrvyFormatError, decodeAs(record, parse(json)));
    }

    // The counterpart of the table above. It feeds several of the same records with well-typed
    // members, so that a type check made too strict is noticed and not only one that is missing.
    void validatedMembersOfTheRightTypeAreAccepted_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("json");

        QTest::newRow("health")
            << "health"
            << QByteArray("{'ok': true, 'version': '1', 'platform': 'p', 'sessionProof': 'x'}");
        // The 1 among the names is deliberate: modelNames has to be a list, yet its elements need
        // not be text. The redownload row does the same for steps with a number and a flag.
        QTest::newRow("update") << "update"
                                << QByteArray("{'outcome': 'o', 'modelNames': ['a', 1], "
                                              "'launcherLatest': '2', 'sourceName': 's'}");
        QTest::newRow("model") << "model" << QByteArray("{'sizeBytes': 12, 'dataDirectory': '/d'}");
        QTest::newRow("index")
            << "index"
            << QByteArray("{'sourceId': 's', 'root': 'r', 'error': 'e', 'resolvedFrom': 'f'}");
        QTest::newRow("remote")
            << "remote" << QByteArray("{'sizeBytes': 1, 'sourceId': 's', 'installedVersion': '1'}");
        QTest::newRow("redownload") << "redownload" << QByteArray("{'steps': ['a', 2, false]}");
        QTest::newRow("user") << "user"
                              << QByteArray("{'last_sign_in': '2026-01-01', 'theme_paid': 3}");
        // Null passes for text, for a number and for a flag alike, because it is treated as if the
        // member were not there.
        QTest::newRow("nulls everywhere") << "job"
                                          << QByteArray("{'id': null, 'progress': null, 'error': "
                                                        "null, 'isActive': null, 'isDone': null}");
    }

    void validatedMembersOfTheRightTypeAreAccepted()
    {
        QFETCH(QString, record);
        QFETCH(QByteArray, json);
        decodeAs(record, parse(json)); // throws, and so fails, on a regression
    }

    // The health record decodes without an `ok` member. An absent uiError comes out as nullopt,
    // which callers can tell apart from an error text that was sent.
    void healthNeedsNoOk()
    {
        const HealthInfo health
            = HealthInfo::fromJson(parse("{'uiAvailable': true, 'uiError': 'busy'}"));
        QCOMPARE(health.uiAvailable, true);
        QCOMPARE(health.uiError, std::optional<QString>(QStringLiteral("busy")));
        QCOMPARE(HealthInfo::fromJson({}).uiError, std::nullopt);
    }

    // Tags are a list of text in the record, but the backend may send other scalars. Each one
    // becomes the text JSON would use for it, so 1 gives "1" and true gives "true".
    void tags_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("tags");

        QTest::newRow("number, string and flag")
            << QByteArray("{'tags': [1, 'a', true]}") << QStringList { "1", "a", "true" };
        // Null as an element is turned into the text "null" and keeps its place in the list,
        // whereas null in place of the whole list, two rows further down, gives no tags at all.
        QTest::newRow("fraction, false and null")
            << QByteArray("{'tags': [1.5, false, null]}") << QStringList { "1.5", "false", "null" };
        QTest::newRow("absent") << QByteArray("{}") << QStringList {};
        QTest::newRow("null") << QByteArray("{'tags': null}") << QStringList {};
    }

    void tags()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, tags);
        QCOMPARE(ModelInfo::fromJson(parse(json)).tags, tags);
    }

    // A job without a state counts as Queued and one without progress as 0. The rows change these
    // two members only, so the test can expect the same defaults for the others in each row.
    void jobDefaults_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("state");
        QTest::addColumn<double>("progress");

        QTest::newRow("no state") << QByteArray("{}") << QStringLiteral("Queued") << 0.0;
        // JSON has a single number type, so a whole 1 is accepted for a member that is a double.
        QTest::newRow("progress 1")
            << QByteArray("{'progress': 1}") << QStringLiteral("Queued") << 1.0;
        QTest::newRow("state given") << QByteArray("{'state': 'Downloading', 'progress': 0.25}")
                                     << QStringLiteral("Downloading") << 0.25;
        // Decoding does not limit progress to the range 0 to 1. Code that draws a bar from it has
        // to cope with 1.5 itself.
        QTest::newRow("progress beyond one is kept as sent")
            << QByteArray("{'progress': 1.5}") << QStringLiteral("Queued") << 1.5;
    }

    // Being throttled is a flag beside the state and not a state of its own: both jobs are
    // Downloading. Without the two members the job reads as not throttled, with a limit of 0.
    void jobHeldBackByTheLimit()
    {
        const JobInfo free = JobInfo::fromJson(parse("{'state': 'Downloading'}"));
        QCOMPARE(free.throttled, false);
        QCOMPARE(free.limitKBps, 0);
        const JobInfo held = JobInfo::fromJson(
            parse("{'state': 'Downloading', 'throttled': true, 'limitKBps': 2048}"));
        QCOMPARE(held.throttled, true);
        QCOMPARE(held.limitKBps, 2048);
    }

    void jobDefaults()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, state);
        QFETCH(double, progress);
        const JobInfo job = JobInfo::fromJson(parse(json));
        QCOMPARE(job.state, state);
        QCOMPARE(job.progress, progress);
        // None of the rows sends isActive, canRetry or error, so these are their defaults, even
        // for the row whose state is Downloading: the state does not imply isActive.
        QCOMPARE(job.isActive, false);
        QCOMPARE(job.canRetry, false);
        QCOMPARE(job.error, std::nullopt);
    }

    // Unlike the other records here, this one has snake_case names in the JSON. A new user starts
    // on day 1 of a 30-day cycle with a next reward of 10, so three of the defaults are not zero.
    void userRecord()
    {
        const UserRecord empty = UserRecord::fromJson({});
        // QString compares a null and an empty string as equal, so either would pass.
        QCOMPARE(empty.username, QString());
        QCOMPARE(empty.points, 0);
        QCOMPARE(empty.consecutiveDays, 0);
        QCOMPARE(empty.cycleDay, 1);
        QCOMPARE(empty.cycleDays, 30);
        QCOMPARE(empty.todaySigned, false);
        QCOMPARE(empty.nextReward, 10);
        QCOMPARE(empty.themeColor, std::nullopt);
        QCOMPARE(empty.refundSeconds, 0);

        // The last member repeats a name in camel case and gives it text. Were that spelling read,
        // the text in place of a number would end the decoding; the 3 below shows that only
        // consecutive_days counts. The points of 42.8 are cut to 42, as with the integers of the
        // settings.
        const UserRecord user = UserRecord::fromJson(parse(
            "{ 'username': 'ada', 'points': 42.8, 'consecutive_days': 3, 'cycle_day': 4, "
            "'cycle_days': 7, 'today_signed': true, 'next_reward': 20, 'theme_color': '#ff8800', "
            "'refund_seconds': 90, 'consecutiveDays': 'ignored: other spelling'}"));
        QCOMPARE(user.username, QStringLiteral("ada"));
        QCOMPARE(user.points, 42);
        QCOMPARE(user.consecutiveDays, 3);
        QCOMPARE(user.cycleDay, 4);
        QCOMPARE(user.cycleDays, 7);
        QCOMPARE(user.todaySigned, true);
        QCOMPARE(user.nextReward, 20);
        QCOMPARE(user.themeColor, std::optional<QString>(QStringLiteral("#ff8800")));
        QCOMPARE(user.refundSeconds, 90);
    }

    // The fallback texts are only required to exist, so their wording can change without touching
    // this test. A value that is sent replaces the fallback, as the last line shows for frontend.
    // A contributor with a name alone gets a count of 0 and no avatar.
    void aboutDefaults()
    {
        const AboutInfo about = AboutInfo::fromJson(parse("{'contributors': [{'name': 'x'}]}"));
        QVERIFY(!about.sourceLanguage.isEmpty());
        QVERIFY(!about.frontend.isEmpty());
        QCOMPARE(about.contributors.size(), 1);
        QCOMPARE(about.contributors.first().contributions, 0);
        QCOMPARE(about.contributors.first().avatarUrl, std::nullopt);
        QCOMPARE(AboutInfo::fromJson(parse("{'frontend': 'F'}")).frontend, QStringLiteral("F"));
    }

    // launcherMessage and error are optional, so an absent one is nullopt and not an empty text,
    // while the absent count of updated models is simply 0.
    void updateCheck()
    {
        const UpdateCheckInfo empty = UpdateCheckInfo::fromJson({});
        QCOMPARE(empty.updatedModels, 0);
        QCOMPARE(empty.launcherMessage, std::nullopt);
        QCOMPARE(empty.error, std::nullopt);
        const UpdateCheckInfo full = UpdateCheckInfo::fromJson(
            parse("{'message': 'm', 'updatedModels': 2, 'launcherMessage': 'new', 'error': 'e'}"));
        QCOMPARE(full.updatedModels, 2);
        QCOMPARE(full.launcherMessage, std::optional<QString>(QStringLiteral("new")));
        QCOMPARE(full.error, std::optional<QString>(QStringLiteral("e")));
    }

    // ok() is worked out from the state text and is no member of the reply. Only the exact
    // spellings Ready and UpToDate count among these rows; `ready` in lower case does not.
    void redownloadOk_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("ok");
        QTest::newRow("Ready") << "Ready" << true;
        QTest::newRow("UpToDate") << "UpToDate" << true;
        QTest::newRow("lower case") << "ready" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("Failed") << "Failed" << false;
    }

    void redownloadOk()
    {
        QFETCH(QString, state);
        QFETCH(bool, ok);
        // The object is built directly because the state comes from the table as a QString. The
        // row with an empty text therefore sends the member with an empty value and does not leave
        // it out.
        QCOMPARE(
            LauncherRedownloadInfo::fromJson(QJsonObject { { QStringLiteral("state"), state } })
                .ok(),
            ok);
    }

    // A patch sends only the members that were set, so the backend can leave the others as they
    // are. The rows that set a single member check that nothing else slips into the JSON.
    void settingsPatch_data()
    {
        QTest::addColumn<SettingsPatch>("patch");
        QTest::addColumn<QByteArray>("json");

        QTest::newRow("nothing set") << SettingsPatch {} << QByteArray("{}");
        // Set and true are different things: a false that was given has to be written. Testing the
        // value in place of its presence would lose this row, and the limit of 0 further down with
        // it.
        QTest::newRow("only memoryAuto false")
            << SettingsPatch { .memoryAuto = false } << QByteArray("{'memoryAuto':false}");
        QTest::newRow("only memoryAuto true")
            << SettingsPatch { .memoryAuto = true } << QByteArray("{'memoryAuto':true}");
        QTest::newRow("only theme") << SettingsPatch { .theme = QStringLiteral("system") }
                                    << QByteArray("{'theme':'system'}");
        QTest::newRow("only contrast") << SettingsPatch { .contrast = QStringLiteral("high") }
                                       << QByteArray("{'contrast':'high'}");
        QTest::newRow("only a download limit of 0")
            << SettingsPatch { .downloadLimitKBps = 0 } << QByteArray("{'downloadLimitKBps':0}");
        QTest::newRow("only uiScale")
            << SettingsPatch { .uiScale = 175 } << QByteArray("{'uiScale':175}");
        // Positional values follow the order in which the struct declares its members. The two
        // flags are the reason for care: false goes to memoryAuto and true to autoUpdateOnStartup,
        // and swapping those members in the struct would still compile but send the wrong
        // settings.
        QTest::newRow("all, in their fixed order")
            << SettingsPatch { QStringLiteral("en"),
                               QStringLiteral("dark"),
                               60,
                               4096,
                               false,
                               true,
                               QStringLiteral("standard"),
                               2048,
                               125 }
            << QByteArray("{'language':'en','theme':'dark','renderFps':60,'memoryMb':4096,'"
                          "memoryAuto':false,'autoUpdateOnStartup':true,'contrast':'standard',"
                          "'downloadLimitKBps':2048,'uiScale':125}");
    }

    void settingsPatch()
    {
        QFETCH(SettingsPatch, patch);
        QFETCH(QByteArray, json);
        // The bytes are compared, so the order of the keys and the lack of spaces count. A
        // QJsonObject sorts its keys and would put autoUpdateOnStartup first, which fails the row
        // with all members.
        QCOMPARE(patch.toJson().toJson(), jsonText(json));
    }

    void asList_data()
    {
        // The null QByteArray and "[]" are different rows with the same result: no reply and an
        // empty list both give 0 entries.
        QTest::addColumn<QByteArray>("reply"); // null: no value
        QTest::addColumn<int>("count"); // -1: a format failure

        QTest::newRow("none") << QByteArray() << 0;
        QTest::newRow("empty list") << QByteArray("[]") << 0;
        QTest::newRow("objects") << QByteArray("[{'id': 'a'}, {}]") << 2;
        QTest::newRow("object where a list belongs") << QByteArray("{'models': []}") << -1;
        // A single bad element fails the whole list, although the first one is fine; the result is
        // never a shortened list.
        QTest::newRow("element not an object") << QByteArray("[{}, 1]") << -1;
        QTest::newRow("text") << QByteArray("'abc'") << -1;
    }

    void asList()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, count);
        OrvyJson::Reply value;
        // QJsonDocument takes only an object or a list at the top level, so the reply is wrapped
        // in brackets and taken out again as element 0. That way the bare text of the last row can
        // be built too: 'abc' becomes ["abc"]. A null reply leaves the value unset.
        if (!reply.isNull())
            value = QJsonDocument::fromJson("[" + jsonText(reply) + "]").array().at(0);
        if (count < 0) {
            // The return after this check matters: going on would call asList() a second time,
            // with nothing there to catch the exception.
            QVERIFY_THROWS_EXCEPTION(OrvyFormatError, OrvyJson::asList(value));
            return;
        }
        QCOMPARE(OrvyJson::asList(value).size(), count);
    }

    // Callers tell a refusal by the backend from a reply that could not be decoded by the
    // exception type, so the two must stay apart.
    void formatFailureIsNotAnApiException()
    {
        try {
            SettingsInfo::fromJson(parse("{'renderFps': '60'}"));
            QFAIL("decoding should have failed");
        } catch (const ApiException &) {
            QFAIL("a format failure must not look like an answer of the backend");
        } catch (const OrvyError &error) {
            // Handlers are tried in order, so an ApiException would have stopped at the one above,
            // whatever it derives from. The message has to name the member at fault, and what()
            // has to carry the same text in UTF-8.
            QVERIFY(error.message().contains(QStringLiteral("renderFps")));
            QCOMPARE(QString::fromUtf8(error.what()), error.message());
        }
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The include after it brings in
// the code moc generates, which is necessary because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestApiRecords)
#include "test_api_records.moc"

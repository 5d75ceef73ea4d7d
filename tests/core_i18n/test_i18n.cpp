/*
 * Exercises text lookup through the static I18n calls and checks the table in OrvyStringTable that
 * those texts come from. I18n holds one current language and one system locale provider for the
 * whole process, so tests that depend on the language set it themselves, and cleanup() puts the
 * provider back after each data row. Qt Test runs the private slots in the order they are declared
 * and pairs a slot with the rows of its _data twin, whose column names and types must match the
 * QFETCH lines. The first half goes from setting to language to filled text; the later tests read
 * the table directly, without regard to the current language.
 */
#include "core/i18n.h"
#include "core/string_table.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using namespace orvy;

// Localisation: which language a stored setting means, when listeners hear of
// a change, how texts are looked up and filled, and the shape of the table.
class TestI18n : public QObject
{
    Q_OBJECT

    static void useSystemLocale(const QString &name)
    {
        // The name is captured by value because the provider is kept and called after this helper
        // has returned. A captured reference would dangle once the caller's string is gone.
        I18n::setSystemLocaleProvider([name] { return QLocale(name); });
    }

private Q_SLOTS:
    // Runs first, before anything sets a language: the window must speak
    // Chinese until the backend's settings arrive.
    void startsInChinese()
    {
        // Reads the initial state of the process, so it holds only while no earlier slot has
        // called setLanguage(). cleanup() does not restore the language, so a test moved above
        // this one could leave English behind.
        QCOMPARE(I18n::language(), QStringLiteral("zh-CN"));
        // Shows that the default is usable for lookups as well: T() finds the Chinese text without
        // any setLanguage() call first.
        QCOMPARE(T(QStringLiteral("nav.home")), QStringLiteral("主页"));
    }

    // Qt Test calls this after each test function and each data row, also after a failed one. It
    // drops the provider a test installed, which matters most for the lambda in
    // resolveAsksTheSystemEachTime() that refers to a local variable.
    void cleanup() { I18n::setSystemLocaleProvider({}); }

    // Only "auto" and the empty code consult the system locale, where Chinese gives zh-CN and the
    // other locales tried give en. With a fixed code the system locale is mostly set to the
    // opposite of the expected result, so a wrong fallback to the system would show up.
    void resolve_data()
    {
        QTest::addColumn<QString>("systemLocale");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("auto, mainland Chinese system") << "zh_CN"
                                                       << "auto"
                                                       << "zh-CN";
        // The territory plays no part: zh_TW is a Chinese locale and there is one Chinese table,
        // so the result is zh-CN just as for zh_CN.
        QTest::newRow("auto, Taiwanese Chinese system") << "zh_TW"
                                                        << "auto"
                                                        << "zh-CN";
        // A locale name with a script part must be recognised too. The decision rests on the
        // language, not on a comparison with the text "zh_CN".
        QTest::newRow("auto, Hong Kong traditional script") << "zh_Hant_HK"
                                                            << "auto"
                                                            << "zh-CN";
        // A system language without a table of its own falls to English here, while an unknown
        // fixed code such as "fr" falls to Chinese further down.
        QTest::newRow("auto, Japanese system") << "ja_JP"
                                               << "auto"
                                               << "en";
        QTest::newRow("auto, German system") << "de_DE"
                                             << "auto"
                                             << "en";
        // An empty setting behaves like "auto". It needs both rows, since a constant zh-CN would
        // pass this one and fail the German one.
        QTest::newRow("empty, Chinese system") << "zh_CN"
                                               << ""
                                               << "zh-CN";
        QTest::newRow("empty, German system") << "de_DE"
                                              << ""
                                              << "en";
        // The keyword is case-sensitive. Were "Auto" taken as "auto", the German system would give
        // en; as an unknown code it gives zh-CN.
        QTest::newRow("Auto is not auto") << "de_DE"
                                          << "Auto"
                                          << "zh-CN";
        // A fixed code wins over the system: the system is Chinese, yet the result is English.
        QTest::newRow("en") << "zh_CN"
                            << "en"
                            << "en";
        QTest::newRow("British English") << "zh_CN"
                                         << "en-GB"
                                         << "en";
        // The test is for the prefix "en" alone, with no separator or end of text required after
        // it, so "english" passes as "en-GB" does.
        QTest::newRow("any code starting en") << "zh_CN"
                                              << "english"
                                              << "en";
        // The prefix is compared case-sensitively, so "EN" is an unknown code and ends at zh-CN
        // even on an English system.
        QTest::newRow("upper-case EN") << "en_US"
                                       << "EN"
                                       << "zh-CN";
        QTest::newRow("capitalised En") << "en_US"
                                        << "En"
                                        << "zh-CN";
        // With the space in front the code no longer starts with "en", so it counts as unknown.
        // Trimming the setting before the comparison would change this result.
        QTest::newRow("leading space is not trimmed") << "en_US"
                                                      << " en"
                                                      << "zh-CN";
        QTest::newRow("zh") << "en_US"
                            << "zh"
                            << "zh-CN";
        // Regional codes are reduced to the one Chinese code the table knows, so language() never
        // has to report zh-TW for this setting.
        QTest::newRow("Taiwanese Chinese code") << "en_US"
                                                << "zh-TW"
                                                << "zh-CN";
        // The fallback for an unrecognised fixed code is Chinese, whatever the system says; here
        // the system is English.
        QTest::newRow("French code") << "en_US"
                                     << "fr"
                                     << "zh-CN";
    }
    void resolve()
    {
        QFETCH(QString, systemLocale);
        QFETCH(QString, code);
        QFETCH(QString, expected);
        // The provider has to be in place before resolve() is called, because "auto" and the empty
        // code ask it during that call.
        useSystemLocale(systemLocale);
        QCOMPARE(I18n::resolve(code), expected);
    }

    // The system's locale is asked at the moment of resolving, so a change of
    // the system language is followed by the next "auto".
    void resolveAsksTheSystemEachTime()
    {
        QString current = QStringLiteral("zh_CN");
        // Captured by reference, unlike in useSystemLocale(), so that the assignment below changes
        // what the provider returns without installing a new one.
        I18n::setSystemLocaleProvider([&current] { return QLocale(current); });
        QCOMPARE(I18n::resolve(QStringLiteral("auto")), QStringLiteral("zh-CN"));
        current = QStringLiteral("fr_FR");
        // A locale remembered from the first call would still give zh-CN here. French is not
        // Chinese, so a fresh query gives en.
        QCOMPARE(I18n::resolve(QStringLiteral("auto")), QStringLiteral("en"));
    }

    // The notified column follows the resolved language, not the code passed in: a signal is due
    // only when the language after the call differs from the one before it.
    void setLanguage_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("systemLocale");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("notified");
        QTest::newRow("Chinese to English") << "zh-CN"
                                            << "zh_CN"
                                            << "en"
                                            << "en" << true;
        QTest::newRow("English to Chinese") << "en"
                                            << "en_US"
                                            << "zh-CN"
                                            << "zh-CN" << true;
        QTest::newRow("same value") << "zh-CN"
                                    << "zh_CN"
                                    << "zh-CN"
                                    << "zh-CN" << false;
        // "zh-TW" differs from "zh-CN" as text, but both resolve to zh-CN, so listeners must not
        // be told. Comparing the raw codes would send a needless signal.
        QTest::newRow("another code, same language") << "zh-CN"
                                                     << "zh_CN"
                                                     << "zh-TW"
                                                     << "zh-CN" << false;
        QTest::newRow("British English while English") << "en"
                                                       << "zh_CN"
                                                       << "en-GB"
                                                       << "en" << false;
        // "auto" resolves through the German locale to en, which is already current, so the call
        // stays silent.
        QTest::newRow("auto on a German system while English") << "en"
                                                               << "de_DE"
                                                               << "auto"
                                                               << "en" << false;
        // The counterpart: the same code "auto" now resolves to zh-CN while English is current, so
        // one signal is due.
        QTest::newRow("auto on a Chinese system while English") << "en"
                                                                << "zh_Hant_TW"
                                                                << "auto"
                                                                << "zh-CN" << true;
    }
    void setLanguage()
    {
        QFETCH(QString, start);
        QFETCH(QString, systemLocale);
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QFETCH(bool, notified);
        // The previous row may have left either language behind, so the start is set explicitly.
        // It has to be a code that resolves to itself, or the comparison below fails before the
        // real step begins.
        I18n::setLanguage(start);
        QCOMPARE(I18n::language(), start);
        useSystemLocale(systemLocale);

        // Created after the start language is set, because that call may emit languageChanged
        // itself and would then be counted.
        QSignalSpy spy(&I18n::instance(), &I18n::languageChanged);
        I18n::setLanguage(code);
        QCOMPARE(I18n::language(), expected);
        // Exactly one signal for a change and none otherwise; emitting twice for one call fails as
        // well.
        QCOMPARE(spy.count(), notified ? 1 : 0);
        // Taking the first entry of an empty spy is not allowed, so the argument is read only
        // where the count above has been shown to be 1. The signal carries the resolved language:
        // for "auto" on a Chinese system that is zh-CN, not "auto".
        if (notified)
            QCOMPARE(spy.first().first().toString(), expected);
    }

    // Covers lookup and filling together: the key picks a text in the current language, then the
    // arguments replace {0}, {1} and so on by position. Gaps on either side are tolerated rather
    // than reported.
    void translate_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("count, Chinese") << "zh-CN"
                                        << "home.count" << QVariantList { 3 } << "3 个模型";
        QTest::newRow("count, English") << "en"
                                        << "home.count" << QVariantList { 3 } << "3 models";
        // Without arguments the placeholder stays in the text as it is; it is not replaced by an
        // empty string.
        QTest::newRow("no arguments, Chinese") << "zh-CN"
                                               << "home.count" << QVariantList {} << "{0} 个模型";
        QTest::newRow("no arguments, English") << "en"
                                               << "home.count" << QVariantList {} << "{0} models";
        // The text has only {0}, so the 4 at position 1 finds nothing to replace and is dropped.
        QTest::newRow("surplus argument") << "zh-CN"
                                          << "home.count" << QVariantList { 3, 4 } << "3 个模型";
        // Position 0 is filled with 5 and {1} remains visible, since the list has no second
        // argument.
        QTest::newRow("missing second argument")
            << "en"
            << "user.cycleDay" << QVariantList { 5 } << "Day 5 / {1}";
        // Arguments are applied one after another to the growing result. "{0} / {1}" first becomes
        // "{1} / {1}", and then 30 replaces both, giving "30 / 30".
        QTest::newRow("first argument holding {1}")
            << "zh-CN"
            << "user.cycleDay" << QVariantList { QStringLiteral("{1}"), 30 } << "第 30 / 30 天";
        // The arguments arrive as QVariant, so integer types other than int must also turn into
        // plain decimal digits.
        QTest::newRow("integers of other widths")
            << "en"
            << "user.cycleDay" << QVariantList { qlonglong(7), uint(30) } << "Day 7 / 30";
        // The inserted name contains {0} itself, and it survives: position 0 has already been
        // dealt with, and there is no later pass over it. Quotes around the name belong to the
        // text, not to the argument.
        QTest::newRow("name inserted verbatim")
            << "en"
            << "home.deleteConfirm" << QVariantList { QStringLiteral("Earth {0}") }
            << "Delete the model \"Earth {0}\"? Its files will be removed from the local library.";
        QTest::newRow("version text")
            << "zh-CN"
            << "about.redownloadOk" << QVariantList { QStringLiteral("1.4.0") }
            << "已下载 v1.4.0，完整性校验通过（sha256 一致），重启后生效";
        // An unknown key comes back as the text, so a gap shows on screen as its key. The same
        // holds in English, with no detour through the other language's table.
        QTest::newRow("missing key, Chinese")
            << "zh-CN"
            << "home.nothingHere" << QVariantList {} << "home.nothingHere";
        QTest::newRow("missing key, English")
            << "en"
            << "home.nothingHere" << QVariantList {} << "home.nothingHere";
    }
    void translate()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QVariantList, args);
        QFETCH(QString, expected);
        I18n::setLanguage(language);
        // T() and I18n::t() are two ways to the same lookup, and each row holds them to the same
        // result.
        QCOMPARE(T(key, args), expected);
        QCOMPARE(I18n::t(key, args), expected);
    }

    // Every text that counts something, for no, one and two things: English
    // tells one from several, Chinese has one form for all.
    void countTexts_data()
    {
        // The position in each list is the count itself, so a row needs exactly three texts per
        // language, for 0, 1 and 2.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("english"); // for 0, 1, 2
        QTest::addColumn<QStringList>("chinese");
        // Zero takes the plural in English, "0 models"; only exactly 1 selects the singular.
        QTest::newRow("installed models")
            << "home.count" << QStringList { "0 models", "1 model", "2 models" }
            << QStringList { "0 个模型", "1 个模型", "2 个模型" };
        QTest::newRow("models of a source")
            << "dl.ready" << QStringList { "0 models", "1 model", "2 models" }
            << QStringList { "共 0 个模型", "共 1 个模型", "共 2 个模型" };
        QTest::newRow("updated models")
            << "update.applied"
            << QStringList { "Updated 0 models, applied now", "Updated 1 model, applied now",
                             "Updated 2 models, applied now" }
            << QStringList { "已更新 0 个模型，立即生效", "已更新 1 个模型，立即生效",
                             "已更新 2 个模型，立即生效" };
        QTest::newRow("contributions")
            << "about.contributions" << QStringList { "0 commits", "1 commit", "2 commits" }
            << QStringList { "0 次提交", "1 次提交", "2 次提交" };
        QTest::newRow("next reward")
            << "user.nextReward"
            << QStringList { "Sign in now for 0 points", "Sign in now for 1 point",
                             "Sign in now for 2 points" }
            << QStringList { "现在签到可得 0 积分", "现在签到可得 1 积分", "现在签到可得 2 积分" };
        QTest::newRow("custom colour price")
            << "user.customColorCost"
            << QStringList { "A custom color costs 0 points.", "A custom color costs 1 point.",
                             "A custom color costs 2 points." }
            << QStringList { "自定义颜色需要 0 积分。", "自定义颜色需要 1 积分。",
                             "自定义颜色需要 2 积分。" };
    }
    void countTexts()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, english);
        QFETCH(QStringList, chinese);
        // The count doubles as the index into both lists. The language is switched inside the
        // loop, so each count is looked up under both languages and a form kept from the previous
        // language would be noticed.
        for (int n = 0; n < 3; ++n) {
            I18n::setLanguage(QStringLiteral("en"));
            // TCount() and I18n::count() must agree, like T() and I18n::t() do.
            QCOMPARE(TCount(key, n), english[n]);
            QCOMPARE(I18n::count(key, n), english[n]);
            I18n::setLanguage(QStringLiteral("zh-CN"));
            QCOMPARE(TCount(key, n), chinese[n]);
        }
        // The plain lookup keeps giving the general form.
        I18n::setLanguage(QStringLiteral("en"));
        // T() does not look at the value of its argument, so 1 gives the plural text: "0 models"
        // with its 0 turned into 1 is "1 models". The replace edits the fetched list, which is
        // harmless to the loop because it has finished.
        QCOMPARE(T(key, { 1 }), english[0].replace(u'0', u'1'));
    }

    // No English text counts with a plural noun ("{0} models", "{0} points")
    // without a singular to go with it, and only counting texts have one.
    void everyCountTextHasASingular()
    {
        // A plural noun right after the count (not "{0} is").
        static const QRegularExpression countsThings(QStringLiteral("\\{0\\} [a-z]{2,}s\\b"));
        const auto *singulars = OrvyStringTable::singulars(QStringLiteral("en"));
        // The table hands out a pointer that is null for a language it does not know, so this is
        // checked before the pointer is used below.
        QVERIFY(singulars);
        QStringList counting;
        for (const auto &[key, text] : OrvyStringTable::entries(QStringLiteral("en"))) {
            // The pattern needs at least two lower-case letters before the final s, directly after
            // "{0} ". "{0} models" matches, while "{0} is" has only one letter before its s and
            // does not.
            if (countsThings.match(text).hasMatch())
                counting << key;
        }
        // Pins the number of matches, so a pattern that suddenly finds nothing cannot pass by
        // comparing two empty lists. A new English counting text changes this number and needs a
        // singular under the same key.
        QCOMPARE(counting.size(), 11);
        // Both lists are sorted because only membership matters here. Equality then works in both
        // directions: no counting text lacks a singular, and no singular belongs to a text that
        // does not count.
        QStringList withSingular = singulars->keys();
        withSingular.sort();
        counting.sort();
        QCOMPARE(withSingular, counting);
        // Chinese is a known language with no singular forms, so it has an empty table; an unknown
        // language such as "fr" has none at all and gives null.
        QVERIFY(OrvyStringTable::singulars(QStringLiteral("zh-CN"))->isEmpty());
        QCOMPARE(OrvyStringTable::singulars(QStringLiteral("fr")), nullptr);
    }

    // Filling rules that no row of the table happens to exercise.
    void fill_data()
    {
        // I18n::fill() gets the text directly, so these rows depend neither on the table nor on
        // the current language.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("expected");
        // One argument replaces all occurrences of its placeholder, not just the first.
        QTest::newRow("placeholder twice")
            << "{0} and {0} again" << QVariantList { "x" } << "x and x again";
        // Step by step, "{0}-{1}" becomes "{1}-{1}" and then "b-b". Filling all positions in a
        // single pass would give "{1}-b" instead.
        QTest::newRow("in order, each on the result before")
            << "{0}-{1}" << QVariantList { "{1}", "b" } << "b-b";
        // The number in the braces decides, not the place in the text: {1} stands first but still
        // takes the second argument.
        QTest::newRow("positions out of text order")
            << "{1} before {0}" << QVariantList { "a", "b" } << "b before a";
        // The closing brace is part of what is matched. {1} becomes "b", and {10} stays because
        // the list has no argument at position 10.
        QTest::newRow("{1} does not match inside {10}")
            << "{1}{10}" << QVariantList { "a", "b" } << "b{10}";
        // 12345678901 does not fit into 32 bits, so a conversion through int would garble it.
        QTest::newRow("negative and wide integers")
            << "{0} {1}" << QVariantList { -7, qlonglong(12345678901) } << "-7 12345678901";
        // A string argument is inserted as text. Passing it through a number would turn "007" into
        // "7".
        QTest::newRow("leading zeros of a string kept") << "{0}" << QVariantList { "007" } << "007";
        QTest::newRow("empty text") << "" << QVariantList { "x" } << "";
    }
    void fill()
    {
        QFETCH(QString, text);
        QFETCH(QVariantList, args);
        QFETCH(QString, expected);
        QCOMPARE(I18n::fill(text, args), expected);
    }

    // Both languages carry every key, in the same order, with a text each.
    void tableShape()
    {
        // The full list of keys in table order. Adding, removing or moving a key in the table has
        // to be repeated here at the same position, and the two counts of 325 below must follow.
        const QStringList expectedKeys {
            "app.name",
            "app.tagline",

            "nav.home",
            "nav.courseware",
            "nav.download",
            "nav.settings",
            "nav.about",
            "nav.user",
            "window.minimize",
            "window.maximize",
            "window.restore",
            "window.close",

            "home.title",
            "home.subtitle",
            "home.launch",
            "home.download",
            "home.settings",
            "home.installed",
            "home.count",
            "home.noDescription",
            "home.empty",
            "home.emptyHint",
            "home.emptyAction",
            "home.open",
            "home.delete",
            "home.deleteConfirm",
            "home.stats.models",
            "home.stats.sources",
            "home.stats.memory",
            "home.recent",
            "home.noBuiltin",
            "home.launchHint",

            "model.back",
            "model.missing",
            "model.missingHint",

            "dl.title",
            "dl.subtitle",
            "dl.sources",
            "dl.refresh",
            "dl.available",
            "dl.download",
            "dl.installed",
            "dl.reinstall",
            "dl.background",
            "dl.bgEmpty",
            "dl.cancel",
            "dl.retry",
            "dl.clearDone",
            "dl.removeTask",
            "dl.status.queued",
            "dl.status.downloading",
            "dl.status.done",
            "dl.status.failed",
            "dl.status.canceled",
            "dl.heldByLimit",
            "dl.empty",
            "dl.emptyHint",
            "dl.syncing",
            "dl.ready",
            "dl.fromCache",
            "dl.pickSource",
            "dl.signed",
            "dl.signedKey",
            "dl.signedKeySpoken",

            "set.title",
            "set.subtitle",
            "set.general",
            "set.appearance",
            "set.theme",
            "set.theme.desc",
            "set.theme.dark",
            "set.theme.light",
            "set.theme.system",
            "set.language",
            "set.language.auto",
            "set.fps",
            "set.fps.desc",
            "set.memory",
            "set.memory.desc",
            "set.memory.current",
            "set.memory.auto",
            "set.memory.hint",
            "set.downloads",
            "set.downloadLimit",
            "set.downloadLimit.speed",
            "set.downloadLimit.desc",
            "set.sources",
            "set.sources.desc",
            "set.sourceEnabled",
            "set.storage",
            "set.modelDir",
            "set.dataDir",
            "set.openFolder",
            "set.clearCache",
            "set.cacheCleared",
            "set.about",
            "set.version",
            "set.platform",
            "set.license",
            "set.licenseValue",
            "set.checkUpdate",
            "set.checkUpdate.desc",
            "set.backend",
            "set.backend.desc",
            "set.backend.ui",
            "set.backend.uiOk",
            "set.backend.uiBad",

            "share.title",
            "share.switch",
            "share.desc",
            "share.name",
            "share.addresses",
            "share.off",
            "share.announced",
            "share.notAnnounced",
            "share.failed",
            "dl.nearby",
            "dl.nearbyHint",
            "dl.nearbyNone",
            "dl.nearbyLooking",
            "dl.nearbyAdd",
            "dl.nearbyAdded",
            "dl.nearbyRefresh",
            "dl.address",
            "dl.addressHint",
            "dl.addressAdd",
            "dl.folders",
            "dl.foldersHint",
            "dl.addFolder",
            "dl.addFolderTitle",
            "dl.export",
            "dl.exportTitle",
            "dl.exportPick",
            "dl.exportChooseFolder",
            "dl.exportFolderTitle",
            "dl.exportNothing",
            "dl.exportStarted",
            "dl.removeSource",
            "dl.removeSourceConfirm",
            "dl.status.exporting",
            "set.contrast",
            "set.contrast.standard",
            "set.contrast.high",
            "set.contrast.desc",
            "set.uiScale",
            "set.uiScale.desc",
            "set.uiScale.nextStart",
            "home.caption",
            "home.present",
            "present.hint",
            "course.fullScreen",
            "course.present",
            "notice.reinstall",
            "notice.openDownload",
            "notice.reinstalling",
            "notice.notInSource",
            "down.title",
            "down.help",
            "down.details",
            "down.tokenReady",
            "down.tokenMissing",

            "update.title",
            "update.auto",
            "update.checkNow",
            "update.source",
            "update.lastCheck",
            "update.never",
            "update.none",
            "update.checking",
            "update.offline",
            "update.noChange",
            "update.applied",
            "update.done",
            "update.pendingReady",

            "common.cancel",
            "common.confirm",
            "common.delete",
            "common.close",
            "common.open",
            "common.applied",
            "common.confirmTitle",
            "common.retry",
            "common.loading",
            "common.error",
            "common.refresh",
            "common.backendStartFailed",
            "common.backendDownHelp",

            "about.developers",
            "about.contributorsHint",
            "about.repository",
            "about.openRepository",
            "about.redownload",
            "about.redownloading",
            "about.redownloadOk",
            "about.redownloadFail",
            "about.contributions",
            "about.noContributors",
            "about.architecture",
            "about.architectureValue",
            "about.sourceLanguage",
            "about.frontend",
            "about.gitService",
            "about.thanks",
            "about.thanksHint",
            "about.thanksGit",
            "about.thanksGeo",

            "user.points",
            "user.days",
            "user.signin",
            "user.login",
            "user.register",
            "user.pick",
            "user.themeColor",
            "user.username",
            "user.password",
            "user.option1",
            "user.option2",
            "user.pickRandom",
            "user.switchToRegister",
            "user.switchToLogin",
            "user.loginSuccess",
            "user.registerSuccess",
            "user.signinSuccess",
            "user.alreadySigned",
            "user.fillAll",
            "user.fillOptions",
            "user.loginFirst",
            "user.notLoggedIn",
            "user.loginHint",
            "user.logout",
            "user.logoutDone",
            "user.cycleDay",
            "user.signedToday",
            "user.signedTodayShort",
            "user.nextReward",
            "user.refunded",
            "user.usernameRule",
            "user.captcha",
            "user.captchaMissing",
            "user.captchaAnswer",
            "user.fillCaptcha",
            "user.refreshCaptcha",
            "user.noRecharge",
            "user.fortune",
            "user.fortuneDesc",
            "user.fortuneIdle",
            "user.fortuneRoll",
            "user.fortuneAgain",
            "user.pickDesc",
            "user.pickResult",
            "user.themeDesc",
            "user.custom",
            "user.customColor",
            "user.customColorCost",
            "user.confirmBuy",
            "user.hexInvalid",
            "user.free",
            "user.locked",
            "user.themeUpdated",
            "user.refundHint",
            "user.minutes",
            "user.seconds",
            "nav.lessons",
            "lessons.subtitle",
            "lessons.new",
            "lessons.empty",
            "lessons.emptyHint",
            "lessons.stepCount",
            "lessons.checking",
            "lessons.ready",
            "lessons.notReady",
            "lessons.checkFailed",
            "lessons.problem.missing",
            "lessons.problem.damaged",
            "lessons.problem.outdated",
            "lessons.problem.unknown",
            "lessons.fix",
            "lessons.start",
            "lessons.edit",
            "lessons.fixStarted",
            "lessons.fixUnavailable",
            "lessons.deleteConfirm",
            "lessons.editTitle",
            "lessons.titleLabel",
            "lessons.steps",
            "lessons.noSteps",
            "lessons.pick",
            "lessons.addStep",
            "lessons.choiceInstalled",
            "lessons.choiceAvailable",
            "lessons.stepLabel",
            "lessons.note",
            "lessons.moveUp",
            "lessons.moveDown",
            "lessons.removeStep",
            "lessons.save",
            "lessons.needTitle",
            "lessons.titleTooLong",
            "lessons.needStep",
            "lessons.tooManySteps",
            "lessons.noteTooLong",
            "present.position",
            "present.previous",
            "present.next",
            "present.end",
            "present.noNote",
            "present.modelWindow",
            "present.teacherPanel",
            "present.keys",
            "present.windowTitle",
            "teacher.title",
            "teacher.promptTitle",
            "teacher.unlock",
            "teacher.statusNone",
            "teacher.statusSet",
            "teacher.statusUnlocked",
            "teacher.newPin",
            "teacher.currentPin",
            "teacher.set",
            "teacher.change",
            "teacher.remove",
            "teacher.lockNow",
            "teacher.badPin",
            "teacher.needCurrent",
            "teacher.emptyPin",
        };
        // Checks the list above against its own count first, so an entry lost from it is reported
        // as such and not as a fault in the table.
        QCOMPARE(expectedKeys.size(), 325);
        // The order of the languages is fixed as well, with Chinese first.
        QCOMPARE(OrvyStringTable::languages(), (QStringList { "zh-CN", "en" }));

        // Each language is compared with the same list, which also proves that the languages match
        // each other key for key.
        for (const QString &language : OrvyStringTable::languages()) {
            const auto entries = OrvyStringTable::entries(language);
            QStringList keys;
            for (const auto &[key, text] : entries) {
                keys << key;
                // Trimming first means that a text made only of spaces counts as missing. The
                // message names language and key, since the loop itself gives no hint which entry
                // failed.
                QVERIFY2(!text.trimmed().isEmpty(), qPrintable(language + u' ' + key));
            }
            // Comparing the lists without sorting them catches a wrong order and a doubled key,
            // besides missing and surplus ones.
            QCOMPARE(keys, expectedKeys);
            // entries() gives the texts in order, texts() gives the lookup by key. Equal sizes
            // show that no entry was lost between the two, as would happen if two entries shared a
            // key.
            QCOMPARE(OrvyStringTable::texts(language)->size(), 325);
        }
        // For an unknown language entries() is empty and can be looped over, but texts() is null,
        // so its callers must check before using the pointer.
        QVERIFY(OrvyStringTable::entries(QStringLiteral("fr")).isEmpty());
        QCOMPARE(OrvyStringTable::texts(QStringLiteral("fr")), nullptr);
    }

    // Samples whose exact characters matter, such as quotes, dashes and the ellipsis. They are
    // read from the table unfilled, so {0} appears in the expected text.
    void quotedTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tagline") << "zh-CN"
                                 << "app.tagline"
                                 << "天文教学模型 · 可视化启动器";
        // The same key is quoted differently per language: corner brackets in Chinese, straight
        // double quotes in English.
        QTest::newRow("corner brackets") << "zh-CN"
                                         << "home.noBuiltin"
                                         << "「{0}」暂时没有内置渲染实现";
        QTest::newRow("straight quotes") << "en"
                                         << "home.noBuiltin"
                                         << "\"{0}\" has no built-in renderer yet";
        QTest::newRow("ellipsis, Chinese") << "zh-CN"
                                           << "update.checking"
                                           << "正在检查更新…";
        QTest::newRow("ellipsis, English") << "en"
                                           << "common.loading"
                                           << "Loading…";
        QTest::newRow("dash") << "en"
                              << "update.offline"
                              << "Update server unavailable — continuing with local models";
        // The range uses an en dash, which looks much like the hyphen and the longer dash of the
        // row before but is a different character.
        QTest::newRow("en dash") << "zh-CN"
                                 << "user.usernameRule"
                                 << "1–20 个字符，不能有空格，不能与他人重复";
        QTest::newRow("points, as the sign-in notice reads") << "en"
                                                             << "user.points"
                                                             << "Points";
        QTest::newRow("refund hint") << "en"
                                     << "user.refundHint"
                                     << "Change within 1 hour for a 80% refund (left {0})";
        // The angle brackets are ordinary text that the reader is meant to see; they are not
        // placeholders, and only numbers in braces are filled.
        QTest::newRow("layout hint") << "zh-CN"
                                     << "dl.emptyHint"
                                     << "仓库需要包含 model/<模型ID>/<模型ID>.json 结构";
    }
    void quotedTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // value() returns an empty string for a key that is not there, so a renamed key fails here
        // as a mismatch with the expected text.
        QCOMPARE(OrvyStringTable::texts(language)->value(key), expected);
    }

    // The texts that describe how the program is built name what it is
    // really built with.
    void stackTexts_data()
    {
        // The words are checked one by one and in any order, so the sentences can be reworded as
        // long as the names stay in them.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("mentions");
        QTest::newRow("backend description")
            << "set.backend.desc" << QStringList { "Qt", "C++", "HTTP" };
        QTest::newRow("architecture")
            << "about.architectureValue" << QStringList { "Qt", "C++", "HTTP" };
        QTest::newRow("missing renderer") << "model.missing" << QStringList { "Qt" };
    }
    void stackTexts()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, mentions);
        // The same words are required in each language, because these names are not translated.
        for (const QString &language : OrvyStringTable::languages()) {
            const QString text = OrvyStringTable::texts(language)->value(key);
            for (const QString &word : mentions)
                QVERIFY2(text.contains(word), qPrintable(language + QStringLiteral(": ") + text));
            // Applies to the three keys above in both languages. The whole text goes into the
            // failure message so the offending mention can be read at once.
            QVERIFY2(!text.contains(u".NET"), qPrintable(language + QStringLiteral(": ") + text));
        }
    }

    // Chinese texts use full-width punctuation; every progress text uses the
    // single ellipsis character rather than three dots.
    void punctuation()
    {
        // The ASCII full stop is not in this set, since Chinese texts may contain one inside a
        // file name or similar, as ".json" in dl.emptyHint does.
        static const QString asciiPunctuation = QStringLiteral(",;:?!()");
        // Limited to Chinese, as English texts use these characters normally. The check covers the
        // whole text, so even a technical fragment inside a Chinese sentence must do without them.
        for (const auto &[key, text] : OrvyStringTable::entries(QStringLiteral("zh-CN"))) {
            for (const QChar c : asciiPunctuation)
                QVERIFY2(!text.contains(c), qPrintable(key + QStringLiteral(": ") + text));
        }
        // The ban on three dots holds for both languages and for all texts, not only those that
        // report progress.
        for (const QString &language : OrvyStringTable::languages()) {
            for (const auto &[key, text] : OrvyStringTable::entries(language))
                QVERIFY2(!text.contains(u"..."), qPrintable(key + QStringLiteral(": ") + text));
        }
    }
};

// Runs the class with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestI18n)
#include "test_i18n.moc"

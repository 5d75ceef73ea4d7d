/*
 * Turns the four command lines into calls to the publishing classes and their results into text
 * and an exit status. Each command fills in a CommandLine and lets its parse() deal with help and
 * wrong lines before any file is read or written. The work then goes to SourceTreeBuilder,
 * SourceSigning or TreeVerifier, and what they report comes back as a list of problems or an error
 * string. The order of use is keygen once, then build, sign and verify, because signing needs a
 * finished index.json and a rebuilt tree needs a new signature.
 */
#include "source_commands.h"

#include "publishing/published_index.h"
#include "publishing/source_signing.h"
#include "publishing/source_tree_builder.h"
#include "publishing/tree_reader.h"
#include "publishing/tree_verifier.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QTextStream>

#include <qcoro/qcorotask.h>

#include <optional>

namespace orvy::source_tool {

using namespace orvy::backend;

namespace {

// One stream shared by all commands, so that their output keeps its order. It is buffered: lines
// ended with '\n' may wait until the buffer fills or the stream is destroyed at exit.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Returns the exit code so that a command can end with "return fail(...)". Qt::endl also flushes,
// which pushes out whatever problems were written to err() before it.
int fail(const QString &message)
{
    err() << "orvy-source: " << message << Qt::endl;
    return Failed;
}

// One command's line: its positional arguments and an option or two. Returns
// an exit code when the command is done already (help shown, or a wrong line).
struct CommandLine
{
    // The first word must be the command's name, as parse() cuts it out for its message about the
    // argument count.
    QString synopsis; // "build <models-folder> <out>"
    QString help; // what it does, shown by --help
    // An exact count, neither a minimum nor a maximum.
    int positionalCount = 0;
    // parse() treats each option listed here as required; an optional one would need a change
    // there. Help is added separately and is not in this list.
    QList<QCommandLineOption> options;
    QCommandLineParser parser;

    // Uses QCommandLineParser::parse(), which reports errors to the caller, where process() would
    // print them and end the program itself. The checks run in a fixed order: unknown options,
    // help, missing options, then the argument count. Call it once, after the fields above are
    // filled in.
    std::optional<int> parse(const QStringList &arguments)
    {
        const QCommandLineOption helpOption(
            QStringList { QStringLiteral("h"), QStringLiteral("help") });
        parser.addOption(helpOption);
        for (const QCommandLineOption &option : std::as_const(options))
            parser.addOption(option);
        const QString usage = QStringLiteral("Usage: orvy-source %1\n").arg(synopsis);
        // The parser takes the first entry for the program's name and skips it. main() has already
        // cut that off, so a name is put back; without it the first real argument would be lost.
        if (!parser.parse(QStringList { QStringLiteral("orvy-source") } + arguments)) {
            err() << "orvy-source: " << parser.errorText() << '\n' << usage;
            return Usage;
        }
        // Comes before the checks for options and count, so "sign --help" works without a tree or
        // a key.
        if (parser.isSet(helpOption)) {
            out() << usage << '\n' << help;
            return Done;
        }
        const QStringList positional = parser.positionalArguments();
        for (const QCommandLineOption &option : std::as_const(options)) {
            if (!parser.isSet(option)) {
                err() << "orvy-source: --" << option.names().constLast() << " is needed\n" << usage;
                return Usage;
            }
        }
        // For "build models" with one argument the text reads "build takes 2 arguments, not 1";
        // section() takes "build" from the synopsis.
        if (positional.size() != positionalCount) {
            err() << "orvy-source: " << synopsis.section(u' ', 0, 0) << " takes " << positionalCount
                  << (positionalCount == 1 ? " argument" : " arguments") << ", not "
                  << positional.size() << '\n'
                  << usage;
            return Usage;
        }
        // No exit code means the line is complete and the command should go on.
        return std::nullopt;
    }

    // Valid only after parse() returned no exit code, and for i below positionalCount: at() does
    // not check the range for the caller.
    QString argument(int i) const { return parser.positionalArguments().at(i); }
};

// Uses the C locale so that the output does not change with the user's settings. The traditional
// format divides by 1024 but writes kB and MB: 1536 bytes become "1.5 kB".
QString sizeText(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

int build(const QStringList &arguments)
{
    CommandLine line;
    line.synopsis = QStringLiteral("build <models-folder> <out>");
    line.help = QStringLiteral(
        "Writes a source tree in <out> from a folder of model folders. Each model folder\n"
        "<id>/ holds its manifest <id>.json and its files; the tree gets the model under\n"
        "model/<id>/ with the manifest's \"files\" list written anew (every file's path,\n"
        "size and sha256; hidden files left out; the other members kept as written), and\n"
        "index.json with every id and the sha256 of every manifest.\n"
        "\n"
        "The ids are listed in name order, or in the order of <models-folder>/index.json\n"
        "({\"models\": [ids]}) when there is one; it must then list every model folder.\n"
        "\n"
        "<out> is replaced whole once the new tree is complete, so nothing is left of\n"
        "an earlier build; it must be a source tree, an empty folder or new. A tree\n"
        "that was signed needs signing again.\n");
    line.positionalCount = 2;
    // A value here is an exit code, for help shown or a wrong line, and the command ends before
    // doing any work.
    if (auto done = line.parse(arguments))
        return *done;
    const TreeBuild result = SourceTreeBuilder::build(line.argument(0), line.argument(1));
    if (!result.ok()) {
        // The builder can report several problems at once. Each gets its own line, and fail() adds
        // the closing one and the status.
        for (const QString &problem : result.problems)
            err() << problem << '\n';
        return fail(QStringLiteral("nothing was written"));
    }
    out() << QStringLiteral("%1: %2 models, %3 files, %4\n")
                 .arg(line.argument(1))
                 .arg(result.models)
                 .arg(result.files)
                 .arg(sizeText(result.bytes));
    return Done;
}

int keygen(const QStringList &arguments)
{
    CommandLine line;
    line.synopsis = QStringLiteral("keygen <name>");
    line.help = QStringLiteral(
        "Writes a new Ed25519 key pair: <name>.pub, the public key (base64), to give to\n"
        "everyone who adds the source, and <name>.key, the secret key (base64, mode\n"
        "0600), to keep where only the publisher can read it. Neither file may exist.\n"
        "The key's fingerprint, printed at the end, is what the launcher shows beside\n"
        "a source signed with it.\n");
    line.positionalCount = 1;
    if (auto done = line.parse(arguments))
        return *done;
    const QString name = line.argument(0);
    QString error;
    // The pair exists only in memory until writeKeyPair() succeeds. If that fails, no fingerprint
    // is printed, so nobody notes one for a key that was not saved.
    const SourceSigning::KeyPair keys = SourceSigning::generateKeyPair();
    if (!SourceSigning::writeKeyPair(name, keys, &error))
        return fail(error);
    // The launcher shows the fingerprint beside a signed source, so users can
    // check they were given the right key.
    out() << "public key: " << name << ".pub\nsecret key: " << name
          << ".key (keep it private)\nfingerprint: " << SourceSigning::fingerprint(keys.publicKey)
          << '\n';
    return Done;
}

int sign(const QStringList &arguments)
{
    CommandLine line;
    line.synopsis = QStringLiteral("sign <tree> --key <secret-key>");
    line.help = QStringLiteral(
        "Writes <tree>/index.json.sig: an Ed25519 signature (base64) over the exact\n"
        "bytes of <tree>/index.json, made with the secret key of 'orvy-source keygen'.\n"
        "As index.json holds the sha256 of every manifest, and every manifest that of\n"
        "each of its files, the one signature covers the whole tree.\n");
    line.positionalCount = 1;
    line.options.append(QCommandLineOption(QStringLiteral("key"),
                                           QStringLiteral("the secret key file"),
                                           QStringLiteral("secret-key")));
    if (auto done = line.parse(arguments))
        return *done;
    QString error;
    // Read before the tree is touched, so a wrong key file leaves an existing signature as it was.
    const auto secretKey
        = SourceSigning::readSecretKey(line.parser.value(QStringLiteral("key")), &error);
    if (!secretKey)
        return fail(error);
    const QDir tree(line.argument(0));
    const QString indexPath = tree.filePath(QStringLiteral("index.json"));
    QFile index(indexPath);
    if (!index.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1: %2").arg(indexPath, index.errorString()));
    // The same bytes are parsed and then signed. Signing a parsed and rewritten index would cover
    // different bytes from those a reader downloads.
    const QByteArray indexBytes = index.readAll();
    // Only an index that lists its manifests' sums covers the tree it signs.
    if (!PublishedIndex::parse(indexBytes, &error))
        return fail(QStringLiteral("%1: %2 (make the tree with 'orvy-source build')")
                        .arg(indexPath, error));
    const QString signaturePath = tree.filePath(QStringLiteral("index.json.sig"));
    QFile signature(signaturePath);
    // Computed before the file is opened, because opening with Truncate empties an earlier
    // signature.
    const QByteArray text = SourceSigning::encode(SourceSigning::sign(indexBytes, *secretKey));
    // QFile buffers its writes, so a full disk may show only at flush(). All three steps must
    // succeed before the tree is reported as signed.
    if (!signature.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || signature.write(text) != text.size() || !signature.flush())
        return fail(QStringLiteral("%1: %2").arg(signaturePath, signature.errorString()));
    out() << signaturePath << ": signed\n";
    return Done;
}

int verify(const QStringList &arguments)
{
    CommandLine line;
    line.synopsis = QStringLiteral("verify <folder-or-url> --public-key <key>");
    line.help = QStringLiteral(
        "Checks a published tree end to end: index.json.sig against index.json and the\n"
        "public key, each manifest's sha256 against index.json, and each file's size\n"
        "and sha256 against its manifest. <folder-or-url> is a folder, a file:// or an\n"
        "http(s):// address; files are hashed as they arrive, never held whole. <key>\n"
        "is the .pub file of 'orvy-source keygen' or the base64 text in it.\n"
        "\n"
        "Prints one line for each thing that does not match and ends with status 1, or\n"
        "a summary and status 0 when everything matches.\n");
    line.positionalCount = 1;
    line.options.append(QCommandLineOption(
        QStringLiteral("public-key"), QStringLiteral("the public key: a .pub file or its text"),
        QStringLiteral("key")));
    if (auto done = line.parse(arguments))
        return *done;
    const QString where = line.argument(0);
    // An empty address means the text was neither a folder nor a supported URL. That is a mistake
    // in the command line, hence Usage with status 2 and not fail() with status 1.
    const QUrl root = TreeReader::rootFromText(where);
    if (root.isEmpty()) {
        err() << "orvy-source: " << where
              << ": not a folder, nor a file://, http:// or https:// address\n";
        return Usage;
    }
    QString error;
    // Resolved before the network is used, so a wrong key ends the command without fetching
    // anything.
    const auto publicKey
        = SourceSigning::publicKeyFrom(line.parser.value(QStringLiteral("public-key")), &error);
    if (!publicKey)
        return fail(error);

    // Declared before the reader and the verifier built on it, so it is destroyed after them.
    QNetworkAccessManager network;
    TreeReader reader(network);
    TreeVerifier verifier(reader, *publicKey);
    // main() runs no event loop of its own. waitFor() runs one until the coroutine ends, which is
    // what lets network replies arrive.
    const TreeVerification result = QCoro::waitFor(verifier.verify(root));
    // Mismatches are the result the user asked for, so they go to stdout; stderr is kept for a
    // wrong line or an unusable key.
    for (const QString &problem : result.problems)
        out() << problem << '\n';
    if (!result.ok()) {
        out() << where << ": does not verify (" << result.problems.size()
              << (result.problems.size() == 1 ? " problem" : " problems") << ")\n";
        return Failed;
    }
    out() << QStringLiteral("%1: signature good; %2 models, %3 files, %4 match\n")
                 .arg(where)
                 .arg(result.models)
                 .arg(result.files)
                 .arg(sizeText(result.bytes));
    return Done;
}

} // namespace orvy::source_tool

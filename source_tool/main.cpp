// orvy-source: publishes model sources as static trees any web server can carry,
// signed so that whoever reads one can check it is what was published.
#include "source_commands.h"

#include <QCoreApplication>
#include <QTextStream>

#include <functional>
#include <map>

using namespace orvy::source_tool;

namespace {

// Printed in two cases: on request to stdout with status 0, and after a missing or unknown command
// to stderr with status 2. Nothing ties it to the command map in main(), so a new command has to
// be added in both.
const char *const kUsage
    = "Usage: orvy-source <command> [arguments]\n"
      "\n"
      "Publishes model sources: a static tree (index.json, model/<id>/<id>.json and\n"
      "the models' files) that any web server can carry, signed with Ed25519 so that\n"
      "what arrives can be checked against what was published.\n"
      "\n"
      "Commands:\n"
      "  build <models-folder> <out>\n"
      "      Write a source tree from a folder of model folders (<id>/<id>.json and\n"
      "      the model's files): each manifest's \"files\" list with every file's size\n"
      "      and sha256, and index.json with the sha256 of every manifest.\n"
      "  keygen <name>\n"
      "      Write an Ed25519 key pair: <name>.pub (public, base64) and <name>.key\n"
      "      (secret, mode 0600). An existing key is never overwritten.\n"
      "  sign <tree> --key <secret-key>\n"
      "      Add index.json.sig, a signature over the tree's index.json.\n"
      "  verify <folder-or-url> --public-key <key>\n"
      "      Check a tree end to end: the signature, each manifest against\n"
      "      index.json, each file against its manifest. <folder-or-url> is a folder,\n"
      "      a file:// or an http(s):// address; <key> is a .pub file or its text.\n"
      "\n"
      "Run 'orvy-source <command> --help' for one command.\n"
      "\n"
      "Exit status: 0 done (verify: everything matches), 1 failed (verify: something\n"
      "does not match, one line each), 2 the command line is wrong.\n";

} // namespace

int main(int argc, char *argv[])
{
    // Must exist before the arguments are read, and the network reads of verify() need it too.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvy-source"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVY_VERSION));

    // mid(1) drops the program's own name. With nothing left, value(0) gives an empty string where
    // at(0) would be out of range, and the lookup below reports it.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString command = arguments.value(0);
    // Matches the first word alone: in "sign --help" the first word is "sign", so the option
    // reaches that command's own parser.
    if (command == u"-h" || command == u"--help") {
        QTextStream(stdout) << kUsage;
        return Done;
    }
    if (command == u"-v" || command == u"--version") {
        QTextStream(stdout) << "orvy-source " << ORVY_VERSION << '\n';
        return Done;
    }
    // Names are matched exactly, case included, and each function's return value becomes the exit
    // status.
    const std::map<QString, std::function<int(const QStringList &)>> commands {
        { QStringLiteral("build"), build },
        { QStringLiteral("keygen"), keygen },
        { QStringLiteral("sign"), sign },
        { QStringLiteral("verify"), verify },
    };
    const auto found = commands.find(command);
    if (found == commands.end()) {
        QTextStream err(stderr);
        if (command.isEmpty())
            err << "orvy-source: no command given\n\n";
        else
            err << "orvy-source: unknown command '" << command << "'\n\n";
        err << kUsage;
        return Usage;
    }
    // Drops the command name too: "sign tree --key k" calls sign() with "tree", "--key", "k".
    return found->second(arguments.mid(1));
}

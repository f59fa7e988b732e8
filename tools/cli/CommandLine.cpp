/*
 * Turns the program's words into one call of a tool and an exit status. The Add functions register
 * the verbs with CLI11 and bind their options to variables that RunCommandLine owns, so these must
 * stay in place until the parse is done. CheckToolWords looks at the first word before CLI11 does,
 * the parse fills the variables, and RunCommandLine hands them to the tool of the chosen verb. On
 * the way run's event texts become structs, the pack and serve options become words again, and
 * exec gets the words left after its script.
 */
#include "tools/cli/CommandLine.h"

#include <iostream>
#include <limits>

#include <CLI/CLI.hpp>

#include "tools/cli/OptionChecks.h"
#include "tools/exec/ExecTool.h"
#include "tools/pack/PackTool.h"
#include "tools/run/PlayerTool.h"
#include "tools/serve/ServeTool.h"
#include "tools/sign/SignTool.h"

namespace tools {

namespace {

// The largest value of a 32-bit signed int, given as the upper bound to the checks below, so that
// a larger number is refused with the option's own message.
constexpr std::int64_t INT_LIMIT = 2147483647;

// The options of `run` beside the application folder; the interface, notice and audio options
// fill their own structs in PlayerOptions.
void AddRun(CLI::App& app, PlayerOptions& o, std::vector<std::string>& clicks, std::vector<std::string>& touches,
            std::vector<std::string>& keys, std::vector<std::string>& texts) {
    // The app owns the subcommand; the pointer is just for adding to it. CLI11 keeps references to
    // the fields of `o` and to the four vectors and writes to them during the parse.
    CLI::App* run = app.add_subcommand("run", "run the player on an application folder (headless by default)");
    run->add_option("APP_DIR", o.appDir, "the application folder (app.json, scenes/, packaged data)")->required();
    run->add_option("--persistent", o.persistentDir,
                    "the persistent data folder: downloads, gameshell.log, preferences (default: "
                    "$XDG_DATA_HOME/gameshell/<identifier>, else ~/.local/share/gameshell/<identifier>)")
        ->type_name("DIR");
    run->add_option("--cache", o.cacheDir,
                    "the temporary cache folder: --screenshot-every's PNGs (default: "
                    "$XDG_CACHE_HOME/gameshell/<identifier>, else ~/.cache/gameshell/<identifier>)")
        ->type_name("DIR");
    // The bound is the 64-bit maximum and not INT_LIMIT, so a count such as 3000000000 passes this
    // check.
    run->add_option("--frames", o.maxFrames, "stop after N frames (0: no limit)")
        ->type_name("N")
        ->check(WholeNumber(0, std::numeric_limits<std::int64_t>::max(),
                            "a whole number of frames, 0 or more (0: no limit)"));
    run->add_option("--seconds", o.maxSeconds,
                    "stop after S real seconds (0: no limit); checked between frames, so a frame under way "
                    "finishes first")
        ->type_name("S")
        ->check(RealNumber(0, "seconds, 0 or more (0: no limit)"));
    run->add_flag("--auto-confirm", o.autoConfirm, "answer every notice with its first button");
    run->add_option("--screenshot-every", o.screenshotEvery,
                    "save a PNG of the screen every N frames, as frame_<N>.png in the cache folder (0: none)")
        ->type_name("N")
        ->check(WholeNumber(0, INT_LIMIT, "a whole number of frames, 0 or more (0: none)"));
    run->add_option("--screenshots", o.screenshots,
                    "save prompt.png, download.png and game.png (the first notice, half the download, the game) here")
        ->type_name("DIR");
    run->add_option("--game-seconds", o.gameSeconds,
                    "stop S seconds after the game has started (0: no such limit); checked between frames")
        ->type_name("S")
        ->check(RealNumber(0, "seconds, 0 or more (0: no such limit)"));
    run->add_flag(
        "--verbose", o.verbose,
        "every log line on the terminal too, libraries' own messages included (the log file always has them)");
    run->add_flag("--window", o.ui.window, "show the screen in a window");
    // The vector makes the option repeatable and keeps the values as text, in the order given. The
    // check parses each into a throwaway struct, just to refuse a bad one with CLI11's other
    // errors; RunCommandLine parses them again to keep the result.
    run->add_option("--click", clicks, "click at screen point X,Y in frame FRAME (repeatable)")
        ->type_name("X,Y@FRAME")
        ->check(
            [](const std::string& text) {
                PlayerClick click;
                std::string error;
                // CLI11 takes an empty string from a check as acceptance and any other text as the
                // error message.
                return ParsePlayerClick(text, click, error) ? std::string() : error;
            },
            "");
    run->add_option("--touch", touches, "a touch in frame FRAME; PHASE: began, moved, stationary, ended, canceled, tap")
        ->type_name("[FINGER/]PHASE:X,Y@FRAME")
        ->check(
            [](const std::string& text) {
                PlayerTouch touch;
                std::string error;
                return ParsePlayerTouch(text, touch, error) ? std::string() : error;
            },
            "");
    run->add_option("--key", keys,
                    "press KEY in frame FRAME, release it in the next (a key name: a, space, return, up)")
        ->type_name("KEY@FRAME")
        ->check(
            [](const std::string& text) {
                PlayerKey key;
                std::string error;
                return ParsePlayerKey(text, key, error) ? std::string() : error;
            },
            "");
    run->add_option("--type", texts, "type TEXT in frame FRAME (the last @ separates the frame)")
        ->type_name("TEXT@FRAME")
        ->check(
            [](const std::string& text) {
                // Typed text is parsed into the same struct as a key press, since both end up in
                // the player's one list of keys.
                PlayerKey key;
                std::string error;
                return ParsePlayerText(text, key, error) ? std::string() : error;
            },
            "");
    run->add_flag("--audio", o.audio.device, "play the mix through the sound device");
    run->add_option("--record-audio", o.audio.recordPath, "write the mix to a WAV file (32-bit float, stereo, 48 kHz)")
        ->type_name("FILE.wav");
    // These codes are a promise to scripts. Status 2 for a bad command line is returned in this
    // file, while the result of RunPlayer is passed on as it is, so a change there has to be
    // matched here.
    run->footer(
        "Exit status: 0 when the game quits, the window is closed, SIGINT or SIGTERM stops the run, or a limit "
        "ends a run whose game started; 1 when the run cannot start (no app.json, no launch scene, no recording "
        "file); 2 for a bad command line; 3 when --frames or --seconds ends the run before the game started; 4 "
        "when the window's display is lost. A second SIGINT or SIGTERM ends the run at once.");
}

void AddPack(CLI::App& app, PackOptions& o) {
    CLI::App* pack = app.add_subcommand("pack", "build bundles, manifest, size list and version files of a project");
    pack->add_option("PROJECT_DIR", o.projectDir, "the project folder (holding Assets/AssetsPackage)")->required();
    // Neither --packaged nor --server is marked as required, because either is enough. CLI11 is
    // not told of that rule; RunCommandLine checks it after the parse.
    pack->add_option("--packaged", o.packagedDir, "write the packaged data here")->type_name("DIR");
    pack->add_option("--server", o.serverDir, "write the resource-server folder here")->type_name("DIR");
    // capture_default_str reads the field at this moment for the help text, so the default has to
    // be in PackOptions before this function is called.
    pack->add_option("--version", o.version, "the resource version")
        ->capture_default_str()
        ->type_name("X.Y.Z")
        ->check(VersionText());
    // No default is captured here: left empty, the value is not passed on by PackWords, and the
    // pack tool sees the option as not given.
    pack->add_option("--app-version", o.appVersion, "the application version (default: --version)")
        ->type_name("X.Y.Z")
        ->check(VersionText());
    pack->add_option("--channel", o.channel, "write this channel name into the packaged data")->type_name("NAME");
    pack->add_option("--rules", o.rulesFile, "the pack rules (default: PROJECT_DIR/PackRules.json)")->type_name("FILE");
    pack->add_option("--sign", o.signKeyFiles, "sign the server folder's manifest, size list and version (repeatable)")
        ->type_name("KEY_FILE");
    pack->add_flag("--rollback", o.rollback, "the signatures state a deliberate rollback to this version");
    pack->footer(
        "At least one of --packaged and --server is needed. Exit status: 0 packed, 1 the pack failed, 2 a "
        "bad command line.");
}

void AddKeygen(CLI::App& app, std::string& keyFile) {
    CLI::App* keygen = app.add_subcommand("keygen", "make an Ed25519 key pair for signing update metadata");
    keygen->add_option("KEY_FILE", keyFile, "the private key to write (the public key goes to KEY_FILE.pub)")
        ->required();
}

void AddSign(CLI::App& app, SignOptions& o) {
    CLI::App* sign = app.add_subcommand("sign", "write FILE.sig, a signature of FILE for signed update metadata");
    sign->add_option("FILE", o.file, "the file to sign (a URL list, for example)")->required();
    sign->add_option("--key", o.keyFiles, "the private key (repeatable)")->type_name("KEY_FILE")->required();
    // Required, unlike --name: the version has no fallback and must be stated for each signature.
    sign->add_option("--res-version", o.resVersion, "the resource version the file belongs to")
        ->type_name("X.Y.Z")
        ->check(VersionText())
        ->required();
    sign->add_option("--name", o.name, "the published name (default: the file's name)");
    sign->add_flag("--rollback", o.rollback, "state a deliberate rollback to this version");
}

void AddServe(CLI::App& app, ServeOptions& o) {
    CLI::App* serve = app.add_subcommand("serve", "serve a folder over HTTP for development, with injected faults");
    serve->add_option("DIR", o.root, "the folder to serve")->required();
    serve->add_option("--host", o.host, "the address to listen on")->capture_default_str()->type_name("ADDR");
    serve->add_option("--port", o.port, "the port (0: any free port)")
        ->capture_default_str()
        ->type_name("N")
        ->check(WholeNumber(0, 65535, "a port from 0 to 65535 (0: any free port)"));
    serve->add_option("--delay", o.delayMs, "wait MS milliseconds before every answer")
        ->type_name("MS")
        ->check(WholeNumber(0, INT_LIMIT, "milliseconds, 0 or more"));
    serve->add_option("--fail-every", o.failEvery, "fail every N-th request (0: never)")
        ->type_name("N")
        ->check(WholeNumber(0, INT_LIMIT, "a whole number, 0 or more (0: never)"));
    // Limited to the error range, so an injected failure cannot carry a status such as 200 that a
    // client would read as success.
    serve->add_option("--fail-status", o.failStatus, "the HTTP status of a failed request")
        ->capture_default_str()
        ->type_name("CODE")
        ->check(WholeNumber(400, 599, "an HTTP error status from 400 to 599"));
    serve->add_option("--fail-path", o.failPaths, "requests whose path holds PATH fail (repeatable)")
        ->type_name("PATH");
    serve->add_option("--truncate-every", o.truncateEvery, "cut every N-th answer short (0: never)")
        ->type_name("N")
        ->check(WholeNumber(0, INT_LIMIT, "a whole number, 0 or more (0: never)"));
    serve->footer("Runs until SIGINT or SIGTERM. Exit status: 0 stopped, 1 cannot listen, 2 a bad command line.");
}

// What CLI11 cannot name by itself: a word before the verb that is no option of the tool, and
// words after --version.
bool CheckToolWords(const std::vector<std::string>& args, CLI::App& app, std::ostream& err) {
    // Has to come first, since the checks below read args[0].
    if (args.empty()) {
        err << "gameshell: a command is needed: run, pack, serve or exec\nRun with --help for more information.\n";
        return false;
    }
    const std::string& first = args[0];
    // `--version` alone passes and is left to CLI11; `--version run` is refused here.
    if (first == "--version" && args.size() > 1) {
        err << "gameshell: --version takes nothing after it, not " << args[1]
            << "\nRun with --help for more information.\n";
        return false;
    }
    // Options of a verb belong after it, so `--frames 10 run app` ends here, with a message that
    // names --frames.
    if (first.starts_with("-") && first != "-h" && first != "--help" && first != "--version") {
        err << "gameshell: unknown option " << first << "; expected a command (run, pack, serve, exec), --help or "
            << "--version\nRun with --help for more information.\n";
        return false;
    }
    // CLI11 reports a word that names no verb as a missing verb; say which word it was.
    if (!first.starts_with("-") &&
        app.get_subcommands([&](CLI::App* sub) { return sub->get_name() == first; }).empty()) {
        // With a filter, get_subcommands searches the registered subcommands and not the parsed
        // ones, so it works before the parse. The match is on the whole name: "pac" does not find
        // pack.
        err << "gameshell: unknown command " << first << "; expected run, pack, serve or exec\n"
            << "Run with --help for more information.\n";
        return false;
    }
    // True means no more than that the first word can be handed to CLI11; the rest of the line is
    // not looked at yet.
    return true;
}

void AddExec(CLI::App& app, std::vector<std::string>& words) {
    CLI::App* exec = app.add_subcommand("exec", "run a Lua file in a shell environment");
    // emplace_back makes the first element and CLI11 keeps a reference to it. Nothing may be added
    // to `words` before the parse is done, or the vector could move its elements and leave that
    // reference dangling.
    exec->add_option("SCRIPT", words.emplace_back(), "the Lua file; the words after it are its arguments")
        ->required()
        ->type_name("SCRIPT.lua [ARGS...]");
    // Everything after the script belongs to it, options included.
    exec->prefix_command();
}

// Rebuilds an argument list because RunPack takes words, not the struct. A new pack option has to
// be added both here and in AddPack, or it is accepted on the command line and then lost.
std::vector<std::string> PackWords(const PackOptions& o) {
    std::vector<std::string> w{o.projectDir};
    auto add = [&](const char* name, const std::string& value) {
        // An empty value means the option was not given, so its name is left out too; a name
        // without a value would take the next word as its own.
        if (!value.empty()) w.insert(w.end(), {name, value});
    };
    add("--packaged", o.packagedDir);
    add("--server", o.serverDir);
    add("--version", o.version);
    add("--app-version", o.appVersion);
    add("--channel", o.channel);
    add("--rules", o.rulesFile);
    // Repeats the option name for each key: two keys a and b become `--sign a --sign b`.
    for (const auto& key : o.signKeyFiles) add("--sign", key);
    if (o.rollback) w.push_back("--rollback");
    return w;
}

std::vector<std::string> ServeWords(const ServeOptions& o) {
    // The numbers are passed even when they are the defaults, so the serve tool works with the
    // values shown in this command's help. A 0 is sent as "0" and not left out.
    std::vector<std::string> w{o.root,
                               "--host",
                               o.host,
                               "--port",
                               std::to_string(o.port),
                               "--delay",
                               std::to_string(o.delayMs),
                               "--fail-every",
                               std::to_string(o.failEvery),
                               "--fail-status",
                               std::to_string(o.failStatus),
                               "--truncate-every",
                               std::to_string(o.truncateEvery)};
    for (const auto& path : o.failPaths) w.insert(w.end(), {"--fail-path", path});
    return w;
}

}  // namespace

// The macro has to expand to a C string, because RunCommandLine appends the result to a
// std::string.
const char* ToolVersion() { return GAMESHELL_VERSION; }

// `args` starts at the verb, without the program's name. Help and version go to `out`, refusals of
// the command line to `err`, and the result is meant as the process's exit status.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CLI::App app{"gameshell: the native shell of a Lua game (player, pack tool, resource server)", "gameshell"};
    app.set_version_flag("--version", std::string("gameshell ") + ToolVersion());
    // Exactly one verb must be given. The final return relies on this, as a parse without a verb
    // throws.
    app.require_subcommand(1);
    PlayerOptions player;
    std::vector<std::string> clicks, touches, keys, texts;
    PackOptions pack;
    ServeOptions serve;
    std::vector<std::string> execWords;
    std::string keyFile;
    SignOptions sign;
    AddRun(app, player, clicks, touches, keys, texts);
    AddKeygen(app, keyFile);
    AddSign(app, sign);
    AddPack(app, pack);
    AddServe(app, serve);
    AddExec(app, execWords);

    // Must follow the Add calls, because the check for unknown commands looks among the registered
    // verbs.
    if (!CheckToolWords(args, app, err)) return 2;
    // CLI11's parse of a vector takes words from its back, so the list goes in reversed: `run app
    // --window` is passed as `--window`, `app`, `run`.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp& e) {
        // In CLI11 the help and version requests are exceptions derived from ParseError, so these
        // handlers must stand before that one, or `--help` would be reported as an error with
        // status 2.
        return app.exit(e, out, err);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e, out, err);
    } catch (const CLI::ParseError& e) {
        // Written here and not through app.exit, which would return CLI11's own code for the kind
        // of error where the footers promise 2.
        err << "gameshell: " << e.what() << "\n"
            << "Run with --help for more information.\n";
        return 2;
    }

    if (app.got_subcommand("run")) {
        std::string unused;
        // The results are ignored because the option checks have already accepted these same texts
        // with the same parser. Each struct is made at the end of its list and filled in place.
        for (const auto& text : clicks) ParsePlayerClick(text, player.ui.clicks.emplace_back(), unused);
        for (const auto& text : touches) ParsePlayerTouch(text, player.ui.touches.emplace_back(), unused);
        for (const auto& text : keys) ParsePlayerKey(text, player.ui.keys.emplace_back(), unused);
        // Typed texts are appended after the key presses whatever their order on the command line,
        // so the order within this list says nothing about frames.
        for (const auto& text : texts) ParsePlayerText(text, player.ui.keys.emplace_back(), unused);
        return RunPlayer(player);
    }
    // pack and serve keep their own checks of the values (paths, what is to be written).
    if (app.got_subcommand("pack")) {
        // Without this, a line that names just the project would parse without an error and reach
        // the tool with nowhere to write.
        if (pack.packagedDir.empty() && pack.serverDir.empty()) {
            err << "gameshell pack: nothing to write; give --packaged DIR and/or --server DIR\n"
                << "Run with --help for more information.\n";
            return 2;
        }
        return RunPack(PackWords(pack));
    }
    if (app.got_subcommand("serve")) return RunServe(ServeWords(serve));
    if (app.got_subcommand("keygen")) return RunKeygen(keyFile);
    if (app.got_subcommand("sign")) return RunSign(sign);
    if (app.got_subcommand("exec")) {
        auto* exec = app.get_subcommand("exec");
        const auto rest = exec->remaining();
        // The script is already the first element, bound in AddExec, so `exec a.lua x --y` gives
        // `a.lua`, `x`, `--y`. Growing the vector is fine now that the parse is over.
        execWords.insert(execWords.end(), rest.begin(), rest.end());
        return RunExec(execWords);
    }
    // Reached if a verb is registered above but has no branch here; a new verb needs both.
    return 2;
}

}  // namespace tools

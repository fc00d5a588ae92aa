/*
 * Turns the command line into a ParsedArgs and lays its flags over stored options. Parser walks
 * the arguments once, noting modes, flags, values and positional arguments as they come; after the
 * last one, Check decides which mode they add up to and whether the combination is allowed.
 * Options may therefore stand in any order, apart from what follows "--" and the values an option
 * takes. The first error ends the walk and skips Check, so the rest of the result counts only when
 * error is empty. ApplyFlags then adds the flags to an Options, and UsageText holds the help.
 */
#include "cli/cli_args.h"

#include <charconv>
#include <string_view>

namespace zd::cli {

namespace {

// The usage text repeats these bounds as 1-1048576 and 1-36500, so a change here needs one there.
constexpr int kMaxSizeLimitMb = 1048576;
constexpr int kMaxVersionDays = 36500;

struct BoolFlag {
    std::string_view shortName;  // empty when there is none
    std::string_view longName;
    bool CliArgs::*member;
};

// A new switch needs a row here and a line in UsageText, but no branch in the parser. --run-all
// sits here too, although Check counts it as a mode.
constexpr BoolFlag kBoolFlags[] = {
    {"-n", "--dry-run", &CliArgs::dryRun},  {"-y", "--yes", &CliArgs::assumeYes},
    {"-q", "--quiet", &CliArgs::quiet},     {"", "--json", &CliArgs::json},
    {"-i", "--itemize", &CliArgs::itemize}, {"", "--no-delete", &CliArgs::noDelete},
    {"", "--trash", &CliArgs::trash},       {"", "--only-files", &CliArgs::onlyFiles},
    {"", "--random", &CliArgs::random},     {"", "--random-all", &CliArgs::randomAll},
    {"", "--hidden", &CliArgs::hidden},     {"", "--threads", &CliArgs::threads},
    {"", "--run-all", &CliArgs::runAll},    {"", "--new-drive", &CliArgs::newDrive},
};

// Accepts a whole decimal number or nothing: "12x" leaves end short of the string's end, "" and a
// value too large for int set ec, and "+5" or " 5" does not parse. "-5" does, so callers check the
// range.
std::optional<int> ToInt(std::string_view s) {
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return v;
}

class Parser {
  public:
    // Keeps a reference, so argv must outlive the parser. Reading starts at index 0: the program's
    // name must not be in it.
    explicit Parser(const std::vector<std::string>& argv) : argv_(argv) {}

    ParsedArgs Run() {
        while (i_ < argv_.size() && out_.error.empty())
            Next();
        if (out_.error.empty()) Check();
        return std::move(out_);
    }

  private:
    CliArgs& a() { return out_.args; }

    // The first message wins: for "-nxz" the user is told of x, although z fails after it.
    void Fail(std::string text) {
        if (out_.error.empty()) out_.error = std::move(text);
    }

    void Next() {
        const std::string& arg = argv_[i_++];
        // A lone "-" is positional, and so is an empty argument, which Check refuses for a mirror.
        // After "--" even "-n" is positional.
        if (onlyPositional_ || arg == "-" || !arg.starts_with('-')) {
            positional_.push_back(arg);
        } else if (arg == "--") {
            onlyPositional_ = true;
        } else if (arg == "-h" || arg == "--help") {
            help_ = true;
        } else if (arg == "--version") {
            version_ = true;
        } else if (arg == "--list") {
            list_ = true;
        } else if (arg == "--schedule") {
            schedule_ = true;
        } else if (arg == "--history") {
            history_ = true;
        } else if (arg == "--versions") {
            versions_ = true;
        } else if (arg == "--run") {
            RunNumbers();
        } else if (!BoolOption(arg) && !ValueOption(arg) && !ShortFlags(arg)) {
            // Reached when none of the three took the argument; each returns false before changing
            // anything. "--run=3" ends here, as --run takes its numbers only as separate
            // arguments.
            Fail("unknown option " + arg);
        }
    }

    // "-nyq" stands for "-n -y -q", as with every GNU tool.
    bool ShortFlags(const std::string& arg) {
        // Two characters are a single flag that BoolOption has already turned down, so "-x" is
        // reported as unknown by Next.
        if (arg.size() < 3 || arg[1] == '-') return false;
        for (std::size_t k = 1; k < arg.size(); ++k) {
            // For "-nyq" this yields "-n", "-y" and "-q" in turn. Options that take a value have
            // no short form, so no letter needs the text after it.
            const std::string one{'-', arg[k]};
            if (one == "-h") {
                help_ = true;
            } else if (!BoolOption(one)) {
                Fail("unknown option " + one + " in " + arg);
            }
        }
        return true;
    }

    bool BoolOption(std::string_view arg) {
        for (const BoolFlag& f : kBoolFlags) {
            if (arg != f.longName && (f.shortName.empty() || arg != f.shortName)) continue;
            a().*f.member = true;
            return true;
        }
        return false;
    }

    // --name VALUE or --name=VALUE.
    bool ValueOption(const std::string& arg) {
        const std::size_t eq = arg.find('=');
        // Splits at the first "=", so "--exclude=a=b" has the value "a=b". Without one, eq is npos
        // and name is the whole argument.
        const std::string name = arg.substr(0, eq);
        if (name != "--data" && name != "--max-size" && name != "--lang" && name != "--exclude" &&
            name != "--exclude-from" && name != "--keep-versions")
            return false;
        std::string value;
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
        } else if (i_ < argv_.size()) {
            // The next argument is the value whatever it looks like: "--exclude -x" excludes "-x".
            value = argv_[i_++];
        } else {
            Fail(name + " needs a value");
            return true;
        }
        if (name == "--data") {
            // An empty dataFile means "not given" to Check, so an empty value has to fail here.
            if (value.empty()) Fail("--data needs a file name");
            a().dataFile = value;
        } else if (name == "--exclude") {
            a().excludes.push_back(value);
        } else if (name == "--exclude-from") {
            if (value.empty()) Fail("--exclude-from needs a file name");
            a().excludeFiles.push_back(value);
        } else if (name == "--max-size") {
            a().maxSizeMb = Ranged(name, value, 1, kMaxSizeLimitMb);
        } else if (name == "--keep-versions") {
            a().keepVersionsDays = Ranged(name, value, 1, kMaxVersionDays);
        } else {
            // --lang is what is left. A new name in the list above needs its own branch before
            // this one.
            a().lang = Ranged(name, value, 0, 2);
        }
        return true;
    }

    std::optional<int> Ranged(const std::string& name, const std::string& value, int lo, int hi) {
        // Both bounds are allowed. "--lang 3" gives "--lang takes a number from 0 to 2, not '3'";
        // text that is no number leaves v empty and fails the same way.
        const auto v = ToInt(value);
        if (!v || *v < lo || *v > hi) {
            Fail(name + " takes a number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                 ", not '" + value + "'");
            return std::nullopt;
        }
        return v;
    }

    void RunNumbers() {
        run_ = true;
        // Takes numbers until something else comes: "--run 2 5 -y" stores 2 and 5 and leaves "-y"
        // for Next. "-3" parses as a number and so fails as one below 1. Order and repeats are
        // kept.
        while (i_ < argv_.size()) {
            const auto n = ToInt(argv_[i_]);
            if (!n) break;
            if (*n < 1) Fail("task numbers start at 1");
            a().runNumbers.push_back(*n);
            ++i_;
        }
        if (a().runNumbers.empty()) Fail("--run needs at least one task number");
    }

    void Check() {
        // Help and version win over the other options, however those would combine, and help wins
        // over version.
        if (help_ || version_) {
            a().mode = help_ ? Mode::Help : Mode::Version;
            return;
        }
        // Each kind of mode counts once, however often it is given: "--list --run 1" makes 2 and
        // is refused, and 0 means a mirror.
        const int modes = int{list_} + int{run_} + int{a().runAll} + int{schedule_} +
                          int{history_} + int{versions_};
        if (modes > 1) {
            return Fail(
                "--list, --run, --run-all, --schedule, --history and --versions exclude each "
                "other");
        }
        // Has to precede the branches below, which return without looking at it.
        if (a().keepVersionsDays && modes > 0)
            return Fail("--keep-versions is for a mirror of SOURCE DEST (saved tasks keep theirs)");
        // Goes before the --data rules because --versions works with or without it.
        if (versions_) return CheckVersions();
        if (schedule_ || history_) {
            a().mode = schedule_ ? Mode::Schedule : Mode::History;
            if (history_ && !a().dataFile.empty()) return Fail("--history takes no --data");
            if (Excludes()) return Fail("--exclude and --exclude-from go with a run, not here");
            if (!positional_.empty()) return Fail("unexpected argument " + positional_.front());
            return;
        }
        if (modes == 1) {
            // The other three modes have returned, so what is not --list is --run or --run-all;
            // runAll tells them apart.
            a().mode = list_ ? Mode::List : Mode::RunSaved;
            if (list_ && Excludes()) return Fail("--exclude and --exclude-from go with a run");
            if (a().dataFile.empty()) return Fail("--list, --run and --run-all need --data FILE");
            if (!positional_.empty()) return Fail("unexpected argument " + positional_.front());
            return;
        }
        if (!a().dataFile.empty()) {
            return Fail("--data needs --list, --run N, --run-all or --schedule");
        }
        if (positional_.size() != 2) return Fail("expected SOURCE and DEST");
        if (positional_[0].empty() || positional_[1].empty()) {
            return Fail("SOURCE and DEST must not be empty");
        }
        a().mode = Mode::Mirror;
        a().source = positional_[0];
        a().dest = positional_[1];
    }

    bool Excludes() const { return !out_.args.excludes.empty() || !out_.args.excludeFiles.empty(); }

    // --versions N with --data FILE, or --versions SOURCE DEST.
    void CheckVersions() {
        a().mode = Mode::Versions;
        if (!a().dataFile.empty()) {
            // n stays empty for a missing, extra or non-numeric argument, so one test covers them
            // all: "--data FILE 3" gives 3, while "3 4" and "x" fail.
            const auto n = positional_.size() == 1 ? ToInt(positional_[0]) : std::nullopt;
            if (!n || *n < 1) return Fail("--versions with --data needs one task number");
            a().versionsOf = *n;
            return;
        }
        if (positional_.size() != 2) return Fail("--versions needs --data FILE N, or SOURCE DEST");
        a().source = positional_[0];
        a().dest = positional_[1];
    }

    const std::vector<std::string>& argv_;
    std::size_t i_ = 0;
    ParsedArgs out_;
    std::vector<std::string> positional_;
    // Set by "--" and never reset, so it holds for the rest of the line.
    bool onlyPositional_ = false;
    // Kept apart from the mode in CliArgs because several may be given; Check sees them all before
    // it settles on one.
    bool help_ = false, version_ = false, list_ = false, run_ = false, schedule_ = false,
         history_ = false, versions_ = false;
};

}  // namespace

ParsedArgs ParseArgs(const std::vector<std::string>& argv) {
    return Parser(argv).Run();
}

// The switches only add: a stored true stays, and a flag not given leaves its option as it was.
// dryRun, the exclude lists and keepVersionsDays are not carried over here, so they have to be
// read from args.
void ApplyFlags(const CliArgs& args, Options& opt) {
    opt.NeUdal = opt.NeUdal || args.noDelete;
    opt.UdalvKorzin = opt.UdalvKorzin || args.trash;
    opt.CopyOnlyFiles = opt.CopyOnlyFiles || args.onlyFiles;
    // --random-all implies --random: it turns on both this option and the next.
    opt.CopyRandonFiles = opt.CopyRandonFiles || args.random || args.randomAll;
    opt.CopyRandonFilesPap = opt.CopyRandonFilesPap || args.randomAll;
    opt.PokCopySkrytiPap = opt.PokCopySkrytiPap || args.hidden;
    // This option is the reverse of the flag, so it is cleared rather than or-ed.
    if (args.threads) opt.OsnPotok = false;
    if (args.maxSizeMb) {
        // The limit is a switch and a number; both are set, so a stored number is replaced.
        opt.NoCopyZamen = true;
        opt.NoCopyZamenI = *args.maxSizeMb;
    }
    // Ranged has kept the value within 0 to 2, so the cast loses nothing.
    if (args.lang) opt.LangIndex = static_cast<std::uint8_t>(*args.lang);
    // A terminal program: no popup reports; warnings and questions reach the terminal.
    opt.PokVspOkn = false;
    opt.VspOknEdintich = false;
    opt.PokPreduprOkn = true;
}

// A raw string literal: line breaks and backslashes print as written, and a closing parenthesis
// directly followed by a double quote would end it early. The switches and ranges are written out
// by hand, so they must be kept in step with kBoolFlags, ValueOption and the limits above. The
// pointer is to static storage and must not be freed.
const char* UsageText() {
    return R"(Usage:
  zelvo-sync [options] SOURCE DEST        mirror SOURCE into DEST/<last component of SOURCE>
  zelvo-sync [options] --data FILE --list        list the saved tasks of a data file
  zelvo-sync [options] --data FILE --run N [N ...]   run saved tasks N (numbered from 1)
  zelvo-sync [options] --data FILE --run-all     run every saved task that is not paused
  zelvo-sync --schedule [--data FILE]   run the saved tasks at their times, without the
                    desktop program (the data file of the program folder without --data)
  zelvo-sync --history [--json]   print the history of finished synchronisations
  zelvo-sync --versions [--json] (--data FILE N | SOURCE DEST)   list what the versions
                    folder keeps of saved task N, or of the mirror of SOURCE into DEST

Saved tasks run with the options stored in the data file; the flags below are added to them.

Options (short ones may be combined: -nq is -n -q):
  -n, --dry-run     analyse only: report what would be deleted, added and replaced,
                    change nothing
  -y, --yes         do not ask before synchronising
      --no-delete   keep files and folders the source no longer has
      --trash       move what is deleted to the trash
      --only-files  copy the files of all subfolders straight into DEST
      --random      copy files in random order
      --random-all  copy files in random order across all folders (with --only-files)
      --max-size MB do not copy or replace files of MB megabytes or more (1-1048576)
      --hidden      include hidden folders
      --exclude PATTERN   leave out what PATTERN matches (gitignore syntax, relative to
                    SOURCE: *.tmp, cache/, /build/, **/.git/, !keep.tmp); repeatable,
                    after a saved task's own patterns and the global ones
      --exclude-from FILE  the same for each line of FILE (blank and # lines skipped)
      --keep-versions DAYS   (a mirror of SOURCE DEST) keep what the run replaces or deletes
                    for DAYS days (1-36500) in DEST/.versions/<name of SOURCE>/<time of the
                    run>/, instead of overwriting, deleting or trashing it; older runs' versions
                    go at the end of a run that completed
      --threads     run each task in a thread of its own
      --new-drive   mirror even though the copy's folder is now on another drive than
                    at its last run, and expect that drive from now on
      --lang 0|1|2  language of the messages: 0 Russian, 1 Belarusian, 2 Ukrainian
  -i, --itemize     before the question (and with --dry-run) list every entry the run
                    deletes, adds or replaces, one line each (see below)
      --json        one JSON object per task and line instead of text
  -q, --quiet       no progress line and no notices on stderr
  -h, --help        show this text
      --version     show the version

Output: one line per task on stdout. With --json, for a run:
  {"source","dest","copy","result","found":{"extra","new","changed","left_out","excluded"},
   "done":{"deleted","added","replaced"},"failed":[{"path","op","error"}],
   "seconds","interrupted"}   where each count is [files, bytes] (left_out: differing
   files the size limit kept out; excluded: the number of source entries the patterns
   left out, an excluded folder counted once);
with --list --json:
  {"n","source","dest","note","time":"hh:mm","date":"dd.mm.yyyy" or null,
   "days":[1-7, Monday = 1],"paused"}.
JSON strings are UTF-8. So that paths come back byte for byte, a byte that is not part of
valid UTF-8 is written as the four characters \xNN (hex) and a backslash as two
backslashes (the characters after JSON decoding; in the JSON text itself: \\xNN and \\\\).

With --itemize, each task's entries come first, one line per entry in the manner of
rsync -i: a change code ("*deleting", ">f+++++++++" a new file, "cd+++++++++" a new
folder, ">f.st......" a replaced file, s: its size differs, t: its time), the size in bytes
("-" for a folder) and the path relative to the copy, a folder's ending in "/". A byte that
would break the line or is not UTF-8, and a backslash, are written as \#ooo (octal).
Deletions come first. With --json, one object per entry instead:
  {"copy","action":"delete"|"add"|"replace","kind":"file"|"folder","size","mtime","path"}
(size null for a folder, mtime in seconds since 1970 on the two-second grid). When patterns
left entries out, a last line "*excluded" with their number follows ({"copy",
"action":"excluded","count"} with --json).

Excluded entries are not scanned (an excluded folder is never entered) nor copied, and
their copies are left alone: neither deleted nor counted as extra, unless the saved task
says to delete excluded entries from its copy.

A task that keeps versions adds "to_versions" to "found" and "kept" to "done" (the same
[files, bytes] pairs), and --itemize ends each entry it keeps with the words
(kept in versions) ("versions":true with --json). --versions prints each run folder of
the versions folder, oldest first ("yyyy-mm-dd_hh-nn-ss  N files  B bytes"), with its files indented below
(size and path); with --json one object per run folder:
  {"run","files":[{"path","size"}],"bytes"}.
Where a rename into the versions folder is impossible (another file system mounted there,
one without renames, a place that cannot be written), the run deletes or overwrites as
without versions and says so once in its result.

Questions are asked only when stdin is a terminal; otherwise the answer is yes.

--schedule is the scheduler as a service (see zelvo-sync.service for systemd --user): it
runs each task when it is due, reads the data file again whenever it is saved, asks nothing,
and reports each finished run on stdout and, where a desktop is running, as a desktop
notification (as the program's popups, when they are on). Only one scheduler runs a data
file's tasks: while the desktop program runs them, the service waits, and the program hands
them over between runs. SIGTERM stops it after the file being copied.

Every finished run (of the desktop program, the service, --run, --run-all and a mirror) is
kept in the history journal, $XDG_STATE_HOME/ZelvoDumaris/history.jsonl (by default
~/.local/state/ZelvoDumaris). --history prints it, oldest first: the start, the duration,
the bytes moved and the result, with the failed operations below; with --json one object
per run: {"start":"yyyy-mm-ddThh:mm:ss","seconds","size","text","source","dest",
"kept":[files, bytes],"failed":[{"path","op","error"}],"pid"} (kept: what the run moved
into the versions folder). A damaged line is skipped with a warning.

Exit status:
  0  done, or nothing to do
  1  a task failed its checks (missing folder, no space, ...); the reason is on stderr
  2  bad command line, or the data file cannot be read
  3  interrupted (SIGINT, SIGTERM or SIGHUP), or the question was answered no
  4  the mirror is incomplete: some file operations failed (listed on stderr)
  5  out of memory: the run stopped after removing its temporary files (nothing lost)
)";
}

}  // namespace zd::cli

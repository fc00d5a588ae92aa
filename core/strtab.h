// The interface's string table: entry N of the language in force. Readers on worker threads
// see either the whole old table or the whole new one.
#pragma once

#include <cstddef>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

namespace zd {

// The entries of the first table; the ones after it were added later.
inline constexpr int kFirstTableSize = 169;
// Entries added after it.
inline constexpr int kMsgIstochnikPust = 169;    // the source is empty while its copy is not
inline constexpr int kMsgFailDannyhVelik = 170;  // the data file is too big to be one
inline constexpr int kMsgKopiiVlozheny = 171;    // the copies of two tasks nest
inline constexpr int kStrPodrobnee = 172;        // the run question's button to its preview
inline constexpr int kStrSboev = 173;            // "Errors: N" of a run's failed operations
inline constexpr int kMsgZanyataKopiya = 174;    // another run mirrors into the same copy
inline constexpr int kStrSboi = 175;           // the failure table's title (its menu item + "…")
inline constexpr int kStrSboiPut = 176;        // the failure table's columns: path,
inline constexpr int kStrSboiOperaciya = 177;  //   operation
inline constexpr int kStrSboiOshibka = 178;    //   and error
inline constexpr int kMsgNeFailDannyh = 179;   // zelvo-sync: not a data file, or damaged
inline constexpr int kMsgNeTaVersiya = 180;    // zelvo-sync: not a data file of version ...
inline constexpr int kMsgFailDannyhKorotok = 181;  // zelvo-sync: damaged, shorter than its fields
inline constexpr int kMsgNetZadaniya = 182;        // zelvo-sync: no task of that number
inline constexpr int kMsgUdalenieNavsegda = 183;   // a deletion with the trash off cannot be undone
inline constexpr int kMsgPapkaZashchishchena = 184;  // a root, home, volume or mount point
inline constexpr int kMsgNedopustimoeImya = 185;  // a folder name the panes do not create or give
inline constexpr int kMsgFailSTakimImenem = 186;  // a file, not a folder, already has the name
inline constexpr int kMsgPeremeshchenieVSebya = 187;  // a folder moved into itself or below itself
inline constexpr int kMsgNetDnyaIDaty = 188;  // a task added with neither a weekday nor a date
inline constexpr int kMsgNetProgrammySpravki = 189;  // no program opens the help page
inline constexpr int kMsgNevernoeVremya = 190;       // a task's time of day that is not one
inline constexpr int kStrRazrabotano = 191;          // the credit line before the maker's name
inline constexpr int kStrSluzhba = 192;              // the settings switch of the scheduler service
inline constexpr int kMsgLinger = 193;               // how to keep it running while logged out
inline constexpr int kMsgSluzhbaNeVkl = 194;         // the service could not be switched
inline constexpr int kMsgDrugoiDisk = 195;           // the copy would land on another drive
inline constexpr int kMsgDiskNeSmontirovan = 196;    // the destination's drive is not mounted
inline constexpr int kStrNovyiDisk = 197;            // the question that accepts the new drive
inline constexpr int kStrPravaNeHranyatsya = 198;    // the copy's file system keeps no modes
inline constexpr int kStrPropushcheno = 199;  // "left out = N": files the size limit kept out
inline constexpr int kMsgNetPamyati = 200;    // zelvo-sync: a run ran out of memory
inline constexpr int kStrPapokSozdanoUdaleno = 201;  // folders a run made / removed
inline constexpr int kStrTabSize = 202;

// One of the three built-in tables (0 Russian, 1 Belarusian, 2 Ukrainian), kStrTabSize entries
// each.
// Any other index gives the Russian table.
const std::vector<std::string>& BuiltinTable(int langIndex);

class StrTab {
  public:
    StrTab();  // starts with the Russian table

    // Entry n, or an empty text at or past the end.
    std::string operator()(int n) const;
    std::size_t Count() const;

    void LoadBuiltin(int langIndex);
    void LoadLines(std::vector<std::string> lines);

    // Entry n when it is 1 to limit characters (UTF-16 code units) long.
    std::optional<std::string> Fetch(int n, std::size_t limit) const;

  private:
    mutable std::shared_mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace zd

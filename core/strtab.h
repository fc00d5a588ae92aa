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
// The entries the code uses, named by what they are for.
inline constexpr int kStrLanguageName = 0;  // the language's own name, as the language box lists it
inline constexpr int kStrAttention = 1;     // "Attention": the title of warnings
inline constexpr int kStrAdd = 14;          // the task editor's Add button
inline constexpr int kStrEdit = 15;         // the task editor's Edit button
inline constexpr int kStrDelete = 16;       // the task list's Delete button
inline constexpr int kStrLanguageFromFile = 17;  // the label before the language-file button
inline constexpr int kStrFile = 18;              // the language-file button
inline constexpr int kStrChooseSkin = 21;        // the skin button
inline constexpr int kStrApplySave = 22;         // the settings' Apply / Save button
inline constexpr int kStrAlreadyInList = 24;     // a task that is already in the list
inline constexpr int kStrPieces = 25;            // "pcs" after a count
inline constexpr int kStrOpenLanguageFile = 26;  // the title of the language file dialog
inline constexpr int kStrHelp = 28;              // the help button
inline constexpr int kStrChooseFolder = 29;      // the title of the folder dialog
inline constexpr int kStrTime = 31;              // the time column and field
inline constexpr int kStrDate = 32;              // the date field
inline constexpr int kStrMondayShort =
    33;                               // "Пн": the weekdays' short names, Monday to Sunday (33-39)
inline constexpr int kStrTasks = 40;  // the tasks page
inline constexpr int kStrSynchronise = 41;   // the run button and menu item
inline constexpr int kStrAbortAll = 42;      // the abort-all button
inline constexpr int kStrDateTime = 44;      // the history's date and time column
inline constexpr int kStrTimeLeft = 45;      // the time-left column
inline constexpr int kMsgDeleteTask = 49;    // the question before deleting a task
inline constexpr int kStrRememberRuns = 53;  // the history switch
inline constexpr int kStrToday = 55;         // the status bar's "today"
inline constexpr int kStrMonday =
    56;  // "понедельник": the weekdays' names, Monday to Sunday (56-62)
inline constexpr int kStrRunTask = 63;           // the menu item that runs a task
inline constexpr int kStrTaskSettings = 77;      // the task editor's title
inline constexpr int kStrSource = 78;            // the source column and field
inline constexpr int kStrDestination = 79;       // the destination column and field
inline constexpr int kStrNote = 80;              // the note column and field
inline constexpr int kStrSynchroniseAll = 81;    // the run-all button
inline constexpr int kStrMeasureAll = 82;        // the measure-all button
inline constexpr int kStrOr = 83;                // "OR" between the weekdays and the date
inline constexpr int kStrPaused = 84;            // the paused switch and state
inline constexpr int kStrSize = 85;              // the size columns
inline constexpr int kStrPaths = 86;             // the history's paths column
inline constexpr int kStrFolderSizes = 87;       // the folder sizes item
inline constexpr int kStrPauseResume = 88;       // the pause / resume menu item
inline constexpr int kStrEditTaskAs = 89;        // the menu item that edits a copy of a task
inline constexpr int kStrSynchronisations = 90;  // the history page
inline constexpr int kStrClear = 91;             // the history's clear button
inline constexpr int kStrClose = 93;             // the close button
inline constexpr int kStrLanguage = 97;          // the language label
inline constexpr int kStrPopupTime = 105;        // the popup time setting
inline constexpr int kStrUseTrash = 107;         // the trash setting
inline constexpr int kStrCopyWith = 108;         // the label before the copy-thread choice
inline constexpr int kStrMainThread = 109;       // the main-thread choice
inline constexpr int kStrManyThreads = 110;      // the many-threads choice
inline constexpr int kStrBytes = 113;            // the unit bytes
inline constexpr int kStrKb = 114;               // the unit KB
inline constexpr int kStrMb = 115;               // the unit MB
inline constexpr int kStrGb = 116;               // the unit GB
inline constexpr int kMsgSaveBeforeClosing =
    117;                                      // the question before closing with unsaved changes
inline constexpr int kMsgNoSourcePath = 118;  // the source path is missing
inline constexpr int kMsgNoDestinationPath = 119;   // the destination path is missing
inline constexpr int kMsgNoBackupDrive = 120;       // the destination's drive does not exist
inline constexpr int kMsgNoSourceFolder = 121;      // the source folder does not exist
inline constexpr int kMsgCopyIntoItself = 122;      // a folder cannot be copied into itself
inline constexpr int kMsgOnTheDrive = 123;          // "On the drive" before a drive's name
inline constexpr int kMsgNotEnoughSpace = 124;      // "there is not enough space" after it
inline constexpr int kMsgCannotCreateFolder = 125;  // a folder that could not be made
inline constexpr int kStrAborted = 126;             // a run the user aborted
inline constexpr int kStrRunTook = 127;             // the run's duration
inline constexpr int kStrFilesDeleted = 128;        // the count of deleted files
inline constexpr int kStrFilesCopied = 129;         // the count of copied or replaced files
inline constexpr int kMsgRunAborted = 130;          // a run that was aborted
inline constexpr int kMsgFoldersIdentical = 131;    // a run that found nothing to do
inline constexpr int kMsgDeleteTasks = 132;         // the question before deleting several tasks
inline constexpr int kStrFound = 133;               // "found" in the run question
inline constexpr int kStrExtra = 134;  // "extra" in the run question; then "new" and "changed"
inline constexpr int kMsgRunCompleted = 137;         // a finished run
inline constexpr int kMsgAllRunsCompleted = 138;     // the end of a run of all tasks
inline constexpr int kMsgRepeatRun = 139;            // the question that repeats a run
inline constexpr int kMsgFilesNotDeleted = 140;      // files the run could not delete
inline constexpr int kStrDeleted = 142;              // "deleted" in the counts
inline constexpr int kStrAdded = 143;                // "added" in the counts
inline constexpr int kStrReplaced = 144;             // "replaced" in the counts
inline constexpr int kStrDeleteFolder = 148;         // the pane's delete command
inline constexpr int kStrRename = 149;               // the pane's rename command
inline constexpr int kMsgDeleteFolder = 150;         // the question before deleting a folder
inline constexpr int kStrFolderName = 152;           // the folder name prompt
inline constexpr int kMsgFolderExists = 154;         // a folder with that name exists
inline constexpr int kStrNewFolder = 156;            // the name a new folder starts with
inline constexpr int kMsgCouldNotCreate = 158;       // a folder that could not be made in a pane
inline constexpr int kMsgDeleteFolders = 161;        // the question before deleting several folders
inline constexpr int kStrMove = 162;                 // the pane's move command
inline constexpr int kMsgNoDestinationFolder = 163;  // the destination folder is gone
inline constexpr int kMsgMoveFolders = 164;          // the question before moving folders
inline constexpr int kStrMeasure = 168;              // the measure button
inline constexpr int kMsgSourceEmpty = 169;          // the source is empty while its copy is not
inline constexpr int kMsgDataFileTooBig = 170;       // the data file is too big to be one
inline constexpr int kMsgCopiesNest = 171;           // the copies of two tasks nest
inline constexpr int kStrDetails = 172;              // the run question's button to its preview
inline constexpr int kStrErrorCount = 173;           // "Errors: N" of a run's failed operations
inline constexpr int kMsgCopyInUse = 174;            // another run mirrors into the same copy
inline constexpr int kStrFailures = 175;     // the failure table's title (its menu item + "…")
inline constexpr int kStrFailurePath = 176;  // the failure table's columns: path,
inline constexpr int kStrFailureOperation = 177;   //   operation
inline constexpr int kStrFailureError = 178;       //   and error
inline constexpr int kMsgNotDataFile = 179;        // zelvo-sync: not a data file, or damaged
inline constexpr int kMsgWrongVersion = 180;       // zelvo-sync: not a data file of version ...
inline constexpr int kMsgDataFileShort = 181;      // zelvo-sync: damaged, shorter than its fields
inline constexpr int kMsgNoSuchTask = 182;         // zelvo-sync: no task of that number
inline constexpr int kMsgPermanentDeletion = 183;  // a deletion with the trash off cannot be undone
inline constexpr int kMsgProtectedFolder = 184;    // a root, home, volume or mount point
inline constexpr int kMsgNameNotAllowed = 185;     // a folder name the panes do not create or give
inline constexpr int kMsgFileNameExists = 186;     // a file, not a folder, already has the name
inline constexpr int kMsgMoveIntoItself = 187;     // a folder moved into itself or below itself
inline constexpr int kMsgNoDayOrDate = 188;        // a task added with neither a weekday nor a date
inline constexpr int kMsgNoHelpProgram = 189;      // no program opens the help page
inline constexpr int kMsgBadTime = 190;            // a task's time of day that is not one
inline constexpr int kStrCredit = 191;             // the credit line before the maker's name
inline constexpr int kStrService = 192;            // the settings switch of the scheduler service
inline constexpr int kMsgLinger = 193;             // how to keep it running while logged out
inline constexpr int kMsgServiceNotSwitched = 194;  // the service could not be switched
inline constexpr int kMsgOtherDrive = 195;          // the copy would land on another drive
inline constexpr int kMsgDriveNotMounted = 196;     // the destination's drive is not mounted
inline constexpr int kStrNewDrive = 197;            // the question that accepts the new drive
inline constexpr int kStrModesNotKept = 198;        // the copy's file system keeps no modes
inline constexpr int kStrLeftOut = 199;             // "left out = N": files the size limit kept out
inline constexpr int kMsgOutOfMemory = 200;         // zelvo-sync: a run ran out of memory
inline constexpr int kStrFoldersMadeRemoved =
    201;  // "Folders created / deleted = N / N": folders a run made / removed
inline constexpr int kStrYearSuffix = 425;  // after the year in the status bar; beyond the built-in
                                            // tables, so empty unless a language file gives it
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

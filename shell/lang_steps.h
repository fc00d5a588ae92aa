// The order in which a language's texts go into the interface: each step fetches one entry of
// the string table with its length limit and puts it into its targets.
#pragma once

#include <vector>

namespace zd {

// How a text reaches its target.
enum class Put {
    None,
    Text,          // caption of the named control, group box or menu item
    Hint,          // tooltip of the named control, padded with one blank on each side
    Tab,           // tab of PageControl showing the named page, centred
    ApplyButton,   // caption: two blanks followed by the text
    LangLabel,     // caption: the text followed by " / Language"
    Column,        // header of column arg of the named list view
    SizeColumn,    // the same, with " (" + entry 115 + ")" after the text
    PopupHint,     // hint of the popup window's button arg (a PopupButton), padded
    PopupCounter,  // the popup window's counter format: "%d " + text + " %d"
    FolderTitle,   // title of the folder selection dialogs
    MsgCaption,    // caption of every message dialog
    DayName,       // weekday name arg, Monday = 0
    MonthName,     // month name arg, January = 0
};

struct LangTarget {
    Put put = Put::None;
    const char* name = nullptr;
    int arg = 0;
};

struct LangStep {
    int entry;
    int limit;
    LangTarget targets[5];
};

const std::vector<LangStep>& LangSteps();

}  // namespace zd

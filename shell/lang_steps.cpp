/*
 * Holds, as data, the sequence in which Applier in shell/languages.cpp fetches texts, checks their
 * length and puts them into controls, hooks or fields of App. Build puts seven weekday and twelve
 * month steps before the fixed table, and LangSteps hands out the joined list. The order matters
 * because Applier stops at the first text that fails its check: targets of earlier steps have the
 * new text by then, later ones keep the old. An entry may occur in several steps with different
 * limits, as 91 does with 40 and 30, and must pass each of them.
 */
#include "shell/lang_steps.h"

#include <iterator>

#include "core/strtab.h"
#include "shell/languages.h"

namespace zd {

namespace {

// LangTarget::arg is a plain int, so the popup's buttons are stored as their enum values and cast
// back to PopupButton when the hint is put. Such a target has a null name, since the hint goes
// through a hook and not through a search by name.
constexpr int kCloseHint = static_cast<int>(PopupButton::Close);
constexpr int kNextHint = static_cast<int>(PopupButton::Next);
constexpr int kPrevHint = static_cast<int>(PopupButton::Previous);
// Used by step 16, which gives one text to a tooltip, a menu item and this popup button.
constexpr int kDeleteHint = static_cast<int>(PopupButton::Delete);

// Everything after the weekday and month names, in order.
const LangStep kSteps[] = {
    {1, 20, {{Put::MsgCaption}}},
    {21, 30, {{Put::Text, "Button_Skin"}}},  // the skin dialog takes its title from the button
    {92, 30, {}},                            // the language file dialog sets its own title
    {93, 30, {{Put::PopupHint, nullptr, kCloseHint}}},
    {94, 30, {{Put::PopupHint, nullptr, kNextHint}}},
    {95, 30, {{Put::PopupHint, nullptr, kPrevHint}}},
    {96, 10, {{Put::PopupCounter}}},
    {50, 30, {{Put::Text, "Tray_OtkrProg"}}},
    {54, 30, {{Put::Text, "Tray_Vihod"}}},
    {23, 40, {{Put::Tab, "TabSheet_Sync"}}},
    {29,
     40,
     {{Put::Hint, "Button_CopyBtn1"},
      {Put::Hint, "Button_CopyBtn2"},
      {Put::Hint, "Button_Otkuda"},
      {Put::Hint, "Button_Kuda"},
      {Put::FolderTitle}}},
    {41,
     40,
     {{Put::Hint, "Button_Copy1"},
      {Put::Hint, "Button_Copy2"},
      {Put::Hint, "Button_ZapuskZadan"},
      {Put::Text, "PML_ZapuskZadan"}}},
    {160,
     40,
     {{Put::Text, "PMT_PauseZadanVse"},
      {Put::Text, "PML_PauseZadanVse"},
      {Put::Text, "PMLy_PauseZadanVse"},
      {Put::Text, "Tray_PauseZadanVse"},
      {Put::Hint, "Button_PauseZadan"}}},
    {42,
     40,
     {{Put::Text, "PMT_PrervZadanVse"},
      {Put::Text, "PML_PrervZadanVse"},
      {Put::Text, "PMLy_PrervZadanVse"},
      {Put::Text, "Tray_PrervZadanVse"},
      {Put::Hint, "Button_PrervZadanVse"}}},
    {156, 40, {{Put::Text, "PMT_SozdatPapka"}}},
    {149, 40, {{Put::Text, "PMT_PerenamPapka"}}},
    {162, 40, {{Put::Text, "PMT_PeremestPapka"}}},
    {148, 40, {{Put::Text, "PMT_UdalPapka"}}},
    {168, 40, {{Put::Text, "PMT_PoschitPapka"}}},
    {91, 40, {{Put::Text, "PMT_OchistPapka"}}},
    {51, 50, {{Put::Text, "PMT_PokCopySkrytiPap"}}},
    {146,
     50,
     {{Put::Text, "PMT_CopyOnlyFiles"},
      {Put::Text, "PML_CopyOnlyFiles"},
      {Put::Text, "Check_CopyOnlyFiles"}}},
    {145,
     50,
     {{Put::Text, "PMT_CopyRandonFiles"},
      {Put::Text, "PML_CopyRandonFiles"},
      {Put::Text, "Check_CopyRandonFiles"}}},
    {52, 30, {{Put::Text, "PMT_NeUdal"}, {Put::Text, "PML_NeUdal"}}},
    {53, 40, {{Put::Text, "PMT_ZapomnSync"}}},
    {76, 35, {{Put::Tab, "TabSheet_Zadaniy"}}},
    {77, 30, {{Put::Text, "GroupBox_NastrZadan"}}},
    {78, 30, {{Put::Text, "Label_Otkuda"}}},
    {79, 30, {{Put::Text, "Label_Kuda"}}},
    {80, 30, {{Put::Text, "Label_Prim"}, {Put::Column, "ListView_Zadan", 5}}},
    {81, 40, {{Put::Hint, "Button_ZapuskZadanVse"}, {Put::Text, "Tray_ZapuskZadanVse"}}},
    {82, 40, {{Put::Hint, "Button_RazmerPapokVse"}}},
    {33, 4, {{Put::Text, "Check_Pn"}}},
    {34, 4, {{Put::Text, "Check_Vt"}}},
    {35, 4, {{Put::Text, "Check_Sr"}}},
    {36, 4, {{Put::Text, "Check_Cht"}}},
    {37, 4, {{Put::Text, "Check_Pt"}}},
    {38, 4, {{Put::Text, "Check_Sb"}}},
    {39, 4, {{Put::Text, "Check_Vs"}}},
    {83, 5, {{Put::Text, "Label_ILI"}}},
    {32, 20, {{Put::Text, "Label_DateZadan"}}},
    {31, 20, {{Put::Text, "Label_TimeZadan"}, {Put::Column, "ListView_Zadany", 1}}},
    {14, 40, {{Put::Hint, "Button_DobavZadan"}}},
    {15, 40, {{Put::Hint, "Button_RedaktZadan"}, {Put::Text, "PML_RedaktZadan"}}},
    {16,
     40,
     {{Put::Hint, "Button_UdalZadan"},
      {Put::Text, "PML_UdalZadan"},
      {Put::PopupHint, nullptr, kDeleteHint}}},
    {84, 15, {{Put::Text, "Check_NaPause"}}},
    {22, 30, {{Put::ApplyButton, "Button_PrimZSyn"}, {Put::ApplyButton, "Button_PrimNastr"}}},
    {44, 30, {{Put::Column, "ListView_Zadan", 0}, {Put::Column, "ListView_Zadany", 0}}},
    {45, 30, {{Put::Column, "ListView_Zadan", 1}}},
    {85,
     30,
     {{Put::SizeColumn, "ListView_Zadan", 2},
      {Put::SizeColumn, "ListView_Zadan", 3},
      {Put::SizeColumn, "ListView_Zadany", 2}}},
    {86, 30, {{Put::Column, "ListView_Zadan", 4}, {Put::Column, "ListView_Zadany", 3}}},
    {87, 30, {{Put::Text, "PML_RazmerPapok"}}},
    {88, 50, {{Put::Text, "PML_PostSnytPause"}}},
    {89, 50, {{Put::Text, "PML_RedaktTimeZadan"}}},
    {90, 50, {{Put::Text, "GroupBox_Zadany"}}},
    {91, 30, {{Put::Text, "PMLy_OchistLisZadany"}}},
    {139, 40, {{Put::Text, "PMLy_PovtorZadany"}}},
    {30, 35, {{Put::Tab, "TabSheet_Nastr"}}},
    {97, 15, {{Put::LangLabel, "Label_lang"}}},
    {17, 35, {{Put::Text, "LabelS_lang"}}},
    {18, 10, {{Put::Text, "Button_lang"}}},
    {99, 40, {{Put::Text, "Check_IspZvuk"}}},
    {19, 50, {{Put::Text, "Check_AutoZagr"}}},
    {kStrService, 70, {{Put::Text, "Check_Sluzhba"}}},
    {20, 50, {{Put::Text, "Check_VTray"}}},
    {100, 70, {{Put::Text, "Check_ZapuskVseZadan"}}},
    {101, 70, {{Put::Text, "Check_ZapuskSegodZadan"}}},
    {141, 70, {{Put::Text, "Check_ZakrProgPoslSync"}}},
    {102, 70, {{Put::Text, "Check_PokPreduprOkn"}}},
    {103, 70, {{Put::Text, "Check_PreduprOknEdintich"}, {Put::Text, "Check_VspOknEdintich"}}},
    {104, 70, {{Put::Text, "Check_PokVspOkn"}}},
    {105, 55, {{Put::Text, "Label_VremPokVspOkn"}}},
    {43, 70, {{Put::Text, "Check_UdalProshZadan"}}},
    {147, 30, {{Put::Text, "Check_CopyRandonFilesPap"}}},
    {106, 70, {{Put::Text, "Check_NeUdal"}}},
    {107, 70, {{Put::Text, "Check_UdalvKorzin"}}},
    {108, 55, {{Put::Text, "Label_VibPotokCopyAllFile"}}},
    {109, 20, {{Put::Text, "Radio_VibPotokCopyAllFile1"}}},
    {110, 20, {{Put::Text, "Radio_VibPotokCopyAllFile2"}}},
    {111, 100, {{Put::Text, "Check_PokCopySkrytiPap"}}},
    {112, 55, {{Put::Text, "Check_NoCopyZamen"}}},
    {115, 5, {{Put::Text, "Label_NoCopyZamenMb"}}},
    {28, 30, {{Put::Text, "Button_Instrukc"}}},
};

// Joins the computed steps and the fixed table. Each step has five target slots, and those not
// listed stay Put::None, which Applier skips; a step with no targets, such as 92, still has its
// text fetched and checked.
std::vector<LangStep> Build() {
    std::vector<LangStep> steps;
    // Entries 56 to 62 with arg 0 to 6: Monday is entry 56 and Sunday entry 62. The arg is the
    // index into App::DayNames.
    for (int i = 0; i < 7; ++i)
        steps.push_back({56 + i, 15, {{Put::DayName, nullptr, i}}});
    // Entries 64 to 75 with arg 0 to 11, so January is 64 and December 75; entry 63 belongs to no
    // step.
    for (int i = 0; i < 12; ++i)
        steps.push_back({64 + i, 15, {{Put::MonthName, nullptr, i}}});
    // The fixed table goes last, so the names of days and months are already in place when a later
    // text fails.
    steps.insert(steps.end(), std::begin(kSteps), std::end(kSteps));
    return steps;
}

}  // namespace

// The list is built at the first call and shared from then on. The function-local static lives
// until the program exits, so the reference stays valid, and concurrent first calls wait for the
// one construction.
const std::vector<LangStep>& LangSteps() {
    static const std::vector<LangStep> steps = Build();
    return steps;
}

}  // namespace zd

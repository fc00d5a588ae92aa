// Small helpers that every part of the program calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/app.h"

namespace zd {

void ZvukSignal(App& app);
void OtmetitIzmen(App& app);
std::string DobavSlash(const std::string& path);
// Waits at least ms milliseconds while the interface keeps handling its events.
void ZhdatMs(App& app, std::uint32_t ms);
std::string FormatRazmer(const App& app, std::int64_t bytes);
std::string FormatRazmerSkob(const App& app, std::int64_t bytes);
std::string TekstPuti(const std::string& a, const std::string& b, bool forward);
void InitZadan(AListZadan& task, bool allWeekdays);
std::uint8_t MaskaDnei(const AListZadan& task);
void DniIzMaski(AListZadan& task, std::uint8_t mask);
void PereschetOstal(App& app);
PLisZadany DobavZadany(App& app, const std::string& text, const std::string& otkuda,
                       const std::string& kuda, bool fromHistory, std::int64_t size,
                       TDateTime duration, TDateTime start);
void ZavershZadany(App& app, AListZadany* entry, const std::string& text, std::int64_t size,
                   TDateTime duration);
std::string TekstDataVremyaPolnyi(const App& app, TDateTime moment);

// Queues a popup report, cut to 255 characters.
void DobavOtchet(App& app, const std::string& report);

// The warning and question dialogs with their padding, beeps and the PokPreduprOkn rule.
void OknoPredupr(App& app, const std::string& text, bool suppressible, int picture);
// With tasks: the question before their run, which can show what they will do.
bool OknoVopros(App& app, const std::string& text, bool exclamation,
                const std::vector<const AListZadan*>* tasks = nullptr);

// Fifteen blanks: the padding of dialog texts.
inline const std::string kPad15(15, ' ');

}  // namespace zd

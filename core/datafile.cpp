/*
 * Turns the options, form state and task list into a flat byte image and back, with LZSS
 * compression around it. Saving runs EncodeDataFile over BuildImage; loading runs
 * ZagruzitIzBaitov, DecodeDataFile, then ReadImage. Values are found by position alone, in the
 * order head, tasks, tail, so each Write function and its Read twin must change together.
 * ReadImage works on copies and touches the app only once the whole image has been read.
 */
#include "core/datafile.h"

#include <cmath>
#include <cstring>

#include "core/image_io.h"
#include "core/lzss.h"
#include "core/schedule.h"
#include "core/utf.h"

namespace zd {

namespace {

constexpr std::size_t kMaxChars = 299;
// Blanks and control characters off both ends, as the path boxes are stored.
std::string TrimControls(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(b, e - b);
}

void WriteOptionsHead(ImageWriter& w, const App& app) {
    const Options& o = app.opt;
    w.Version(kDataVersion);
    w.Byte(o.SkinIndex);
    w.Bool(o.IspZvuk);
    w.Int32(o.VremPokVspOkn);
    w.Bool(o.VTray);
    w.Bool(o.AutoZagr);
    w.Bool(o.ZapuskVseZadan);
}

void WriteOptionsTail(ImageWriter& w, const App& app) {
    const Options& o = app.opt;
    w.Byte(o.LangIndex);
    w.Text(o.LangFile);
    w.Bool(o.UdalProshZadan);
    w.Bool(o.NeUdal);
    w.Bool(o.UdalvKorzin);
    w.Int32(app.form.PaneWidth);
    // Trimmed before it is cut, so leading blanks do not use up the 299 allowed.
    w.Text(Utf8Left(TrimControls(app.form.CopyBtn1), kMaxChars));
    w.Text(Utf8Left(TrimControls(app.form.CopyBtn2), kMaxChars));
    w.Bool(o.VspOknEdintich);
    w.Bool(o.PokVspOkn);
    w.Bool(o.ZapuskSegodZadan);
    w.Byte(app.form.AktivnStranica);
    w.Bool(o.NoCopyZamen);
    w.Int32(o.NoCopyZamenI);
    w.Bool(o.OsnPotok);
    w.Bool(o.PokPreduprOkn);
    w.Bool(o.PreduprOknEdintich);
    w.Bool(o.ZakrProgPoslSync);
    w.Bool(o.PokCopySkrytiPap);
    w.Bool(o.CopyRandonFiles);
    w.Bool(o.CopyOnlyFiles);
    w.Bool(o.CopyRandonFilesPap);
    // ReadOptionsTail skips the same 42 bytes; the two sums must stay equal.
    w.Zeros(2 + 16 + 24);
    for (int i = 0; i < 4; ++i)
        w.Text(kDataVersion);
    // For "2.26a" this is 5 + 1 = 6. ReadOptionsTail stops before this byte.
    w.Byte(static_cast<std::uint8_t>(std::strlen(kDataVersion) + 1));
}

void ReadOptionsHead(ImageReader& r, Options& o) {
    o.SkinIndex = r.Byte();
    o.IspZvuk = r.Bool();
    o.VremPokVspOkn = r.Int32();
    o.VTray = r.Bool();
    o.AutoZagr = r.Bool();
    o.ZapuskVseZadan = r.Bool();
}

void ReadOptionsTail(ImageReader& r, Options& o, FormState& f) {
    o.LangIndex = r.Byte();
    o.LangFile = r.Text();
    o.UdalProshZadan = r.Bool();
    o.NeUdal = r.Bool();
    o.UdalvKorzin = r.Bool();
    f.PaneWidth = r.Int32();
    f.CopyBtn1 = r.Text();
    f.CopyBtn2 = r.Text();
    o.VspOknEdintich = r.Bool();
    o.PokVspOkn = r.Bool();
    o.ZapuskSegodZadan = r.Bool();
    f.AktivnStranica = r.Byte();
    o.NoCopyZamen = r.Bool();
    o.NoCopyZamenI = r.Int32();
    o.OsnPotok = r.Bool();
    o.PokPreduprOkn = r.Bool();
    o.PreduprOknEdintich = r.Bool();
    o.ZakrProgPoslSync = r.Bool();
    o.PokCopySkrytiPap = r.Bool();
    o.CopyRandonFiles = r.Bool();
    o.CopyOnlyFiles = r.Bool();
    o.CopyRandonFilesPap = r.Bool();
    // Passes over the zeros, then reads the four version texts only to move past them.
    r.Skip(2 + 16 + 24);
    for (int i = 0; i < 4; ++i)
        r.Text();
}

void WriteTask(ImageWriter& w, const AListZadan& t) {
    w.Text(t.Otkuda);
    w.Text(t.Kuda);
    w.Text(t.Prim);
    w.Double(t.Time);
    w.Int32(t.Date);
    // The day flags travel as one byte; DniIzMaski unpacks in ReadTask what MaskaDnei packs here.
    w.Byte(MaskaDnei(t));
    w.Bool(t.NaPause);
}

// A stored time of day as a fraction of a day; a damaged value (NaN, infinite, out of range)
// never reaches the clock arithmetic.
double TimeOfDay(double stored) {
    if (!std::isfinite(stored)) return 0;
    // floor() rounds down, so negative values also land in the day: 1.75 and -0.25 both give 0.75.
    const double fraction = stored - std::floor(stored);
    // A tiny negative such as -1e-20 rounds to exactly 1 in the subtraction, which is no time of
    // day, so it becomes 0.
    return fraction < 1 ? fraction : 0;
}

std::unique_ptr<AListZadan> ReadTask(ImageReader& r) {
    auto t = std::make_unique<AListZadan>();
    InitZadan(*t, Weekdays::None);
    t->Otkuda = r.Text();
    t->Kuda = r.Text();
    t->Prim = r.Text();
    t->Time = TimeOfDay(r.Double());
    t->Date = r.Int32();
    DniIzMaski(*t, r.Byte());
    t->NaPause = r.Bool();
    return t;
}

}  // namespace

// Cuts the texts in the app itself, not in a copy, so after a save the tasks and LangFile in
// memory match what was written.
std::vector<std::uint8_t> BuildImage(App& app) {
    for (auto& t : app.LisZadan) {
        t->Otkuda = Utf8Left(t->Otkuda, kMaxChars);
        t->Kuda = Utf8Left(t->Kuda, kMaxChars);
        t->Prim = Utf8Left(t->Prim, kMaxChars);
    }
    app.opt.LangFile = Utf8Left(app.opt.LangFile, kMaxChars);

    ImageWriter w;
    WriteOptionsHead(w, app);
    // The index of the last task, not the count: three tasks store 2, an empty list stores -1.
    w.Int32(static_cast<std::int32_t>(app.LisZadan.size()) - 1);
    for (const auto& t : app.LisZadan)
        WriteTask(w, *t);
    WriteOptionsTail(w, app);
    return w.Take();
}

bool ReadImage(App& app, const std::vector<std::uint8_t>& image) {
    ImageReader r(image);
    // An image of another version leaves the app as it was and is not reported as a failure if the
    // version itself could be read.
    if (r.Version() != kDataVersion) return r.Ok();
    // Starting from the current values keeps the fields that the image does not hold.
    Options o = app.opt;
    FormState f = app.form;
    SpisokZadan tasks;
    ReadOptionsHead(r, o);
    const std::int32_t last = r.Int32();
    // -1 reads no task. Checking Ok() each round ends the loop at the first failed read, however
    // large a damaged count is.
    for (std::int32_t i = 0; i <= last && r.Ok(); ++i)
        tasks.push_back(ReadTask(r));
    ReadOptionsTail(r, o, f);
    if (!r.Ok()) return false;
    app.opt = std::move(o);
    app.form = std::move(f);
    for (auto& t : tasks)
        app.LisZadan.push_back(std::move(t));
    return true;
}

std::vector<std::uint8_t> EncodeDataFile(App& app) {
    const std::vector<std::uint8_t> image = BuildImage(app);
    std::vector<std::uint8_t> stream(image.size());
    std::uint32_t streamLen = 0;
    HS_LZSS_Compress codec;
    // A nonzero result from the codec gives an empty vector, which callers must take as failure
    // and not write out as a file.
    if (codec.Compress(image.data(), stream.data(), static_cast<std::uint32_t>(image.size()),
                       &streamLen, 4) != 0)
        return {};
    stream.resize(streamLen);
    return stream;
}

DecodeResult DecodeDataFile(const std::vector<std::uint8_t>& file,
                            std::vector<std::uint8_t>& image) {
    HS_LZSS_Uncompress codec;
    std::uint32_t len = 0;
    // The codec takes 32-bit lengths; without this check the cast below would cut a larger size
    // short.
    if (file.size() > UINT32_MAX) return DecodeResult::Damaged;
    const auto fileLen = static_cast<std::uint32_t>(file.size());
    if (codec.GetUncompressedSize(file.data(), fileLen, &len) != 0) return DecodeResult::NotLzss;
    // A match token of 19 bits yields at most 18 bytes: anything announcing more is damaged,
    // and allocating it could take gigabytes.
    if (len / 18 > std::uint64_t{fileLen} * 8 / 19 + 1) return DecodeResult::Damaged;
    image.resize(len);
    if (codec.Uncompress(file.data(), fileLen, image.data()) != 0) return DecodeResult::Damaged;
    return DecodeResult::Ok;
}

void ZagruzitIzBaitov(App& app, const std::vector<std::uint8_t>& file) {
    std::vector<std::uint8_t> image;
    switch (DecodeDataFile(file, image)) {
        case DecodeResult::NotLzss:
            app.bridge.Failure(app, Fault::DataFileUnreadable, kDataFileUnreadable);
            return;
        case DecodeResult::Damaged:
            return;
        case DecodeResult::Ok:
            ReadImage(app, image);
            return;
    }
}

}  // namespace zd

/*
 * Turns one plan entry into a line of text or a JSON object, returned as a string for the caller
 * to print. Both forms depend on the entry's act and on whether it is a folder. The text joins a
 * change code, a padded size and an escaped path, while the JSON leaves escaping to JsonString.
 */
#include "cli/itemize.h"

#include <cstdint>
#include <cstdio>

#include "cli/json_text.h"
#include "core/utf.h"

namespace zd::cli {

namespace {

std::string Code(const PunktPlana& p) {
    const bool folder = p.entry->IsFolder();
    switch (p.act) {
        case Deistvie::Udalit:
            return "*deleting  ";
        case Deistvie::Dobavit:
            return folder ? "cd+++++++++" : ">f+++++++++";
        case Deistvie::Zamenit:
            break;
    }
    // Without a target both count as different. A file of equal size but another Mtime gives
    // ">f..t......", which keeps the code at 11 characters.
    const bool size = !p.target || p.target->Size != p.entry->Size;
    const bool time = !p.target || p.target->Mtime != p.entry->Mtime;
    return std::string(">f.") + (size ? 's' : '.') + (time ? 't' : '.') + "......";
}

std::string EscapedPath(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const std::size_t len = Utf8SequenceLength(bytes);
        const auto b = static_cast<std::uint8_t>(bytes[0]);
        // The backslash is escaped too, so that escapes stay unambiguous: a newline becomes \#012,
        // while a name that really contains \#012 comes out as \#134#012.
        if (len == 0 || b < 0x20 || b == 0x7F || b == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\#%03o", b);
            out += buf;
            // Only the one byte is consumed, so a valid character right after a stray byte is
            // still copied whole.
            bytes.remove_prefix(1);
        } else {
            out.append(bytes.substr(0, len));
            bytes.remove_prefix(len);
        }
    }
    return out;
}

const char* Action(Deistvie act) {
    switch (act) {
        case Deistvie::Udalit:
            return "delete";
        case Deistvie::Dobavit:
            return "add";
        case Deistvie::Zamenit:
            break;
    }
    return "replace";
}

}  // namespace

std::string ItemizeLine(const PunktPlana& p, const std::string& path) {
    const bool folder = p.entry->IsFolder();
    char size[24];
    // The width is a minimum: a number of more than 14 digits pushes the path to the right and is
    // not cut.
    std::snprintf(size, sizeof size, "%14s", folder ? "-" : std::to_string(p.entry->Size).c_str());
    return Code(p) + " " + size + " " + EscapedPath(path) + (folder ? "/" : "");
}

std::string ItemizeJson(const PunktPlana& p, const std::string& path, const std::string& copy) {
    const bool folder = p.entry->IsFolder();
    return "{\"copy\":" + JsonString(copy) + ",\"action\":\"" + Action(p.act) + "\",\"kind\":\"" +
           (folder ? "folder" : "file") +
           "\",\"size\":" + (folder ? "null" : std::to_string(p.entry->Size)) +
           ",\"mtime\":" + std::to_string(p.entry->Mtime) + ",\"path\":" + JsonString(path) + "}";
}

}  // namespace zd::cli

/*
 * Builds the results of failed operations; the other variants all end in the one taking an
 * explicit text.
 */
#include "core/filesystem.h"

#include <cerrno>
#include <system_error>
#include <utility>

namespace zd {

OpResult OpResult::Failure(std::string_view operation, int error) {
    return Failure(operation, error, std::generic_category().message(error));
}

OpResult OpResult::Failure(std::string_view operation, int error, std::string text) {
    OpResult r;
    r.ok = false;
    r.error = error;
    r.text = std::move(text);
    r.operation = operation;
    return r;
}

OpResult OpResult::Cancelled() {
    // A cancelled copy also has ok false, so only the cancelled flag sets it apart.
    OpResult r = Failure("copy", ECANCELED);
    r.cancelled = true;
    return r;
}

}  // namespace zd

// Copying what a file or folder carries beside its data and mode: extended attributes and
// POSIX ACLs, as `cp -a` keeps them. Everything works on open descriptors.
#pragma once

#include <sys/types.h>

namespace zd {

// Gives out the extended attributes of in: user.*, the access ACL, the default ACL between
// folders, and security.* / trusted.* where the process may read and set them. An access or
// default ACL that in lacks is taken off out (a new file inherits one from a folder with a
// default ACL); between folders, so are user.* attributes that in lacks.
// mode holds the source's permission bits and comes back as the bits the copy may be given:
// when the destination cannot keep the source's ACL, its group bits (the ACL's mask) become
// what the owning group may really do, so that the copy never grants more than the source.
// A destination that takes no extended attributes at all is no failure. Returns 0, or the
// errno of an attribute the destination takes but could not store.
int CopyExtendedAttributes(int in, int out, bool folders, mode_t& mode);

}  // namespace zd

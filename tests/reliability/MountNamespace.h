#pragma once

// The test process's own mount namespace, in which it may mount small file systems that nobody else sees
// and that vanish with the process, even one that crashes. Entered first thing in main(), while the
// process has a single thread (unshare refuses a new mount namespace to a threaded process).
namespace MountNamespace {

// Enters a private mount namespace when the process may (root with CAP_SYS_ADMIN); true on success.
bool enter();

// Whether enter() succeeded: mounting is then both possible and private.
bool entered();

} // namespace MountNamespace

#include "AsUser.h"

#include "ChildProcess.h"
#include "base/Failure.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

Account nobody() {
    const passwd* entry = getpwnam("nobody");
    return entry ? Account{entry->pw_uid, entry->pw_gid} : Account{65534, 65534};
}

const char* nameOf(As as) {
    return as == As::Root ? "root" : "nobody";
}

std::string runAs(As as, const std::function<std::string()>& work) {
    return runInChild([&] {
        alarm(20);
        if (as == As::Nobody) {
            const Account user = nobody();
            if (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0)
                return std::string("could not become nobody");
        }
        return work();
    });
}

std::string outcomeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Failure& failure) {
        return failure.what();
    }
    return "done";
}

// The process's umask, read without changing it for longer than the call.
#include "common/creation_mask.h"

#include <sys/stat.h>

int current_umask()
{
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<int>(mask);
}

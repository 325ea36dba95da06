// A page's file system keeps no umask (its stand-in says 0777, which would leave a new file
// unreadable) and takes every mode as it is given.
#include "common/creation_mask.h"

int current_umask()
{
    return 0;
}

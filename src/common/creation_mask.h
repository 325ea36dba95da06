// The mask the process creates files with, for a temporary that must get the mode a plain
// create would give the file it replaces.
#pragma once

int current_umask();

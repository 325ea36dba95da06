# Splits CPU-time samples of the game between its own code, SDL, the GL driver and the X11
# client libraries. Input: `perf script -F comm,tid,ip,sym,dso` with call chains (leaf first).
# Each sample goes to the first frame, from the leaf up, in one of those groups; frames in the
# C library, libm, the loader and the kernel count for the code that called them (so snprintf
# called by the panel is the game's, the kernel's copy of a picture under libxcb is X11's).
# Prints one line per group, the share of each thread (the game's own and the GL driver's
# workers), and the game's functions.

function group(dso) {
  if (dso ~ /\/morvat-quob\)$/) return "game";
  if (dso ~ /libSDL2/) return "SDL";
  if (dso ~ /swrast_dri|kms_swrast|perf-[0-9]+\.map|libGLX|libglapi|libGLdispatch|libLLVM|libGL\.so|libgallium/) return "GL driver";
  if (dso ~ /libX11|libxcb|libXext|libXau|libXdmcp|libxshmfence/) return "X11 client";
  return "";
}

/^[^ \t]/ { in_sample = 1; chosen = ""; thread[$1]++; next }

/^[ \t]*$/ {
  if (in_sample) {
    total++;
    if (chosen == "") chosen = "unattributed";
    count[chosen]++;
    if (chosen == "game") functions[game_function]++;
  }
  in_sample = 0;
  next;
}

{
  if (chosen != "") next;
  frame = $0;
  sub(/^[ \t]+[0-9a-f]+ /, "", frame);
  dso = frame;
  sub(/^.* \(/, "(", dso);
  g = group(dso);
  if (g != "") {
    chosen = g;
    game_function = frame;
    sub(/ \(.*$/, "", game_function);
    sub(/\+0x[0-9a-f]+$/, "", game_function);
  }
}

END {
  if (total == 0) { print "no samples"; exit 1 }
  split("game|SDL|GL driver|X11 client|unattributed", order, "|");
  for (i = 1; i <= 5; i++)
    printf "  %-13s %7.2f %%  (%d samples)\n", order[i], 100 * count[order[i]] / total, count[order[i]];
  printf "  %-13s %7.2f %%  (%d samples)\n", "all", 100, total;
  printf "  by thread:";
  for (t in thread) printf "  %s %.1f %%", t, 100 * thread[t] / total;
  printf "\n";
  print "  the game's share by function (own code and the C library calls it makes):";
  for (f in functions) printf "    %7.3f %%  %s\n", 100 * functions[f] / total, f | "sort -rn";
  close("sort -rn");
}

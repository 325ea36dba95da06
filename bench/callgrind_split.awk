# Splits a callgrind profile (event Ir, instructions executed) between the game's own code,
# SDL, the GL driver and the X11 client libraries: each object's own instructions plus those
# of the calls it makes into the C library, libm and the loader. Also counts the calls of
# run_game_frame, the game's frames. Prints "frames N", "total IR", one line per group and
# the game's functions.

function group(object) {
  if (object ~ /\/morvat-quob$/) return "game";
  if (object ~ /libSDL2/) return "SDL";
  if (object ~ /libX11|libxcb|libXext|libXau|libXdmcp|libxshmfence/) return "X11 client";
  if (object ~ /\/libc\.so|\/libm\.so|ld-linux|libstdc\+\+|libgcc_s|vgpreload/) return "";
  return "GL driver"; # swrast_dri, its JIT code (no object), libGLX, glapi, GLdispatch, LLVM
}

# Names are compressed: "(id) name" defines an id, "(id)" refers to it.
function expand(text, table,    id, rest) {
  if (match(text, /^\([0-9]+\)/)) {
    id = substr(text, 2, RLENGTH - 2);
    rest = substr(text, RLENGTH + 2);
    if (rest != "") table[id] = rest;
    return table[id];
  }
  return text;
}

function charge(object, function_name, cost,    g) {
  g = group(object);
  if (g == "") return;
  part[g] += cost;
  if (g == "game") game[function_name] += cost;
}

/^ob=/ { object = expand(substr($0, 4), objects); next }
/^fn=/ { fn = expand(substr($0, 4), functions); next }
/^cob=/ { callee_object = expand(substr($0, 5), objects); next }
/^cfn=/ { callee = expand(substr($0, 5), functions); next }
/^calls=/ {
  split(substr($0, 7), call, " ");
  if (callee ~ /^run_game_frame/) frames += call[1];
  in_call = 1;
  next;
}
/^[0-9+*-]/ {
  if (in_call) {
    # The line after calls=: the callee's inclusive cost. Charged to the caller when the
    # callee is a library call that counts for its caller.
    target = callee_object != "" ? callee_object : object;
    if (group(target) == "") charge(object, fn, $2);
    in_call = 0;
    callee_object = "";
    next;
  }
  charge(object, fn, $2);
  next;
}

END {
  for (g in part) total += part[g];
  if (total == 0) { print "no cost"; exit 1 }
  printf "frames %d\ntotal %.0f\n", frames, total;
  split("game|SDL|GL driver|X11 client", order, "|");
  for (i = 1; i <= 4; i++)
    printf "  %-13s %7.3f %%  %14.0f Ir\n", order[i], 100 * part[order[i]] / total, part[order[i]];
  print "  the game's share by function (own code and the C library calls it makes):";
  for (f in game) printf "    %7.4f %%  %12.0f Ir  %s\n", 100 * game[f] / total, game[f], f | "sort -rn";
  close("sort -rn");
}

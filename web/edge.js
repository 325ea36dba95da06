// The edge between the pages and their program (morvat.wasm), whole: every function of the
// program that the pages call, and every hook by which the program calls a page, named here and
// nowhere else. The program's side, src/common/page_edge.h, names the same.
"use strict";

const MorvatEdge = (() => {
  const program = () => self.Module; // the page's window, or the editor's worker
  const text = (name, types = [], args = []) => program().ccall(name, "string", types, args);

  return {
    // ------------------------------------------------------------ what the pages call

    // The game's page
    endGame: () => program()._morvat_end_game(),
    takeWaitingKeys: () => program()._morvat_take_waiting_keys(),
    newGame: () => program()._morvat_new_game(),
    // A button's press: the key SDL names `name` ("Left", "A", "Return"), or the pad button "pad:a".
    pressKey: (name) => program().ccall("morvat_press_key", null, ["string"], [name]),
    gameStatus: () => program().UTF8ToString(program()._morvat_game_status()),
    // The puzzle of -puzzle, null without one: {intro, name, blocks, startLength, par: {kind ("proven",
    // "best", "none"), blocks, commands}, verdict: {outcome ("playing", "solved", "not solved"),
    // line, blocks, commands}}.
    puzzleState: () => {
      const json = text("morvat_puzzle_state");
      return json === "" ? null : JSON.parse(json);
    },
    // {screen: "title" | "game" | "over", replaying, score, lines, commands, locks}
    gameFigures: () => JSON.parse(program().UTF8ToString(program()._morvat_game_figures())),
    // The drop button: the moves down (logged S) that lock the block in play, 0 for none.
    dropMoves: () => program()._morvat_drop_moves(),
    // The link's log replays this many commands a frame (1: the desktop's rate).
    setReplayCommands: (commands) => program()._morvat_set_replay_commands(commands),
    // The title says to tap the picture (true) or to press Enter.
    useTouchPrompt: (touch) => program()._morvat_use_touch_prompt(touch ? 1 : 0),

    // The game's Keys dialog, on the keys in effect
    holdKeys: (held) => program()._morvat_hold_keys(held ? 1 : 0),
    pressedKey: () => text("morvat_pressed_key"),
    bindPressedKey: (command) => text("morvat_bind_pressed_key", ["string"], [command]),
    useKeysText: (keysText) => text("morvat_use_keys_text", ["string"], [keysText]),
    keysText: () => text("morvat_keys_text"),
    // The list of commands with the keys in effect: [{command, character, keys, pads, button,
    // place, label, description, hint}], in the keys file's order.
    commands: () => JSON.parse(text("morvat_keys_json")),

    // Both pages' sound: the page's Web Audio starts at the player's first key, tap or click,
    // and asks the game's mixer for its samples (an Int16Array, valid until the next call).
    startSound: () => program()._morvat_start_sound(),
    mixSound: (count) => {
      const at = program()._morvat_mix_sound(count);
      return program().HEAP16.subarray(at >> 1, (at >> 1) + count);
    },
    setSound: (volume, muted) => program()._morvat_set_sound(volume, muted ? 1 : 0),
    soundHeard: () => program()._morvat_sound_heard(),

    // The game's coach: strict practice on or off while the game runs
    setStrict: (strict, allowed) => program()._morvat_set_strict(strict ? 1 : 0, allowed),

    // The editor's Check, in its worker: begin(puzzleText, startCells) is "" or why not; step(ms)
    // searches for about ms and says {over, phase ("start", "par"), blocks, placements, message,
    // puzzle}; stop() has the next step end the check.
    checkBegin: (puzzleText, startCells) => text("morvat_check_begin", ["string", "string"], [puzzleText, startCells]),
    checkStep: (ms) => JSON.parse(text("morvat_check_step", ["number"], [ms])),
    checkStop: () => program()._morvat_check_stop(),

    // The viewer's page
    viewPosition: () => program()._morvat_view_position(),
    viewGoTo: (position) => program()._morvat_view_go_to(position),
    viewStatus: () => program().UTF8ToString(program()._morvat_view_status()),

    // ------------------------------------------------------------ what the program calls in a page

    // The properties of the Module a page gives the program (MorvatPage.start); a page leaves
    // out those it has no use for:
    //   onFrame(workMs)           a frame's work is done, in workMs
    //   onGameOver()              the game has ended and omovelog.txt is written
    //   onReplayDone()            the link's log has been replayed: what follows is the player's
    //   onPlayOn(position)        the viewer's B, to play on from there in the game's page
    //   onBranch(bytes, position) the viewer's F opened a branch of the log
    //   onCoach(figures)          the coach's figures changed, or the game ended (figures.over)
    //   onSound(volume, muted)    the game's mute and volume keys changed the sound
    //   journal                   {begin(), cut(length), append(bytes), end(saved)}: the
    //                             game's recovery journal
    hooks: ["onFrame", "onGameOver", "onReplayDone", "onPlayOn", "onBranch", "onCoach", "onSound", "journal"],
  };
})();

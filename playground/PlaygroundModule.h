// The playground module's entry points: plain C functions that take and
// give text, so that a page calls them through the module's ccall without a
// binding layer. Every answer is a JSON object, {ok: true, ...} or {ok:
// false, error: the tool's one-line error}, to be freed with tolvarin_free;
// null only when out of memory or given a null argument. One live session at
// a time: the simulated host is one.
#pragma once

extern "C" {

// Replays `scenario` (its text; `source` names it in errors). `flags`: 1 adds
// each step's host calls to the trace, 2 adds the scene's picture. Answers
// {ok, trace, stepMilliseconds[, svg]}. Ends a live session.
char* tolvarin_replay(char const* scenario, char const* source, int flags);

// Opens the live session on `scenario`, whose script are the first steps,
// replacing any session before. Answers {ok, trace (the first steps' lines),
// svg (the scene's picture, with the layers a page draws a step into), unit
// (its drawing unit)}; after a refusal the session before is kept.
char* tolvarin_session_open(char const* scenario, char const* source);

// Runs one more step (a script item's JSON text). Answers {ok, milliseconds
// (the agent's and the host's time), line (its trace line, as trace.jsonl
// holds it)}; a refused step changes nothing.
char* tolvarin_session_step(char const* step);

// The whole trace of the session so far, as the native tool gives it for the
// saved scenario: {ok, trace, steps}. Costs a replay of every step; the
// session goes on after it.
char* tolvarin_session_trace();

// Ends the live session, releasing the scene, the agent and what the host
// held for them. Nothing to do without one.
void tolvarin_session_close();

void tolvarin_free(char* answer);
}

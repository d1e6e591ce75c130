#!/usr/bin/env node
// A Vantor player in JavaScript for Node, no npm package needed.
//
// The engine starts the player with -cp CMDPIPE -sp STATEPIPE. Every turn it sends one
// 124-line state message on the state pipe; the player answers with one move line on the
// command pipe. A message whose turn number is -1 ends the match: no answer, exit status 0.
//
// Change chooseMove() below; the rest is the plumbing.
//
//     node bot.js -cp CMD -sp STATE     play through the engine's pipes
//     node bot.js --dump FILE           print the records of the messages in FILE
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const os = require('os');

// The engine must keep its data coming: a silence this long means it is gone.
const READ_TIMEOUT_MS = 200;
// How long the command pipe's open waits for the engine to open its end.
const OPEN_TIMEOUT_MS = 3000;
const TRAIL_SIZE = 175;
const RED = 0, BLUE = 1, NEUTRAL = 2;

// Records of a message, all plain objects:
//   state = { turn, pucks: [{x, y, vx, vy, color}] x112, bumpers: [{x, y, vx, vy}] x4,
//             sleds: [{x, y, dir, trail: [[x, y], ...]}] x2 }   (dir: heading in radians)
//   move  = { bump1: [ax, ay], bump2: [ax, ay], sledTurn }

// ======================================================================================
// The strategy: the one place to change.
// Turns sled 0 toward the nearest neutral puck and shows which one it chose.
// ======================================================================================
function chooseMove(state, draw) {
  const move = { bump1: [0, 0], bump2: [0, 0], sledTurn: 0 };
  const sled = state.sleds[0];
  let target = null, best = Infinity;
  for (const p of state.pucks) {
    const d = (p.x - sled.x) ** 2 + (p.y - sled.y) ** 2;
    if (p.color === NEUTRAL && d < best) { target = p; best = d; }
  }
  if (target === null) return move;
  const wanted = Math.atan2(target.y - sled.y, target.x - sled.x);
  // The shorter way round, at most 0.2 radians a turn.
  let delta = (wanted - sled.dir) % (2 * Math.PI);
  if (delta > Math.PI) delta -= 2 * Math.PI;
  if (delta < -Math.PI) delta += 2 * Math.PI;
  move.sledTurn = Math.max(-0.2, Math.min(0.2, delta));
  draw.line('aim', 'yellow', sled.x, sled.y, target.x, target.y);
  draw.circle('aim', 'white', target.x, target.y, 12);
  draw.log(`target ${target.x.toFixed(0)},${target.y.toFixed(0)} turn ${move.sledTurn.toFixed(2)}`);
  return move;
}

// --------------------------------------------------------------------------------------
// Drawing records: what the player wants to see over the field when the match is replayed.
// Written to the file named by VANTOR_DEBUG_FILE; without it nothing is written.
// --------------------------------------------------------------------------------------
const COLOURS = ['black', 'white', 'blue', 'green', 'cyan', 'red', 'magenta', 'darkyellow', 'yellow'];

class Drawing {
  constructor() {
    const name = process.env.VANTOR_DEBUG_FILE || '';
    this.fd = name ? fs.openSync(name, 'a') : null;
    this.lines = [];
    this.turn = 0;
  }
  static layer(name) {
    return (String(name).replace(/[^A-Za-z0-9_.-]/g, '_') || '_').slice(0, 32);
  }
  static text(text) {
    return String(text).replace(/[\x00-\x1f\x7f]/g, ' ').trim();
  }
  shape(kind, layer, colour, numbers, text) {
    if (!COLOURS.includes(colour)) throw new Error('colour must be one of ' + COLOURS.join(' '));
    if (this.fd === null) return;
    // A value that is not finite would not read: it is written as 0.
    const nums = numbers.map((v) => (Number.isFinite(v) ? v + 0 : 0).toFixed(2)).join(' ');
    this.lines.push(`${this.turn} ${kind} ${Drawing.layer(layer)} ${colour} ${nums}${text ? ' ' + text : ''}\n`);
  }
  circle(layer, colour, x, y, r) { this.shape('circle', layer, colour, [x, y, Math.abs(r)]); }
  line(layer, colour, x1, y1, x2, y2) { this.shape('line', layer, colour, [x1, y1, x2, y2]); }
  cross(layer, colour, x, y, size) { this.shape('cross', layer, colour, [x, y, Math.abs(size)]); }
  text(layer, colour, x, y, text) {
    const t = Drawing.text(text);
    if (t) this.shape('text', layer, colour, [x, y], t);
  }
  log(text) {
    if (this.fd !== null) this.lines.push(`${this.turn} log ${Drawing.text(text)}\n`);
  }
  // Appends the turn's records in one write; called before the move is sent.
  flush() {
    if (this.fd !== null && this.lines.length > 0) fs.writeSync(this.fd, this.lines.join(''));
    this.lines = [];
  }
}

// --------------------------------------------------------------------------------------
// Reading the state message.
// --------------------------------------------------------------------------------------
class BadMessage extends Error {}
class EngineGone extends Error {}

const INT = /^[+-]?[0-9]+$/;
const REAL = /^[+-]?[0-9]+(\.[0-9]*)?([eE][+-]?[0-9]+)?$/; // no inf, nan or hex
const FLOAT_MAX = 3.4028234663852886e38;

// Token `index` of a line's tokens, converted; a missing or bad token stops with `what`.
function take(tokens, index, kind, what) {
  const t = tokens[index];
  if (t === undefined) throw new BadMessage(what);
  if (kind === 'int' && INT.test(t) && Number(t) >= -(2 ** 31) && Number(t) < 2 ** 31) return Number(t);
  if (kind === 'real' && REAL.test(t) && Math.abs(Number(t)) <= FLOAT_MAX) return Number(t);
  if (kind === 'color' && (t === '0' || t === '1' || t === '2')) return Number(t);
  throw new BadMessage(what);
}

// Reads one whole message; nextLine() gives the next line without its line feed.
function readState(nextLine) {
  const tokens = () => nextLine().split(/[ \t]+/).filter((t) => t !== '');
  const count = (expected, what) => {
    if (take(tokens(), 0, 'int', 'ReadInt?') !== expected) throw new BadMessage(what);
  };
  // A bad coordinate of a point stops with Vec[X]? or Vec[Y]?, a bad heading with ReadReal?.
  const real = (t, i) => take(t, i, 'real', i % 2 ? 'Vec[Y]?' : 'Vec[X]?');
  const trailReal = (t, i) => take(t, i, 'real', i % 2 ? 'Vec[X]?' : 'Vec[Y]?');
  const state = { turn: take(tokens(), 0, 'int', 'ReadInt?'), pucks: [], bumpers: [], sleds: [] };
  count(112, 'NumPucksSent?');
  for (let i = 0; i < 112; ++i) {
    const t = tokens();
    state.pucks.push({ x: real(t, 0), y: real(t, 1), vx: real(t, 2), vy: real(t, 3),
      color: take(t, 4, 'color', 'color?') });
  }
  count(4, 'NumBumpersSent?');
  for (let i = 0; i < 4; ++i) {
    const t = tokens();
    state.bumpers.push({ x: real(t, 0), y: real(t, 1), vx: real(t, 2), vy: real(t, 3) });
  }
  count(2, 'NumSledsSent?');
  for (let i = 0; i < 2; ++i) {
    let t = tokens();
    const sled = { x: real(t, 0), y: real(t, 1), dir: take(t, 2, 'real', 'ReadReal?'), trail: [] };
    t = tokens();
    // More points than a trail holds: the first TRAIL_SIZE are kept.
    const n = Math.min(take(t, 0, 'int', 'ReadInt?'), TRAIL_SIZE);
    for (let k = 0; k < n; ++k) sled.trail.push([trailReal(t, 1 + 2 * k), trailReal(t, 2 + 2 * k)]);
    state.sleds.push(sled);
  }
  return state;
}

// Rounded first, so that -0.001 is written 0.00; adding 0 turns -0 into 0.
function formatMove(m) {
  const two = (v) => (Math.round(v * 100) / 100 + 0).toFixed(2);
  return [m.bump1[0], m.bump1[1], m.bump2[0], m.bump2[1], m.sledTurn].map(two).join(' ') + '\n';
}

// --------------------------------------------------------------------------------------
// The pipes.
// --------------------------------------------------------------------------------------

// Node has no blocking read with a time limit, so the bot waits in short sleeps.
function sleep(ms) {
  Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);
}

// The file of a pipe name: without a PIPE: prefix and options, in upper case, in the
// folder where the engine makes its pipes.
function pipeFile(name) {
  let folder = process.env.VANTOR_PIPE_DIR;
  if (!folder) {
    const run = process.env.XDG_RUNTIME_DIR;
    folder = run ? run + '/vantor-pipes' : `/tmp/vantor-pipes-${os.userInfo().uid}`;
  }
  fs.mkdirSync(folder, { recursive: true, mode: 0o700 });
  if (name.slice(0, 5).toUpperCase() === 'PIPE:') name = name.slice(5);
  const file = path.join(folder, name.split('/')[0].replace(/[a-z]/g, (c) => c.toUpperCase()));
  // The first end to arrive makes the FIFO. Node has no call for it; mkfifo does it.
  if (!fs.existsSync(file)) childProcess.spawnSync('mkfifo', ['-m', '600', file]);
  return file;
}

function openStatePipe(name) {
  return fs.openSync(pipeFile(name), fs.constants.O_RDONLY | fs.constants.O_NONBLOCK);
}

function openCommandPipe(name) {
  const file = pipeFile(name);
  const deadline = Date.now() + OPEN_TIMEOUT_MS;
  for (;;) {
    try {
      return fs.openSync(file, fs.constants.O_WRONLY | fs.constants.O_NONBLOCK);
    } catch (e) { // ENXIO: the engine has not opened its end yet
      if (e.code !== 'ENXIO' || Date.now() > deadline) throw e;
      sleep(5);
    }
  }
}

// Lines of the state pipe; a silence of READ_TIMEOUT_MS or the engine gone ends the bot.
function pipeLines(fd) {
  const chunk = Buffer.alloc(65536);
  let kept = '';
  return () => {
    let deadline = Date.now() + READ_TIMEOUT_MS;
    for (;;) {
      const lf = kept.indexOf('\n');
      if (lf >= 0) {
        const line = kept.slice(0, lf);
        kept = kept.slice(lf + 1);
        return line;
      }
      let got;
      try {
        got = fs.readSync(fd, chunk, 0, chunk.length, null);
      } catch (e) {
        if (e.code !== 'EAGAIN') throw e;
        if (Date.now() > deadline) throw new EngineGone(`no state data for ${READ_TIMEOUT_MS} ms`);
        sleep(1);
        continue;
      }
      if (got === 0) throw new EngineGone('the engine closed the state pipe');
      kept += chunk.toString('latin1', 0, got);
      deadline = Date.now() + READ_TIMEOUT_MS;
    }
  };
}

// Writes all of a move; the command pipe is non-blocking, so a full pipe is waited out.
function writeAll(fd, text) {
  const bytes = Buffer.from(text, 'latin1');
  const deadline = Date.now() + READ_TIMEOUT_MS;
  let done = 0;
  while (done < bytes.length) {
    try {
      done += fs.writeSync(fd, bytes, done);
    } catch (e) {
      if (e.code !== 'EAGAIN' || Date.now() > deadline) throw e;
      sleep(1);
    }
  }
}

function play(cmdName, stateName) {
  const stateFd = openStatePipe(stateName); // the state pipe first, then the command pipe
  const cmdFd = openCommandPipe(cmdName);
  const nextLine = pipeLines(stateFd);
  const draw = new Drawing();
  for (;;) {
    const state = readState(nextLine);
    if (state.turn === -1) break;
    draw.turn = state.turn;
    const move = chooseMove(state, draw);
    draw.flush();
    writeAll(cmdFd, formatMove(move));
  }
  fs.closeSync(cmdFd);
  fs.closeSync(stateFd);
}

// Prints the records of every message in a file, in the kits' common text form.
function dump(file) {
  const lines = fs.readFileSync(file, 'latin1').split('\n').slice(0, -1); // text after the last line feed is no line
  let at = 0;
  const nextLine = () => {
    if (at === lines.length) throw new BadMessage('NxtLine?');
    return lines[at++];
  };
  const r = (v) => (v + 0).toFixed(3);
  const out = [];
  while (at < lines.length) {
    const s = readState(nextLine);
    out.push(`turn ${s.turn}`);
    s.pucks.forEach((p, i) => out.push(`puck ${i} ${r(p.x)} ${r(p.y)} ${r(p.vx)} ${r(p.vy)} ${p.color}`));
    s.bumpers.forEach((b, i) => out.push(`bumper ${i} ${r(b.x)} ${r(b.y)} ${r(b.vx)} ${r(b.vy)}`));
    s.sleds.forEach((d, i) => {
      out.push(`sled ${i} ${r(d.x)} ${r(d.y)} ${r(d.dir)} ${d.trail.length}`);
      out.push([`trail ${i}`, ...d.trail.map(([x, y]) => `${r(x)} ${r(y)}`)].join(' '));
    });
  }
  process.stdout.write(out.join('\n') + '\n');
}

const USAGE = 'usage: node bot.js -cp CMDPIPE -sp STATEPIPE | --dump FILE\n';

function main(args) {
  if (args.length === 1 && args[0] === '--help') {
    process.stdout.write(USAGE);
    return 0;
  }
  if (args.length === 2 && args[0] === '--dump') {
    dump(args[1]);
    return 0;
  }
  const cp = args.indexOf('-cp'), sp = args.indexOf('-sp');
  if (args.length !== 4 || cp < 0 || sp < 0 || cp % 2 || sp % 2) {
    process.stderr.write(USAGE);
    return 2;
  }
  play(args[cp + 1], args[sp + 1]);
  return 0;
}

// Run as a program; required as a module (by tests), it only hands out its parts.
if (require.main === module) {
  try {
    process.exitCode = main(process.argv.slice(2));
  } catch (e) {
    if (e instanceof BadMessage) process.stderr.write(`${e.message}\nthe state message does not read\n`);
    else if (e instanceof EngineGone) process.stderr.write(`PipeIOTimeOut\n${e.message}\n`);
    else process.stderr.write(`${e.stack}\n`);
    process.exitCode = 1;
  }
}
module.exports = { Drawing, readState, formatMove, chooseMove };

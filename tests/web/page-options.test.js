// The page's URL options on their own (no browser): what each takes, and what is ignored with a line.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {readOptions} from '../../src/host/web/page/page-options.js';

const PAGE = 'http://127.0.0.1:8000/show/index.html';

function read(query) {
  const lines = [];
  const options = readOptions(`${PAGE}?${query}`, (line) => lines.push(line));
  return {options, lines};
}

test('data= takes only a folder of the page\'s own site; anything else leaves data/ with one line', () => {
  const cases = [
    ['data=alt/no-nut/', 'http://127.0.0.1:8000/show/alt/no-nut/', 0],
    ['data=alt', 'http://127.0.0.1:8000/show/alt/', 0],
    ['data=/shared/data', 'http://127.0.0.1:8000/shared/data/', 0],
    ['data=//example.invalid/x', 'http://127.0.0.1:8000/show/data/', 1],
    ['data=http://example.invalid/x', 'http://127.0.0.1:8000/show/data/', 1],
    ['data=HTTPS://example.invalid/', 'http://127.0.0.1:8000/show/data/', 1],
    ['data=%5C%5Cexample.invalid%5Cx', 'http://127.0.0.1:8000/show/data/', 1],
    ['data=/%5Cexample.invalid/x', 'http://127.0.0.1:8000/show/data/', 1],
    ['data=%09//example.invalid/x', 'http://127.0.0.1:8000/show/data/', 1],  // a tab the URL parser drops
    ['data=javascript:alert(1)', 'http://127.0.0.1:8000/show/data/', 1],
    ['data=', 'http://127.0.0.1:8000/show/data/', 1],
    ['', 'http://127.0.0.1:8000/show/data/', 0],
  ];
  for (const [query, folder, said] of cases) {
    const {options, lines} = read(query);
    assert.equal(options.data.href, folder, query);
    assert.equal(lines.length, said, `${query}: ${lines}`);
  }
});

test('each option takes its own values; a bad one keeps the default and is said in one line', () => {
  const cases = [
    ['volume=40', {volume: 40}, 0],
    ['volume=0', {volume: 0}, 0],
    ['volume=100', {volume: 100}, 0],
    ['volume=abc', {volume: null}, 1],
    ['volume=101', {volume: null}, 1],
    ['volume=-5', {volume: null}, 1],
    ['volume=4e1', {volume: null}, 1],
    ['fast=1&trace&loop=true', {fast: true, trace: true, loop: true}, 0],
    ['mute=0&frames=false', {mute: false, frames: false}, 0],
    ['fast=yes&benchmark=2', {fast: false, benchmark: false}, 2],
  ];
  for (const [query, want, said] of cases) {
    const {options, lines} = read(query);
    for (const [name, value] of Object.entries(want)) assert.equal(options[name], value, `${query}: ${name}`);
    assert.equal(lines.length, said, `${query}: ${lines}`);
    for (const line of lines) assert.match(line, /^mode13: \w+=.* is ignored: \w+ wants /);
  }
});

// The page's URL options, read once: a value that an option does not take is ignored with one line on the
// console, and the option keeps its default. data= names a folder of the page's own site only, so that a
// link cannot make the page fetch its files from anywhere else.

// On: 1, true, or the name alone; off: 0 or false.
function flag(value) {
  if (value === '' || value === '1' || value === 'true') return {value: true};
  if (value === '0' || value === 'false') return {value: false};
  return {wants: '1 or 0'};
}

function volume(value) {
  return /^\d{1,3}$/.test(value) && Number(value) <= 100 ? {value: Number(value)}
                                                          : {wants: 'a whole number from 0 to 100'};
}

// A path, relative to the page or from its site's root: no scheme and no host of its own ("//host/",
// which a browser also reads in "\\host\" and "/\host/"), and once resolved, still on the page's origin.
function folder(value, pageUrl) {
  const wants = {wants: "a folder on the page's own site (a path such as data/ or alt/data/)"};
  if (value === '' || /^[a-z][a-z0-9+.-]*:/i.test(value) || /^[\\/][\\/]/.test(value)) return wants;
  let url;
  try {
    url = new URL(value.replace(/\/?$/, '/'), pageUrl);
  } catch {
    return wants;
  }
  return url.origin === new URL(pageUrl).origin ? {value: url} : wants;
}

const READERS = {fast: flag, trace: flag, benchmark: flag, loop: flag, mute: flag, frames: flag, volume, data: folder};
const DEFAULTS = {fast: false, trace: false, benchmark: false, loop: false, mute: false, frames: false,
                  volume: null, data: 'data/'};

// The options of a page at pageUrl (its location.href), from its query string; warn(line) says what is ignored.
export function readOptions(pageUrl, warn) {
  const params = new URL(pageUrl).searchParams;
  const options = {};
  for (const [name, read] of Object.entries(READERS)) {
    const value = params.get(name);
    const got = value === null ? {value: null} : read(value, pageUrl);
    if (got.wants) warn(`mode13: ${name}=${value} is ignored: ${name} wants ${got.wants}`);
    options[name] = got.value ?? DEFAULTS[name];
  }
  if (typeof options.data === 'string') options.data = new URL(options.data, pageUrl);
  return options;
}

// The page's side of the soundtrack: the worklet that plays it with the native sound kit, and its controls.
//
//   const sound = await createSound(audioContext, {onError});
//   sound.node.connect(audioContext.destination);
//   await sound.load(bytes);   // true, or false after the kit's error line went to onError
//   sound.play();              // from the start
//   sound.stop(); sound.resume(seconds); sound.setGain(g);
//   const samples = await sound.capture(frames);  // the first frames after play() or resume(), interleaved
//
// The commands reach the worklet in the order they are given. onError gets the kit's own lines ("MIDAS
// Error: ...") and the worklet's failures; without it they go to the console. resume() is the native
// player's seek, for a module that has sounded since it was loaded: on one that never has, the kit's seek
// lands about a tick (20 ms) late, natively as here.

const RATE = 44100;

export async function createSound(audioContext, {onError} = {}) {
  if (audioContext.sampleRate !== RATE) {
    throw new Error(`mode13: the sound needs an AudioContext at ${RATE} Hz, not ${audioContext.sampleRate} Hz`);
  }
  const report = onError || ((line) => console.error(line));
  const [wasm] = await Promise.all([
    fetch(new URL('sound-kit.wasm', import.meta.url)).then((response) => {
      if (!response.ok) throw new Error(`mode13: sound-kit.wasm could not be fetched (${response.status})`);
      return response.arrayBuffer();
    }).then((bytes) => WebAssembly.compile(bytes)),
    audioContext.audioWorklet.addModule(new URL('sound-worklet.js', import.meta.url)),
  ]);
  const worklet = new AudioWorkletNode(audioContext, 'mode13-sound', {
    numberOfInputs: 0,
    numberOfOutputs: 1,
    outputChannelCount: [2],
    processorOptions: {wasm},
  });
  const gain = new GainNode(audioContext);
  worklet.connect(gain);

  let run = 0;      // play() and resume() calls so far: the worklet tells captures of one start from another
  let nextId = 0;
  const pending = new Map();  // id -> {resolve, reject}
  let ready, failed;
  const up = new Promise((resolve, reject) => {
    ready = resolve;
    failed = reject;
  });

  worklet.onprocessorerror = () => {
    report('mode13: the sound worklet failed');
    failed(new Error('mode13: the sound worklet failed'));
  };
  worklet.port.onmessage = ({data}) => {
    switch (data.type) {
      case 'ready':
        ready();
        break;
      case 'failed':
        report(`mode13: ${data.text}`);
        failed(new Error(`mode13: ${data.text}`));
        break;
      case 'line':
        report(data.line);
        break;
      case 'loaded':
        settle(data.id, data.ok);
        break;
      case 'refused':
        settle(data.id, undefined, new Error(`mode13: the sound worklet failed: ${data.error}`));
        break;
      case 'capture':
        if (data.error) settle(data.id, undefined, new Error(`mode13: capture: ${data.error}`));
        else settle(data.id, data.samples);
        break;
    }
  };
  function settle(id, value, error) {
    const waiter = pending.get(id);
    if (!waiter) return;
    pending.delete(id);
    if (error) waiter.reject(error);
    else waiter.resolve(value);
  }
  function ask(message) {
    const id = nextId++;
    return new Promise((resolve, reject) => {
      pending.set(id, {resolve, reject});
      worklet.port.postMessage({...message, id});
    });
  }

  await up;
  return {
    node: gain,
    load(bytes) {
      if (!(bytes instanceof Uint8Array)) throw new TypeError('mode13: load() takes the module as a Uint8Array');
      return ask({type: 'load', bytes: bytes.slice()});
    },
    play() {
      worklet.port.postMessage({type: 'play', run: ++run});
    },
    stop() {
      worklet.port.postMessage({type: 'stop'});
    },
    resume(seconds) {
      if (!Number.isFinite(seconds) || seconds < 0) {
        throw new RangeError(`mode13: resume() takes a position of 0 seconds or more, not ${seconds}`);
      }
      worklet.port.postMessage({type: 'resume', seconds, run: ++run});
    },
    setGain(g) {
      gain.gain.value = g;
    },
    // The first frames the worklet outputs after the latest play() or resume(), or after the next one when
    // none was given yet; asked within a second of that start.
    capture(frames) {
      if (!Number.isInteger(frames) || frames <= 0) {
        throw new RangeError(`mode13: capture() takes a whole number of frames above 0, not ${frames}`);
      }
      return ask({type: 'capture', frames, run: run || 1});
    },
  };
}

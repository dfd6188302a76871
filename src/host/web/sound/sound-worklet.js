// The soundtrack's player in the AudioWorklet's scope: the sound kit compiled to wasm, pulled 128 frames at a
// time as a sound card pulls the native kit. The page compiles the wasm and hands it over in the processor's
// options, since a worklet cannot fetch.
import createSoundKit from './sound-kit.js';

// The AudioWorklet's scope has neither a performance clock nor crypto's random numbers, from which the C
// library's clock and random device read: libopenmpt seeds its generator from them. What it seeds does not
// reach our module's samples, which the tests hold to the native ones.
if (typeof globalThis.performance === 'undefined') globalThis.performance = {now: () => Date.now()};
if (typeof globalThis.crypto === 'undefined') {
  globalThis.crypto = {
    getRandomValues(array) {
      for (let i = 0; i < array.length; i++) array[i] = Math.floor(Math.random() * 256);
      return array;
    },
  };
}

const RATE = 44100;
// The first second after each start is kept, so that a capture asked for just after play() (its message
// may come a few blocks later) still gets the start.
const KEPT_FRAMES = RATE;

class Mode13Sound extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.kit = null;
    this.waiting = [];  // messages that came before the kit was up, in their order
    this.run = 0;       // the page's count of play() and resume() calls, of the one now sounding
    this.frames = 0;    // frames output since that start
    this.sounding = false;  // that start has not been stopped since
    this.kept = new Float32Array(2 * KEPT_FRAMES);
    this.captures = [];  // {id, run, samples, at}
    this.port.onmessage = (event) => (this.kit ? this.safely(event.data) : this.waiting.push(event.data));
    try {
      this.startKit(options.processorOptions.wasm);
    } catch (error) {
      this.fail(`the sound's wasm could not start: ${error}`);
    }
  }

  startKit(wasm) {
    createSoundKit({
      // The kit's loader would look for its wasm beside itself, with URL, which a worklet lacks; it is
      // given the compiled module instead.
      locateFile: (path) => path,
      instantiateWasm: (imports, done) => {
        WebAssembly.instantiate(wasm, imports).then(
          (instance) => done(instance),
          (error) => this.fail(`the sound's wasm could not start: ${error}`));
        return {};
      },
      onKitLine: (line) => this.port.postMessage({type: 'line', line}),
    }).then((kit) => {
      this.kit = kit;
      for (const message of this.waiting) this.safely(message);
      this.waiting = null;
      this.port.postMessage({type: 'ready'});
    }, (error) => this.fail(`the sound's wasm could not start: ${error}`));
  }

  fail(text) { this.port.postMessage({type: 'failed', text}); }

  // A fault in here would otherwise be seen only in the worklet's console, and the page would wait on.
  safely(message) {
    try {
      this.handle(message);
    } catch (error) {
      this.fail(`the sound worklet failed at ${message.type}: ${error}`);
      if (message.id !== undefined) this.port.postMessage({type: 'refused', id: message.id, error: String(error)});
    }
  }

  handle(message) {
    const kit = this.kit;
    switch (message.type) {
      case 'load': {
        const at = kit._kit_module_buffer(message.bytes.length);
        kit.HEAPU8.set(message.bytes, at);
        this.port.postMessage({type: 'loaded', id: message.id, ok: kit._kit_load() === 0});
        break;
      }
      case 'play':
      case 'resume': {
        const ok = (message.type === 'play' ? kit._kit_play() : kit._kit_resume(message.seconds)) === 0;
        this.start(message.run);
        if (!ok) {
          this.sounding = false;
          this.dropCaptures('the sound kit stopped with an error');
        }
        break;
      }
      case 'stop':
        kit._kit_stop();
        this.sounding = false;
        this.dropCaptures('the sound was stopped before the capture was complete');
        break;
      case 'capture':
        this.capture(message);
        break;
    }
  }

  start(run) {
    this.dropCaptures('the sound was started again before the capture was complete', run);
    this.run = run;
    this.frames = 0;
    this.sounding = true;
  }

  capture({id, run, frames}) {
    const entry = {id, run, samples: new Float32Array(2 * frames), at: 0};
    if (run > this.run) {
      this.captures.push(entry);  // for a start still to come
      return;
    }
    if (run < this.run || !this.sounding) {
      this.port.postMessage({type: 'capture', id, error: 'the sound was stopped or started again before it'});
      return;
    }
    if (this.frames > KEPT_FRAMES) {
      this.port.postMessage({type: 'capture', id, error: 'asked for too long after its play() or resume()'});
      return;
    }
    const have = Math.min(2 * this.frames, entry.samples.length);
    entry.samples.set(this.kept.subarray(0, have));
    entry.at = have;
    this.captures.push(entry);
    this.finishCaptures();
  }

  // Captures of runs before `run` (all of them when none is given) end with an error.
  dropCaptures(error, run = Infinity) {
    this.captures = this.captures.filter((entry) => {
      if (entry.run >= run) return true;
      this.port.postMessage({type: 'capture', id: entry.id, error});
      return false;
    });
  }

  finishCaptures() {
    this.captures = this.captures.filter((entry) => {
      if (entry.at < entry.samples.length) return true;
      this.port.postMessage({type: 'capture', id: entry.id, samples: entry.samples}, [entry.samples.buffer]);
      return false;
    });
  }

  process(inputs, outputs) {
    if (!this.kit) return true;
    const [left, right] = outputs[0];
    const frames = left.length;
    const at = this.kit._kit_render(frames);
    if (at === 0) return true;  // stopped: silence, and the module stays where it is
    const block = this.kit.HEAPF32.subarray(at >> 2, (at >> 2) + 2 * frames);
    for (let i = 0; i < frames; i++) {
      left[i] = block[2 * i];
      right[i] = block[2 * i + 1];
    }
    if (this.frames < KEPT_FRAMES) {
      const n = Math.min(frames, KEPT_FRAMES - this.frames);
      this.kept.set(block.subarray(0, 2 * n), 2 * this.frames);
    }
    this.frames += frames;
    let any = false;
    for (const entry of this.captures) {
      if (entry.run !== this.run) continue;
      const n = Math.min(block.length, entry.samples.length - entry.at);
      entry.samples.set(block.subarray(0, n), entry.at);
      entry.at += n;
      any = true;
    }
    if (any) this.finishCaptures();
    return true;
  }
}

registerProcessor('mode13-sound', Mode13Sound);

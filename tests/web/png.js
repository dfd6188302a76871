// Reading the palette PNGs the native program writes (--frames, screenshots): enough of the format for them.
import {inflateSync} from 'node:zlib';

// {width, height, indices, palette (8-bit RGB triples)} of an 8-bit palette PNG.
export function readPalettePng(bytes) {
  const chunks = {IDAT: []};
  let width = 0, height = 0;
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[9] !== 3) throw new Error('not an 8-bit palette PNG');
    } else if (type === 'IDAT') {
      chunks.IDAT.push(data);
    } else {
      chunks[type] = data;
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(chunks.IDAT));
  const indices = new Uint8Array(width * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (width + 1)];
    for (let x = 0; x < width; x++) {
      const v = raw[y * (width + 1) + 1 + x];
      const a = x > 0 ? indices[y * width + x - 1] : 0;
      const b = y > 0 ? indices[(y - 1) * width + x] : 0;
      const c = x > 0 && y > 0 ? indices[(y - 1) * width + x - 1] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      indices[y * width + x] = (v + predicted) & 0xff;
    }
  }
  return {width, height, indices, palette: chunks.PLTE};
}

// The RGBA bytes a canvas holds for that image.
export function toRgba({indices, palette}) {
  const rgba = new Uint8Array(indices.length * 4);
  for (let i = 0; i < indices.length; i++) {
    rgba.set(palette.subarray(3 * indices[i], 3 * indices[i] + 3), 4 * i);
    rgba[4 * i + 3] = 255;
  }
  return rgba;
}

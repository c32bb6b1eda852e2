// Prints a PNG's width and height, then the colour (RRGGBB) at each X,Y given.
// Enough of PNG for what Qt writes: 8 bits per channel, grey, RGB or RGBA, not interlaced.
import { readFileSync } from 'node:fs';
import { inflateSync } from 'node:zlib';

const [file, ...points] = process.argv.slice(2);
const png = readFileSync(file);
if (png.subarray(0, 8).toString('binary') !== '\x89PNG\r\n\x1a\n') throw new Error(`${file} is not a PNG`);
let pos = 8, width = 0, height = 0, depth = 0, type = 0, interlace = 0;
const idat = [];
while (pos < png.length) {
  const len = png.readUInt32BE(pos);
  const kind = png.subarray(pos + 4, pos + 8).toString('ascii');
  const body = png.subarray(pos + 8, pos + 8 + len);
  if (kind === 'IHDR') {
    width = body.readUInt32BE(0); height = body.readUInt32BE(4);
    depth = body[8]; type = body[9]; interlace = body[12];
  } else if (kind === 'IDAT') idat.push(body);
  pos += 12 + len;
}
const channels = { 0: 1, 2: 3, 6: 4, 4: 2 }[type];
if (depth !== 8 || !channels || interlace) throw new Error(`unsupported PNG: depth ${depth} type ${type}`);
const raw = inflateSync(Buffer.concat(idat));
const stride = width * channels;
const pixels = Buffer.alloc(stride * height);
for (let y = 0; y < height; y++) {
  const filter = raw[y * (stride + 1)];
  const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
  for (let i = 0; i < stride; i++) {
    const a = i >= channels ? pixels[y * stride + i - channels] : 0;
    const b = y > 0 ? pixels[(y - 1) * stride + i] : 0;
    const c = y > 0 && i >= channels ? pixels[(y - 1) * stride + i - channels] : 0;
    const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
    const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
    pixels[y * stride + i] = (line[i] + predictor) & 0xff;
  }
}
const out = [`${width} ${height}`];
for (const point of points) {
  const [x, y] = point.split(',').map(Number);
  const o = y * stride + x * channels;
  const rgb = channels < 3 ? [pixels[o], pixels[o], pixels[o]] : [pixels[o], pixels[o + 1], pixels[o + 2]];
  out.push(rgb.map((v) => v.toString(16).padStart(2, '0')).join(''));
}
console.log(out.join(' '));

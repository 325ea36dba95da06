// Reads 8-bit RGB and RGBA PNG files (what chromium's screenshots and morvat-replay's pictures
// are) into {width, height, rgb(x, y)}: enough to compare pictures pixel by pixel.
import { inflateSync } from "node:zlib";

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes the filter of each row (PNG's five filter types), in place.
function unfilter(raw, width, height, channels) {
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = pixels.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? pixels.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; i++) {
      const left = i >= channels ? out[i - channels] : 0;
      const upLeft = i >= channels ? up[i - channels] : 0;
      const predictor = [0, left, up[i], (left + up[i]) >> 1, paeth(left, up[i], upLeft)][filter];
      if (predictor === undefined) {
        throw new Error(`PNG filter ${filter} unknown`);
      }
      out[i] = (row[i] + predictor) & 0xff;
    }
  }
  return pixels;
}

export function readPng(file) {
  if (file.readUInt32BE(0) !== 0x89504e47) {
    throw new Error("not a PNG file");
  }
  let width = 0,
    height = 0,
    channels = 0;
  const data = [];
  for (let at = 8; at < file.length;) {
    const length = file.readUInt32BE(at);
    const type = file.toString("latin1", at + 4, at + 8);
    const body = file.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [depth, colour, , , interlace] = body.subarray(8);
      channels = { 2: 3, 6: 4 }[colour];
      if (depth !== 8 || !channels || interlace !== 0) {
        throw new Error(`PNG of depth ${depth}, colour type ${colour}, interlace ${interlace}: not read here`);
      }
    } else if (type === "IDAT") {
      data.push(body);
    }
    at += 12 + length;
  }
  const pixels = unfilter(inflateSync(Buffer.concat(data)), width, height, channels);
  return {
    width,
    height,
    rgb(x, y) {
      const i = (y * width + x) * channels;
      return (pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2];
    },
  };
}

// "" when the rectangle {x, y, width, height} is the same in both pictures, else what differs.
export function differences(shown, drawn, r, what) {
  let count = 0,
    first = "";
  for (let y = r.y; y < r.y + r.height; y++) {
    for (let x = r.x; x < r.x + r.width; x++) {
      if (shown.rgb(x, y) !== drawn.rgb(x, y) && count++ === 0) {
        first = `(${x},${y}) is ${shown.rgb(x, y).toString(16)} in the page, ${drawn.rgb(x, y).toString(16)} drawn`;
      }
    }
  }
  return count === 0 ? "" : `${what}: ${count} pixels differ, first ${first}`;
}

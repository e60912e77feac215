// The thinking orb beside a working run's status: a 20 by 20 canvas on which a cloud of grey dots
// forms a slowly turning figure chosen by the status's state. Self-contained; it makes only
// cvBindThinkingOrbs visible. Grey levels only, inverted for a dark appearance; under reduced
// motion every orb shows its figure at one fixed instant.
(function () {
  var SIZE = 20;
  var CENTRE = SIZE / 2;
  var orbs = new Set();
  var darkQuery = window.matchMedia ? window.matchMedia("(prefers-color-scheme: dark)") : null;
  var motionQuery = window.matchMedia ? window.matchMedia("(prefers-reduced-motion: reduce)") : null;

  var modes = {
    working: "orbits", searching: "globe", solving: "rubik", listening: "wave", connecting: "web",
    weaving: "braid", composing: "ribbon", breathing: "ring", shaping: "morph"
  };
  var defaults = {
    globe: { latRings: 17, lonDensity: 44, rBase: 0.6, rDepth: 1.7, rBoost: 1, inkFar: 0.62, inkSpan: 0.54, rsPow: 0.6, rMin: 0.3 },
    orbits: { orbitN: 12, ghostN: 40, ghostR: 0.9, ghostA: 0.5, particles: 3, partR: 1.2, partRDepth: 1.6, rsPow: 0.6, rMin: 0.3 },
    rubik: { latRings: 15, lonDensity: 40, moveCount: 14, rBase: 0.6, rDepth: 1.7, rActive: 0.3, inkFar: 0.62, inkSpan: 0.54, rsPow: 0.6, rMin: 0.3 },
    wave: { rings: 15, lonDensity: 40, rBase: 0.6, rDepth: 1.7, rsPow: 0.6, rMin: 0.3 },
    web: { nodeN: 30, thr: 0.72, signals: 5, nodeR: 1.4, nodeRDepth: 1.8, lineW: 0.8, rsPow: 0.6, rMin: 0.3 },
    braid: { strandN: 52, turns: 3, ghostN: 150, rBase: 1.2, rDepth: 1.8, rsPow: 0.6, rMin: 0.3 },
    ribbon: { lanes: 5, segs: 88, ghostN: 150, rBase: 1.1, rDepth: 1.7, rsPow: 0.6, rMin: 0.3 },
    ring: { lanes: 5, segs: 88, ghostN: 0, faceOn: 1, rBase: 1.1, rDepth: 1.7, rsPow: 0.6, rMin: 0.3 },
    morph: { rDot: 0.021, iconD: 1, rMin: 0.25 }
  };
  var tuning = {
    orbits: { speed: 3.9, count: 0.238, size: 2.4 },
    globe: { speed: 2.665, count: 0.105, size: 1.75, extra: { scanMul: 4.335, dimBase: 0.45 } },
    rubik: { speed: 1.95, count: 0.088, size: 1.9 },
    wave: { speed: 3.998, count: 0.105, size: 1.6 },
    web: { speed: 6.63, count: 0.25, size: 1.52 },
    braid: { speed: 2.75, count: 0.1125, size: 1.36 },
    ribbon: { speed: 3.12, count: 0.051, size: 1.073, extra: { spin: 0, bandMul: 4.94, wobMul: 1 } },
    ring: { speed: 3.78, count: 0.028, size: 1.622, extra: { spin: 0, bandMul: 3.968, wobMul: 0.565 } },
    morph: { speed: 2.08, count: 0.53, size: 1.011, extra: { spread: 1.45 } }
  };
  var resolved = {};

  // The mode, speed and options of a state at the orb's size. A state outside the known nine
  // draws as "working".
  function resolve(state) {
    if (resolved[state]) return resolved[state];
    var mode = modes[state] || "orbits";
    var tune = tuning[mode];
    var options = Object.assign({}, defaults[mode]);
    if (tune.count !== 1) {
      var c = tune.count;
      var scaled = {};
      var pairs = [["latRings", "lonDensity"], ["rings", "lonDensity"], ["lanes", "segs"]];
      for (var p = 0; p < pairs.length; p++) {
        if (pairs[p][0] in options && pairs[p][1] in options) {
          pairs[p].forEach(function (key) {
            options[key] = Math.max(2, Math.round(options[key] * Math.sqrt(c)));
            scaled[key] = true;
          });
          break;
        }
      }
      ["orbitN", "ghostN", "nodeN", "strandN", "signals"].forEach(function (key) {
        if (key in options && options[key] !== 0 && !scaled[key]) options[key] = Math.max(1, Math.round(options[key] * c));
      });
      if ("iconD" in options) options.iconD = Math.max(0.02, options.iconD * c);
    }
    if (tune.size !== 1) {
      ["rBase", "rDepth", "rActive", "rDot", "ghostR", "partR", "partRDepth", "nodeR", "nodeRDepth"].forEach(function (key) {
        if (key in options) options[key] *= tune.size;
      });
    }
    Object.assign(options, tune.extra || {});
    resolved[state] = { mode: mode, speed: tune.speed, options: options };
    return resolved[state];
  }

  function fract(x) { return x - Math.floor(x); }
  function hash(x, y) { return fract(Math.sin(12.9898 * x + 78.233 * y) * 43758.5453); }
  function smooth(t) { return t * t * (3 - 2 * t); }
  function noise(x, y) {
    var ix = Math.floor(x), iy = Math.floor(y);
    var fx = smooth(x - ix), fy = smooth(y - iy);
    var a = hash(ix, iy), b = hash(ix + 1, iy), c = hash(ix, iy + 1), d = hash(ix + 1, iy + 1);
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
  }
  function spherePoint(k, n) {
    var y = 1 - 2 * (k + 0.5) / n;
    var radius = Math.sqrt(Math.max(0, 1 - y * y));
    var angle = k * Math.PI * (3 - Math.sqrt(5));
    return [radius * Math.cos(angle), y, radius * Math.sin(angle)];
  }
  function angleDifference(a, b) {
    var d = (a - b) % (2 * Math.PI);
    if (d > Math.PI) d -= 2 * Math.PI;
    if (d < -Math.PI) d += 2 * Math.PI;
    return d;
  }
  function normalise(p) {
    var length = Math.sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) || 1;
    return [p[0] / length, p[1] / length, p[2] / length];
  }
  function project(p, yaw, pitch, scale) {
    var x1 = p[0] * Math.cos(yaw) + p[2] * Math.sin(yaw);
    var u = -p[0] * Math.sin(yaw) + p[2] * Math.cos(yaw);
    var y1 = p[1] * Math.cos(pitch) - u * Math.sin(pitch);
    var depth = p[1] * Math.sin(pitch) + u * Math.cos(pitch);
    return { x: CENTRE + x1 * scale, y: CENTRE - y1 * scale, z: depth };
  }
  function share(depth) { return (depth + 1) / 2; }
  function radiusFactor(o) { return Math.pow(SIZE / 300, o.rsPow === undefined ? 0.6 : o.rsPow); }

  function latitudeRings(rings, density, visit) {
    for (var ring = 0; ring <= rings; ring++) {
      var latitude = -Math.PI / 2 + Math.PI * ring / rings;
      var count = Math.max(1, Math.round(Math.abs(Math.cos(latitude)) * density));
      for (var k = 0; k < count; k++) {
        var longitude = 2 * Math.PI * k / count;
        visit([Math.cos(latitude) * Math.cos(longitude), Math.sin(latitude), Math.cos(latitude) * Math.sin(longitude)],
          longitude, ring);
      }
    }
  }

  function ghostSphere(dots, count, yaw, pitch, radius, q) {
    for (var i = 0; i < count; i++) {
      var s = project(spherePoint(i, count), yaw, pitch, radius);
      var d = share(s.z);
      dots.push({ x: s.x, y: s.y, z: s.z, r: 0.8 * q, white: 0.78, a: 0.1 + 0.22 * d });
    }
  }

  var figures = {
    orbits: function (t, o, dots) {
      var R = 0.41 * SIZE, yaw = 0.12 * t, pitch = 0.3, q = radiusFactor(o);
      for (var h = 0; h < o.orbitN; h++) {
        var D = hash(h, 1.7), O = hash(h, 5.2), P = hash(h, 8.9);
        var radius = R * (0.45 + 0.52 * D);
        var azimuth = 2 * Math.PI * D, polar = Math.acos(2 * O - 1);
        var axis = [Math.sin(polar) * Math.cos(azimuth), Math.sin(polar) * Math.sin(azimuth), Math.cos(polar)];
        var across = Math.hypot(axis[0], axis[1]) > 1e-6 ? normalise([-axis[1], axis[0], 0]) : [1, 0, 0];
        var second = [axis[1] * across[2] - axis[2] * across[1], axis[2] * across[0] - axis[0] * across[2],
          axis[0] * across[1] - axis[1] * across[0]];
        var at = function (angle) {
          return [radius * (Math.cos(angle) * across[0] + Math.sin(angle) * second[0]),
            radius * (Math.cos(angle) * across[1] + Math.sin(angle) * second[1]),
            radius * (Math.cos(angle) * across[2] + Math.sin(angle) * second[2])];
        };
        for (var g = 0; g < o.ghostN; g++) {
          var s = project(at(2 * Math.PI * g / o.ghostN), yaw, pitch, 1);
          var d = share(s.z / radius);
          dots.push({ x: s.x, y: s.y, z: s.z, r: o.ghostR * q, white: 0.72, a: o.ghostA * (0.4 + 0.6 * d) });
        }
        var T = (0.25 + 0.55 * P) * (P <= 0.5 ? -1 : 1);
        for (var k = 0; k < o.particles; k++) {
          var p = project(at(t * T + 2 * Math.PI * k / o.particles + 6 * O), yaw, pitch, 1);
          var dp = share(p.z / radius);
          dots.push({ x: p.x, y: p.y, z: p.z, r: (o.partR + o.partRDepth * dp) * q, white: 0.3 - 0.22 * dp });
        }
      }
    },
    globe: function (t, o, dots) {
      var R = 0.41 * SIZE, yaw = 0.5 * t, pitch = 0.4 + 0.06 * Math.sin(0.35 * t), q = radiusFactor(o);
      var scan = t * (0.5 + 1.2 * (o.scanMul === undefined ? 1 : o.scanMul));
      var dim = o.dimBase === undefined ? 1 : o.dimBase;
      latitudeRings(o.latRings, o.lonDensity, function (point, longitude) {
        var s = project(point, yaw, pitch, R);
        var d = share(s.z);
        var delta = angleDifference(longitude + 0.5 * t, scan);
        var z = Math.exp(-delta * delta / 0.18) * Math.max(0, s.z);
        dots.push({ x: s.x, y: s.y, z: s.z, r: (o.rBase + o.rDepth * d + o.rBoost * z) * q,
          white: o.inkFar - o.inkSpan * d, a: dim + (1 - dim) * Math.min(1, z) });
      });
    },
    rubik: function (t, o, dots) {
      var R = 0.41 * SIZE, yaw = 0.55 * t, pitch = 0.35 + 0.1 * Math.sin(0.9 * t), q = radiusFactor(o);
      var moves = [];
      for (var k = 0; k < o.moveCount; k++) {
        moves.push({ axis: Math.min(2, Math.floor(3 * hash(k, 2.3))),
          from: -1 + 0.5 * Math.min(3, Math.floor(4 * hash(k, 5.9))),
          angle: (Math.PI / 2) * (hash(k, 7.7) >= 0.5 ? -1 : 1) });
      }
      var step = 0.42, count = moves.length;
      var cycle = 2 * count * step + 1.2;
      var time = ((t % cycle) + cycle) % cycle;
      var ease = function (p) { return p < 0.7 ? 1 - Math.pow(1 - p / 0.7, 3) : 1; };
      var amounts = moves.map(function () { return 0; });
      var active = -1;
      if (time < count * step) {
        var doing = Math.floor(time / step);
        for (var m = 0; m < doing; m++) amounts[m] = 1;
        amounts[doing] = ease(time / step - doing);
        active = doing;
      } else if (time < 2 * count * step) {
        var undone = Math.floor((time - count * step) / step);
        var undoing = count - 1 - undone;
        for (var n = 0; n < undoing; n++) amounts[n] = 1;
        amounts[undoing] = 1 - ease((time - count * step) / step - undone);
        active = undoing;
      }
      latitudeRings(o.latRings, o.lonDensity, function (point) {
        var p = point.slice();
        var touched = false;
        for (var i = 0; i < count; i++) {
          if (!amounts[i]) continue;
          var move = moves[i];
          var c = p[move.axis];
          if (c < move.from || c >= move.from + 0.5) continue;
          if (i === active) touched = true;
          var angle = move.angle * amounts[i];
          var a = (move.axis + 1) % 3, b = (move.axis + 2) % 3;
          var pa = p[a], pb = p[b];
          p[a] = pa * Math.cos(angle) - pb * Math.sin(angle);
          p[b] = pa * Math.sin(angle) + pb * Math.cos(angle);
        }
        var s = project(p, yaw, pitch, R);
        var d = share(s.z);
        dots.push({ x: s.x, y: s.y, z: s.z, r: (o.rBase + o.rDepth * d + (touched ? o.rActive : 0)) * q,
          white: o.inkFar - o.inkSpan * d - (touched ? 0.14 : 0) });
      });
    },
    wave: function (t, o, dots) {
      var R = 0.437 * SIZE, yaw = 0.18 * t, pitch = 0.38, q = radiusFactor(o);
      latitudeRings(o.rings, o.lonDensity, function (point, longitude, ring) {
        var P = 0.62 * Math.sin(2.1 * t - 0.52 * ring) + 0.38 * Math.sin(1.27 * t + 0.83 * ring);
        var s = project(point, yaw, pitch, R * (0.88 + 0.105 * P));
        var d = share(s.z);
        dots.push({ x: s.x, y: s.y, z: s.z, r: (o.rBase + o.rDepth * d) * (1 + 0.4 * Math.max(0, P)) * q,
          white: 0.66 - 0.56 * d - 0.1 * Math.max(0, P) });
      });
    },
    web: function (t, o, dots, lines) {
      var R = 0.4 * SIZE * (o.spread || 1), yaw = 0.12 * t, pitch = 0.32, q = radiusFactor(o);
      var nodes = [];
      for (var i = 0; i < o.nodeN; i++) {
        var base = spherePoint(i, o.nodeN);
        nodes.push(normalise([
          base[0] + 0.3 * (2 * noise(0.31 * i + 9, 0.24 * t) - 1),
          base[1] + 0.3 * (2 * noise(0.53 * i + 27, 0.21 * t) - 1),
          base[2] + 0.3 * (2 * noise(0.77 * i + 55, 0.27 * t) - 1)]));
      }
      var screen = nodes.map(function (node) { return project(node, yaw, pitch, R); });
      for (var a = 0; a < nodes.length; a++) {
        for (var b = a + 1; b < nodes.length; b++) {
          var distance = Math.hypot(nodes[a][0] - nodes[b][0], nodes[a][1] - nodes[b][1], nodes[a][2] - nodes[b][2]);
          if (distance >= o.thr) continue;
          var k = (share(screen[a].z) + share(screen[b].z)) / 2;
          lines.push({ x1: screen[a].x, y1: screen[a].y, x2: screen[b].x, y2: screen[b].y, white: 0.42,
            a: (1 - distance / o.thr) * (0.3 + 0.55 * k), w: Math.max(0.6, o.lineW * q) });
        }
      }
      screen.forEach(function (s, n) {
        var d = share(s.z);
        var pulse = 1 + 0.25 * Math.sin(1.4 * t + 2.7 * n);
        dots.push({ x: s.x, y: s.y, z: s.z, r: (o.nodeR + o.nodeRDepth * d) * pulse * q, white: 0.55 - 0.45 * d });
      });
      for (var g = 0; g < o.signals; g++) {
        var epoch = Math.floor(0.55 * t + 7.31 * g);
        var from = Math.floor(hash(epoch, 3.1 * g + 1.7) * o.nodeN);
        var to = Math.floor(hash(epoch, 5.7 * g + 4.2) * o.nodeN);
        if (from === to) continue;
        var f = fract(0.55 * t + 7.31 * g);
        var start = nodes[from], end = nodes[to];
        var s2 = project(normalise([start[0] + (end[0] - start[0]) * f, start[1] + (end[1] - start[1]) * f,
          start[2] + (end[2] - start[2]) * f]), yaw, pitch, R);
        var ds = share(s2.z);
        dots.push({ x: s2.x, y: s2.y, z: s2.z, r: (1.5 * o.nodeR + o.nodeRDepth * ds) * q, white: 0.05, a: 0.5 + 0.5 * ds });
      }
    },
    braid: function (t, o, dots) {
      var R = 0.38 * SIZE, yaw = 0.4 * t, pitch = 0.3, q = radiusFactor(o);
      ghostSphere(dots, o.ghostN, yaw, pitch, R, q);
      [0, 2 * Math.PI / 3, 4 * Math.PI / 3].forEach(function (phase) {
        for (var k = 0; k < o.strandN; k++) {
          var P = (2 * fract(k / o.strandN + 0.045 * t) - 1) * 0.96;
          var ring = Math.sqrt(Math.max(0, 1 - P * P));
          var angle = Math.PI * P * o.turns + phase;
          var swell = 1 + 0.075 * Math.sin(2 * Math.PI * P * o.turns + 2 * phase + 0.8 * t);
          var s = project([ring * Math.cos(angle) * swell, P * swell, ring * Math.sin(angle) * swell], yaw, pitch, R);
          var d = share(s.z);
          var fade = Math.min(1, (1 - Math.abs(P)) / 0.1);
          dots.push({ x: s.x, y: s.y, z: s.z, r: (o.rBase + o.rDepth * d) * q, white: 0.55 - 0.45 * d,
            a: fade * (0.45 + 0.55 * d) });
        }
      });
    },
    ribbon: function (t, o, dots) {
      var spin = o.spin === undefined ? 1 : o.spin;
      var wobMul = o.wobMul === undefined ? 1 : o.wobMul;
      var faceOn = o.faceOn === 1;
      var R = 0.39 * SIZE, yaw = 0.1 * t * spin, pitch = 0.3, q = radiusFactor(o);
      if (o.ghostN) ghostSphere(dots, o.ghostN, yaw, pitch, R, q);
      var turn = 0.24 * t * spin;
      var tilt = faceOn ? -0.3 : 0.55 + 0.3 * Math.sin(0.18 * t) * spin;
      var lanes = Math.max(1, Math.round(o.lanes * (o.bandMul === undefined ? 1 : o.bandMul)));
      var half = (lanes - 1) / 2;
      var scale = faceOn ? R / (1 + 0.85 * 0.23 * wobMul) : R;
      for (var k = 0; k < lanes; k++) {
        var offset = 0.075 * (k - half);
        var edge = half > 0 ? Math.abs(k - half) / half : 0;
        for (var n = 0; n < o.segs; n++) {
          var N = 2 * Math.PI * n / o.segs;
          var wobble = (0.16 * Math.sin(3 * N - 1.7 * t + 0.22 * k) + 0.07 * Math.sin(5 * N + 1.1 * t)) * wobMul;
          var point = normalise([Math.cos(N + turn), Math.sin(N + turn), faceOn ? offset : offset + wobble]);
          if (faceOn) point = point.map(function (c) { return c * (1 + wobble); });
          var y = point[1] * Math.cos(tilt) - point[2] * Math.sin(tilt);
          var z = point[1] * Math.sin(tilt) + point[2] * Math.cos(tilt);
          var s = project([point[0], y, z], yaw, pitch, scale);
          var d = share(s.z / (faceOn ? 1 + wobble : 1));
          dots.push({ x: s.x, y: s.y, z: s.z, r: (o.rBase + o.rDepth * d) * (1 - 0.25 * edge) * q,
            white: 0.52 - 0.44 * d + 0.18 * edge, a: 0.4 + 0.6 * d });
        }
      }
    },
    morph: function (t, o, dots) {
      var spread = o.spread || 1;
      var period = 1.4 + 0.9;
      var time = ((t % (3 * period)) + 3 * period) % (3 * period);
      var index = Math.floor(time / period);
      var into = time - index * period;
      var mix = into < 1.4 ? 0 : smooth(Math.min(1, (into - 1.4) / 0.9));
      var from = morphOutline(index), to = morphOutline((index + 1) % 3);
      var breathe = 1 + 0.02 * Math.sin(3.1 * into);
      var count = Math.max(6, Math.round(34 * o.iconD));
      var radius = Math.max(0.35, o.rDot * 1.35 * spread * SIZE);
      for (var i = 0; i < count; i++) {
        var at = Math.floor(i * 160 / count);
        var x = from[at][0] + (to[at][0] - from[at][0]) * mix;
        var y = from[at][1] + (to[at][1] - from[at][1]) * mix;
        dots.push({ x: CENTRE + x * spread * breathe * SIZE, y: CENTRE + y * spread * breathe * SIZE, z: 0, r: radius, white: 0.1 });
      }
    }
  };
  figures.ring = figures.ribbon;

  var outlines = [];
  // 160 points traced at constant speed around one of the three outlines (units of the orb's size).
  function morphOutline(index) {
    if (outlines[index]) return outlines[index];
    var corners;
    if (index === 0) {
      corners = [];
      for (var c = 0; c <= 160; c++) {
        var a = 2 * Math.PI * c / 160;
        corners.push([0.24 * Math.sin(a), -0.24 * Math.cos(a)]);
      }
    } else if (index === 1) {
      corners = [[0, -0.26], [0.24, 0.16], [-0.24, 0.16], [0, -0.26]];
    } else {
      corners = [[0, -0.2], [0.2, -0.2], [0.2, 0.2], [-0.2, 0.2], [-0.2, -0.2], [0, -0.2]];
    }
    var lengths = [0];
    for (var i = 1; i < corners.length; i++) {
      lengths.push(lengths[i - 1] + Math.hypot(corners[i][0] - corners[i - 1][0], corners[i][1] - corners[i - 1][1]));
    }
    var total = lengths[lengths.length - 1];
    var samples = [];
    var segment = 1;
    for (var s = 0; s < 160; s++) {
      var distance = total * s / 160;
      while (segment < corners.length - 1 && lengths[segment] < distance) segment++;
      var span = lengths[segment] - lengths[segment - 1] || 1;
      var f = (distance - lengths[segment - 1]) / span;
      samples.push([corners[segment - 1][0] + (corners[segment][0] - corners[segment - 1][0]) * f,
        corners[segment - 1][1] + (corners[segment][1] - corners[segment - 1][1]) * f]);
    }
    outlines[index] = samples;
    return samples;
  }

  function grey(white, dark) {
    var value = Math.min(1, Math.max(0, white));
    return Math.round((dark ? 1 - value : value) * 255);
  }

  function reduced() {
    return document.documentElement.classList.contains("cv-reduce-motion") || !!(motionQuery && motionQuery.matches);
  }

  function draw(canvas, seconds) {
    var orb = canvas.__cvThinkingOrb;
    var ratio = Math.min(2, window.devicePixelRatio || 1);
    var pixels = Math.round(SIZE * ratio);
    if (canvas.width !== pixels) canvas.width = pixels;
    if (canvas.height !== pixels) canvas.height = pixels;
    var plan = resolve(orb.state);
    var dark = !!(darkQuery && darkQuery.matches);
    var context = orb.context;
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    context.clearRect(0, 0, SIZE, SIZE);
    var dots = [];
    var lines = [];
    figures[plan.mode](reduced() ? 0.6 : seconds * plan.speed, plan.options, dots, lines);
    lines.forEach(function (line) {
      var level = grey(line.white, dark);
      context.strokeStyle = "rgba(" + level + ", " + level + ", " + level + ", " + (line.a === undefined ? 1 : line.a) + ")";
      context.lineWidth = line.w;
      context.beginPath();
      context.moveTo(line.x1, line.y1);
      context.lineTo(line.x2, line.y2);
      context.stroke();
    });
    dots.sort(function (a, b) { return a.z - b.z; });
    var minimum = plan.options.rMin === undefined ? 0.3 : plan.options.rMin;
    dots.forEach(function (dot) {
      var alpha = dot.a === undefined ? 1 : dot.a;
      if (alpha < 0.02) return;
      var level = grey(dot.white, dark);
      context.fillStyle = "rgba(" + level + ", " + level + ", " + level + ", " + alpha + ")";
      context.beginPath();
      context.arc(dot.x, dot.y, Math.max(minimum, dot.r), 0, 2 * Math.PI);
      context.fill();
    });
  }

  var observer = typeof window.IntersectionObserver === "function" ? new IntersectionObserver(function (entries) {
    entries.forEach(function (entry) {
      if (entry.target.__cvThinkingOrb) entry.target.__cvThinkingOrb.visible = entry.isIntersecting;
    });
    requestFrames();
  }) : null;

  function now() {
    return (window.performance ? window.performance.now() : Date.now()) / 1000;
  }

  function bind(canvas) {
    var state = canvas.getAttribute("data-orb-state") || "working";
    if (canvas.__cvThinkingOrb) {
      canvas.__cvThinkingOrb.state = state;
    } else {
      var context = canvas.getContext ? canvas.getContext("2d") : null;
      if (!context) return;
      canvas.__cvThinkingOrb = { context: context, state: state, visible: true };
      orbs.add(canvas);
      if (observer) observer.observe(canvas);
    }
    draw(canvas, now());
    requestFrames();
  }

  window.cvBindThinkingOrbs = function (root) {
    if (!root) return;
    var selector = 'canvas[data-cv-thinking-orb="1"]';
    if (root.nodeType === 1 && root.matches(selector)) bind(root);
    if (root.querySelectorAll) Array.prototype.forEach.call(root.querySelectorAll(selector), bind);
  };

  function redrawAll() {
    var seconds = now();
    orbs.forEach(function (canvas) { if (canvas.isConnected) draw(canvas, seconds); });
  }
  [darkQuery, motionQuery].forEach(function (query) {
    if (!query) return;
    if (query.addEventListener) query.addEventListener("change", redrawAll);
    else if (query.addListener) query.addListener(redrawAll);
  });
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "visible") redrawAll();
  });

  // Frames are asked for only while an orb on the page can be seen: once the last one is gone or
  // scrolled away the page asks for none, and the window around it is not redrawn for it. An orb
  // that is bound or comes into view asks again.
  var frameRequested = false;

  function forgetDetached() {
    orbs.forEach(function (canvas) {
      if (canvas.isConnected) return;
      if (observer) observer.unobserve(canvas);
      orbs.delete(canvas);
    });
  }

  function anyOrbInView() {
    forgetDetached();
    var inView = false;
    orbs.forEach(function (canvas) { if (canvas.__cvThinkingOrb.visible) inView = true; });
    return inView;
  }

  function requestFrames() {
    if (frameRequested || !anyOrbInView()) return;
    frameRequested = true;
    window.requestAnimationFrame(frame);
  }

  function frame(timestamp) {
    frameRequested = false;
    var seconds = timestamp / 1000;
    forgetDetached();
    orbs.forEach(function (canvas) {
      if (canvas.__cvThinkingOrb.visible) draw(canvas, seconds);
    });
    requestFrames();
  }
})();

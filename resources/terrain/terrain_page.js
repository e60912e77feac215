// The token terrain: the peaks of the "terrain-data" block as a wire-frame landscape on a canvas,
// seen through a perspective camera that the user orbits by dragging, zooms with the wheel and
// resets with a double-click. The page reads its two data blocks once and sends nothing anywhere.
(function () {
  "use strict";

  var defaultTitle = "Activity Terrain";
  var defaultHint = "Drag to orbit \u00b7 Scroll to zoom \u00b7 Double-click to reset";
  // Half the world's width (x) and depth (z), and its height (y), in world units.
  var halfWidth = 11;
  var halfDepth = 7;
  var worldHeight = 6.8;
  var columns = 72;
  var rows = 44;
  var levels = [];
  for (var j = 0; j < 11; ++j) levels.push(0.10 + j * 0.07);
  var defaultView = { yaw: -0.88, pitch: 0.98, distance: 17.8 };
  var target = [0, 1.45, 0];

  var scene = document.getElementById("terrain-scene");
  var fallback = document.getElementById("terrain-fallback");

  // What the page shows, for assistive technology and for the tests that drive it.
  var state = {
    view: { yaw: defaultView.yaw, pitch: defaultView.pitch, distance: defaultView.distance },
    labels: [],
    // Where the last frame drew each summit and the box of each label, in the card's pixels.
    summits: [],
    labelBoxes: [],
    // The box round every line of the floor and the surface that the last frame drew.
    drawnBounds: null,
    failure: "",
    frames: 0
  };
  window.cvTerrain = state;

  function readBlock(id) {
    var element = document.getElementById(id);
    try {
      return { ok: true, value: JSON.parse(element ? element.textContent : "") };
    } catch (error) {
      return { ok: false, value: undefined };
    }
  }

  function nonBlank(value) {
    return typeof value === "string" && value.trim() !== "" ? value : "";
  }

  function number(value, fallbackValue) {
    return typeof value === "number" && isFinite(value) ? value : fallbackValue;
  }

  function fail(message) {
    fallback.textContent = message;
    fallback.hidden = false;
    state.failure = message;
  }

  // Overlay texts.
  var hudBlock = readBlock("terrain-hud-data");
  var hud = hudBlock.ok && hudBlock.value && typeof hudBlock.value === "object" ? hudBlock.value : {};
  var title = nonBlank(hud.title) || defaultTitle;
  document.getElementById("terrain-title").textContent = title;
  document.getElementById("terrain-hint").textContent = nonBlank(hud.hint) || defaultHint;

  // Data.
  var dataBlock = readBlock("terrain-data");
  if (!dataBlock.ok) {
    fail("Terrain data is unavailable.");
    return;
  }
  var rawPeaks = dataBlock.value && Array.isArray(dataBlock.value.peaks) ? dataBlock.value.peaks : [];
  var peaks = rawPeaks.map(function (raw, index) {
    var peak = raw && typeof raw === "object" ? raw : {};
    var name = nonBlank(peak.title) || "Project " + (index + 1);
    return {
      index: index,
      title: name,
      label: nonBlank(peak.displayLabel) || name,
      centerX: number(peak.centerX, 0),
      centerZ: number(peak.centerZ, 0),
      spreadX: Math.max(0.04, number(peak.spreadX, 0.10)),
      spreadZ: Math.max(0.04, number(peak.spreadZ, 0.10)),
      amplitude: Math.max(0.05, number(peak.amplitude, 0.30))
    };
  });
  state.labels = peaks.map(function (peak) { return peak.label; });

  var largestAmplitude = 0.40;
  peaks.forEach(function (peak) { largestAmplitude = Math.max(largestAmplitude, peak.amplitude); });
  var fieldScale = 1.08 * largestAmplitude;

  // The height (0 to about 1.3) of the terrain point (x, z), both in -1...1.
  function height(x, z) {
    var raw = 0.012;
    for (var k = 0; k < peaks.length; ++k) {
      var peak = peaks[k];
      var dx = x - peak.centerX;
      var dz = z - peak.centerZ;
      var sx = peak.spreadX;
      var sz = peak.spreadZ;
      var body = Math.exp(-(dx * dx / (2 * sx * sx) + dz * dz / (2 * sz * sz)));
      var shoulderX = dx + 0.55 * sx;
      var shoulderZ = dz - 0.40 * sz;
      var shoulder = 0.55 * Math.exp(-(shoulderX * shoulderX / (2 * 0.72 * sx * 0.72 * sx)
        + shoulderZ * shoulderZ / (2 * 0.86 * sz * 0.86 * sz)));
      var ridge = 1 + 0.22 * Math.sin(2.6 * dx / sx + 0.9 * k) + 0.14 * Math.cos(2.2 * dz / sz - 0.7 * k);
      raw += peak.amplitude * (body + shoulder) * ridge;
    }
    return Math.pow(Math.min(Math.max(raw, 0) / fieldScale, 1.3), 1.08);
  }

  // The heights on the grid, and the contour segments of every level by marching squares: each a
  // run of four numbers (x1, z1, x2, z2) in terrain units.
  var samples = new Float64Array((columns + 1) * (rows + 1));
  for (var r = 0; r <= rows; ++r) {
    for (var c = 0; c <= columns; ++c) samples[r * (columns + 1) + c] = height(-1 + 2 * c / columns, -1 + 2 * r / rows);
  }
  var contours = levels.map(function (level) {
    var segments = [];
    var crossings = [];
    for (var row = 0; row < rows; ++row) {
      for (var column = 0; column < columns; ++column) {
        var x0 = -1 + 2 * column / columns;
        var x1 = -1 + 2 * (column + 1) / columns;
        var z0 = -1 + 2 * row / rows;
        var z1 = -1 + 2 * (row + 1) / rows;
        var v00 = samples[row * (columns + 1) + column];
        var v10 = samples[row * (columns + 1) + column + 1];
        var v11 = samples[(row + 1) * (columns + 1) + column + 1];
        var v01 = samples[(row + 1) * (columns + 1) + column];
        // Bottom, right, top, left.
        var edges = [
          [x0, z0, v00, x1, z0, v10],
          [x1, z0, v10, x1, z1, v11],
          [x1, z1, v11, x0, z1, v01],
          [x0, z1, v01, x0, z0, v00]
        ];
        crossings.length = 0;
        for (var e = 0; e < 4; ++e) {
          var edge = edges[e];
          var a = edge[2];
          var b = edge[5];
          if ((a < level) === (b < level)) continue;
          var t = Math.abs(b - a) < 0.00001 ? 0.5 : Math.min(1, Math.max(0, (level - a) / (b - a)));
          crossings.push(edge[0] + (edge[3] - edge[0]) * t, edge[1] + (edge[4] - edge[1]) * t);
        }
        if (crossings.length === 4 || crossings.length === 8) {
          for (var p = 0; p < crossings.length; ++p) segments.push(crossings[p]);
        }
      }
    }
    return segments;
  });

  var canvas = document.createElement("canvas");
  canvas.setAttribute("role", "img");
  canvas.setAttribute("aria-label", [title].concat(state.labels).join(", "));
  scene.appendChild(canvas);
  var context = canvas.getContext("2d");
  if (!context) {
    fail("Terrain renderer is unavailable.");
    return;
  }

  var size = { width: 1, height: 1, ratio: 1 };
  // The lens that fits the whole landscape at the default view inside the card, between the title
  // and the hint (fit() sets it on every resize): its focal length and the screen point of the
  // camera's axis. Zooming and orbiting move the camera, not the lens.
  var lens = { focal: 1, x: 0.5, y: 0.6 };
  var insetTop = 52;
  var insetBottom = 48;
  var insetSide = 20;
  var pendingFrame = 0;
  var drag = { active: false, pointer: -1, x: 0, y: 0 };

  function camera(view) {
    view = view || state.view;
    var d = view.distance;
    var position = [Math.sin(view.yaw) * Math.cos(view.pitch) * d, Math.sin(view.pitch) * d,
      Math.cos(view.yaw) * Math.cos(view.pitch) * d];
    var forward = normalized([target[0] - position[0], target[1] - position[1], target[2] - position[2]]);
    var right = normalized(cross(forward, [0, 1, 0]));
    var up = normalized(cross(right, forward));
    return {
      position: position,
      forward: forward,
      right: right,
      up: up,
      focal: lens.focal
    };
  }

  // The camera-plane point of the terrain point (x, h, z) before the lens: right and up over depth;
  // null behind the camera.
  function toPlane(eye, x, h, z) {
    var px = halfWidth * x - eye.position[0];
    var py = worldHeight * h - eye.position[1];
    var pz = halfDepth * z - eye.position[2];
    var depth = px * eye.forward[0] + py * eye.forward[1] + pz * eye.forward[2];
    if (depth <= 0.12) return null;
    return {
      x: (px * eye.right[0] + py * eye.right[1] + pz * eye.right[2]) / depth,
      y: (px * eye.up[0] + py * eye.up[1] + pz * eye.up[2]) / depth
    };
  }

  // Sets the lens so that the floor and the surface at the default view fill the card's free
  // area without leaving it: the tallest summit stays below the title, the front edge above the
  // hint.
  function fit() {
    var eye = camera(defaultView);
    var box = { left: Infinity, right: -Infinity, bottom: Infinity, top: -Infinity };
    function include(x, h, z) {
      var at = toPlane(eye, x, h, z);
      if (!at) return;
      box.left = Math.min(box.left, at.x);
      box.right = Math.max(box.right, at.x);
      box.bottom = Math.min(box.bottom, at.y);
      box.top = Math.max(box.top, at.y);
    }
    for (var r = 0; r <= 20; ++r) {
      for (var c = 0; c <= 36; ++c) {
        var x = -1 + 2 * c / 36;
        var z = -1 + 2 * r / 20;
        include(x, -0.16, z);
        include(x, height(x, z), z);
      }
    }
    peaks.forEach(function (peak) { include(peak.centerX, height(peak.centerX, peak.centerZ), peak.centerZ); });
    var width = Math.max(1, size.width - 2 * insetSide);
    var tall = Math.max(1, size.height - insetTop - insetBottom);
    if (!(box.right > box.left) || !(box.top > box.bottom)) {
      lens = { focal: 0.98 * Math.min(size.width, size.height), x: size.width / 2, y: 0.60 * size.height };
      return;
    }
    var focal = Math.min(width / (box.right - box.left), tall / (box.top - box.bottom));
    lens = {
      focal: focal,
      x: insetSide + width / 2 - focal * (box.left + box.right) / 2,
      y: insetTop + tall / 2 + focal * (box.top + box.bottom) / 2
    };
  }

  function cross(a, b) {
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
  }

  function normalized(v) {
    var length = Math.sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) || 1;
    return [v[0] / length, v[1] / length, v[2] / length];
  }

  // The screen point of the terrain point (x, h, z); null behind the camera.
  function project(eye, x, h, z) {
    var at = toPlane(eye, x, h, z);
    return at ? { x: lens.x + at.x * eye.focal, y: lens.y - at.y * eye.focal } : null;
  }

  function overlaps(a, b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  }

  // The box of a label of this width near its summit: beside it, moved up (then down) a line at a
  // time until it overlaps no label placed before it, and kept inside the card.
  function placeLabel(summit, width, placed) {
    var lineHeight = 15;
    var x = summit.x > 0.56 * size.width ? summit.x - 34 - width : summit.x + 34;
    x = Math.min(Math.max(x, 12), size.width - 12 - width);
    function inside(y) { return Math.min(Math.max(y, 6), size.height - 6 - lineHeight); }
    var top = inside(summit.y - 27);
    var box = { x: x, y: top, width: width, height: lineHeight };
    for (var step = 0; step < 40 && placed.some(function (other) { return overlaps(box, other); }); ++step)
      box.y = inside(top + lineHeight * Math.ceil((step + 1) / 2) * (step % 2 === 0 ? -1 : 1));
    return box;
  }

  // One line through the points that point(i) gives for i in 0...count-1, broken where a point is
  // behind the camera.
  function polyline(eye, count, point) {
    var drawing = false;
    for (var i = 0; i < count; ++i) {
      var at = point(i);
      var screen = project(eye, at[0], at[1], at[2]);
      if (!screen) {
        drawing = false;
        continue;
      }
      var bounds = state.drawnBounds;
      bounds.left = Math.min(bounds.left, screen.x);
      bounds.right = Math.max(bounds.right, screen.x);
      bounds.top = Math.min(bounds.top, screen.y);
      bounds.bottom = Math.max(bounds.bottom, screen.y);
      if (drawing) context.lineTo(screen.x, screen.y);
      else context.moveTo(screen.x, screen.y);
      drawing = true;
    }
  }

  function strokeLines(eye, style, lines, count, point) {
    context.strokeStyle = style;
    context.lineWidth = 1;
    context.beginPath();
    for (var line = 0; line < lines; ++line) polyline(eye, count, function (i) { return point(line, i); });
    context.stroke();
  }

  function draw() {
    pendingFrame = 0;
    state.frames += 1;
    var eye = camera();
    context.setTransform(size.ratio, 0, 0, size.ratio, 0, 0);
    context.clearRect(0, 0, size.width, size.height);
    state.drawnBounds = { left: Infinity, right: -Infinity, top: Infinity, bottom: -Infinity };

    // Floor grid.
    strokeLines(eye, "rgba(90, 165, 247, 0.11)", 19, 49, function (line, i) {
      return [-1 + 2 * i / 48, -0.16, -1 + 2 * line / 18];
    });
    strokeLines(eye, "rgba(90, 165, 247, 0.10)", 29, 57, function (line, i) {
      return [-1 + 2 * line / 28, -0.16, -1 + 2 * i / 56];
    });

    // Surface wire.
    strokeLines(eye, "rgba(84, 139, 208, 0.18)", 21, 73, function (line, i) {
      var x = -1 + 2 * i / 72;
      var z = -1 + 2 * line / 20;
      return [x, height(x, z), z];
    });
    strokeLines(eye, "rgba(74, 126, 196, 0.12)", 29, 57, function (line, i) {
      var x = -1 + 2 * line / 28;
      var z = -1 + 2 * i / 56;
      return [x, height(x, z), z];
    });

    // Contours.
    contours.forEach(function (segments, level) {
      context.strokeStyle = "rgba(122, 214, 255, " + (0.20 + level / 10 * 0.50) + ")";
      context.lineWidth = level > 7 ? 1.7 : 1.2;
      context.beginPath();
      var h = levels[level];
      for (var s = 0; s < segments.length; s += 4) {
        var from = project(eye, segments[s], h, segments[s + 1]);
        var to = project(eye, segments[s + 2], h, segments[s + 3]);
        if (!from || !to) continue;
        context.moveTo(from.x, from.y);
        context.lineTo(to.x, to.y);
      }
      context.stroke();
    });

    // Summits with their labels, the highest first so that it keeps the place beside it.
    context.font = "11px monospace";
    context.textBaseline = "middle";
    var summits = [];
    peaks.forEach(function (peak) {
      var at = project(eye, peak.centerX, height(peak.centerX, peak.centerZ), peak.centerZ);
      if (at) summits.push({ peak: peak, x: at.x, y: at.y });
    });
    summits.sort(function (a, b) { return b.peak.amplitude - a.peak.amplitude; });
    var placed = [];
    summits.forEach(function (summit) {
      context.fillStyle = "rgba(162, 231, 255, 0.90)";
      context.beginPath();
      context.arc(summit.x, summit.y, 2.4, 0, 2 * Math.PI);
      context.fill();
      var text = Array.from(summit.peak.label).slice(0, 34).join("");
      var box = placeLabel(summit, Math.ceil(context.measureText(text).width) + 8, placed);
      placed.push(box);
      var joinX = box.x + box.width / 2 < summit.x ? box.x + box.width : box.x;
      context.strokeStyle = "rgba(120, 205, 255, 0.38)";
      context.lineWidth = 1;
      context.beginPath();
      context.moveTo(summit.x, summit.y);
      context.lineTo(joinX, box.y + box.height / 2);
      context.stroke();
      context.fillStyle = "rgba(217, 236, 255, 0.78)";
      context.fillText(text, box.x + 4, box.y + box.height / 2);
    });
    state.summits = summits.map(function (summit) { return { x: summit.x, y: summit.y }; });
    state.labelBoxes = placed;
  }

  function requestDraw() {
    if (pendingFrame) return;
    pendingFrame = window.requestAnimationFrame(draw);
  }

  function resize() {
    size.ratio = Math.min(2, window.devicePixelRatio || 1);
    size.width = Math.max(1, scene.clientWidth);
    size.height = Math.max(1, scene.clientHeight);
    canvas.width = Math.max(1, Math.round(size.width * size.ratio));
    canvas.height = Math.max(1, Math.round(size.height * size.ratio));
    fit();
    requestDraw();
  }

  function endDrag(event) {
    if (!drag.active || event.pointerId !== drag.pointer) return;
    drag.active = false;
    canvas.classList.remove("dragging");
    try { canvas.releasePointerCapture(event.pointerId); } catch (error) { /* already released */ }
  }

  canvas.addEventListener("pointerdown", function (event) {
    drag.active = true;
    drag.pointer = event.pointerId;
    drag.x = event.clientX;
    drag.y = event.clientY;
    canvas.classList.add("dragging");
    try { canvas.setPointerCapture(event.pointerId); } catch (error) { /* not a capturable pointer */ }
  });
  canvas.addEventListener("pointermove", function (event) {
    if (!drag.active || event.pointerId !== drag.pointer) return;
    var view = state.view;
    view.yaw -= 0.0085 * (event.clientX - drag.x);
    view.pitch = Math.min(1.30, Math.max(0.48, view.pitch - 0.0065 * (event.clientY - drag.y)));
    drag.x = event.clientX;
    drag.y = event.clientY;
    requestDraw();
  });
  canvas.addEventListener("pointerup", endDrag);
  canvas.addEventListener("pointercancel", endDrag);
  canvas.addEventListener("pointerleave", function () {
    if (!drag.active) canvas.classList.remove("dragging");
  });
  canvas.addEventListener("wheel", function (event) {
    event.preventDefault();
    var view = state.view;
    view.distance = Math.min(24.0, Math.max(11.5, view.distance + 0.012 * event.deltaY));
    requestDraw();
  }, { passive: false });
  canvas.addEventListener("dblclick", function () {
    state.view.yaw = defaultView.yaw;
    state.view.pitch = defaultView.pitch;
    state.view.distance = defaultView.distance;
    requestDraw();
  });

  var observer = typeof ResizeObserver === "function" ? new ResizeObserver(resize) : null;
  if (observer) observer.observe(scene);
  window.addEventListener("resize", resize);
  window.addEventListener("pagehide", function () {
    if (pendingFrame) window.cancelAnimationFrame(pendingFrame);
    pendingFrame = 0;
    if (observer) observer.disconnect();
    window.removeEventListener("resize", resize);
  });
  resize();
})();

// Visualisations an agent writes (the figures of corvane-viz code blocks) drawn in frames that
// allow scripts and nothing else: no same-origin access, and a content policy, written before
// the first byte of the agent's source, that lets nothing reach the network. The frame document
// is themed for the page (tone of the asking message, dark or light text) and carries a small
// runtime (`cv`) that sizes the frame to its content.

var cvFrameContentPolicy = {{cv:frame-content-policy}};

var cvVizPalettes = {
  "blue-light": {
    accent: "#1870F6", accent2: "#25B4F6",
    series: ["#1870F6", "#25B4F6", "#6F43DF", "#DC41DB", "#34C759", "#FF9F0A", "#FF375F", "#8E8E93"],
    ramp: ["#EEF5FF", "#B7D5FD", "#5B9DF8", "#1870F6", "#0B47B5"]
  },
  "blue-dark": {
    accent: "#3B8AFF", accent2: "#4CC6FF",
    series: ["#3B8AFF", "#4CC6FF", "#8E6BF0", "#E765E6", "#32D74B", "#FFB340", "#FF5C7A", "#98989D"],
    ramp: ["#141E33", "#173A7E", "#1870F6", "#25B4F6", "#C4ECFF"]
  },
  "purple-light": {
    accent: "#6F43DF", accent2: "#DC41DB",
    series: ["#6F43DF", "#DC41DB", "#1870F6", "#25B4F6", "#34C759", "#FF9F0A", "#FF375F", "#8E8E93"],
    ramp: ["#F6F0FF", "#DDC9FA", "#B488F0", "#8352E4", "#5A2DBF"]
  },
  "purple-dark": {
    accent: "#8E6BF0", accent2: "#E765E6",
    series: ["#8E6BF0", "#E765E6", "#3B8AFF", "#4CC6FF", "#32D74B", "#FFB340", "#FF5C7A", "#98989D"],
    ramp: ["#1D1532", "#45278C", "#6F43DF", "#DC41DB", "#FFCBF7"]
  }
};

var cvVizBaseStyles = [
  "html, body { margin: 0; padding: 0; background: transparent; height: auto; }",
  "body { padding: 20px 22px 22px; color: var(--cv-fg); font: 13px/1.45 var(--cv-font);",
  "  -webkit-font-smoothing: antialiased; overflow-x: auto; overflow-y: hidden; font-variant-numeric: tabular-nums; }",
  "h1, h2, h3, .cv-title { margin: 0 0 3px; font-size: 15px; font-weight: 600; letter-spacing: -0.012em; }",
  "h1 { font-size: 19px; letter-spacing: -0.02em; }",
  "p, .cv-subtitle { margin: 0 0 14px; font-size: 12px; color: var(--cv-fg-muted); }",
  ".cv-section { margin-top: 26px; }",
  ".cv-section:first-child { margin-top: 0; }",
  ".cv-stats { display: grid; grid-template-columns: repeat(auto-fit, minmax(118px, 1fr)); gap: 0.5px;",
  "  margin-bottom: 24px; border-radius: 14px; overflow: hidden; background: var(--cv-border); }",
  ".cv-stat { padding: 12px 14px 11px; background: var(--cv-stat-bg); }",
  ".cv-stat-value { font-size: 22px; font-weight: 600; letter-spacing: -0.025em; line-height: 1.15; }",
  ".cv-stat-label { font-size: 11px; color: var(--cv-fg-muted); margin-top: 3px; }",
  ".cv-stat-delta { font-size: 11px; font-weight: 600; margin-left: 4px; }",
  ".cv-stat-value.cv-accent, .cv-accent-text { background: var(--cv-accent-gradient); -webkit-background-clip: text;",
  "  background-clip: text; -webkit-text-fill-color: transparent; color: transparent; }",
  ".cv-up { color: var(--cv-positive); }",
  ".cv-down { color: var(--cv-negative); }",
  ".cv-legend { display: flex; flex-wrap: wrap; gap: 6px 14px; font-size: 11px; color: var(--cv-fg-muted); }",
  ".cv-legend i, .cv-swatch { display: inline-block; width: 8px; height: 8px; border-radius: 2.5px; margin-right: 6px; }",
  "svg { display: block; max-width: 100%; overflow: visible; }",
  "svg text { fill: var(--cv-fg-subtle); font-size: 10.5px; font-variant-numeric: tabular-nums; }",
  ".cv-grid line, line.cv-grid { stroke: var(--cv-grid); shape-rendering: crispEdges; }",
  ".cv-axis line, .cv-axis path { stroke: var(--cv-border); }",
  ".cv-card { padding: 14px 16px; border-radius: 14px; background: var(--cv-surface);",
  "  border: 0.5px solid var(--cv-border); }",
  ".cv-pill { display: inline-flex; padding: 2px 8px; border-radius: 999px; font-size: 11px; font-weight: 600;",
  "  color: #fff; background: var(--cv-accent-gradient); }",
  "table { width: 100%; font-size: 12.5px; border: 0.5px solid var(--cv-border); border-radius: 12px;",
  "  border-collapse: separate; border-spacing: 0; overflow: hidden; }",
  "th, td { padding: 8px 12px; border-bottom: 0.5px solid var(--cv-grid); text-align: left; }",
  "tr:last-child > td, tr:last-child > th { border-bottom: none; }",
  "th { font-size: 11px; font-weight: 600; color: var(--cv-fg-muted); background: var(--cv-surface); white-space: nowrap; }",
  "td.num, th.num { text-align: right; }",
  "code { font: 11.5px var(--cv-mono); padding: 1px 5px; border-radius: 6px; background: var(--cv-surface); }",
  "a { color: var(--cv-accent); text-decoration: none; }",
  ".cv-tooltip { position: fixed; z-index: 100; min-width: 120px; max-width: 280px; padding: 8px 10px;",
  "  border-radius: 11px; font-size: 11.5px; background: var(--cv-tooltip-bg);",
  "  -webkit-backdrop-filter: blur(24px) saturate(1.8); backdrop-filter: blur(24px) saturate(1.8);",
  "  border: 0.5px solid var(--cv-border); box-shadow: 0 8px 24px rgba(0, 0, 0, 0.18); pointer-events: none;",
  "  opacity: 0; transform: translateY(4px) scale(0.98); transition: opacity 0.14s, transform 0.18s; }",
  ".cv-tooltip.is-visible { opacity: 1; transform: none; }",
  ".cv-tooltip-row { display: flex; justify-content: space-between; gap: 12px; }",
  ".cv-tooltip-row span:last-child { font-weight: 600; }",
  ".cv-error { margin-top: 12px; padding: 8px 10px; border-radius: 10px; font: 11px var(--cv-mono);",
  "  color: var(--cv-negative); background: var(--cv-surface); white-space: pre-wrap; }"
].join("\n");

var cvVizReducedMotionStyles =
  "*, *::before, *::after { animation-duration: 0.001s !important; transition-duration: 0.001s !important; }";

function cvVizTheme(tone, dark) {
  var palette = cvVizPalettes[tone + (dark ? "-dark" : "-light")];
  return {
    tone: tone, dark: dark, accent: palette.accent, accent2: palette.accent2,
    series: palette.series.slice(), ramp: palette.ramp.slice()
  };
}

function cvVizThemeStyles(theme) {
  var ink = theme.dark ? "255, 255, 255" : "0, 0, 0";
  var inkAt = function (alpha) { return "rgba(" + ink + ", " + alpha + ")"; };
  var dark = theme.dark;
  var lines = [
    "color-scheme: " + (dark ? "dark" : "light"),
    "--cv-fg: " + inkAt(dark ? 0.92 : 0.88),
    "--cv-fg-muted: " + inkAt(dark ? 0.60 : 0.56),
    "--cv-fg-subtle: " + inkAt(0.42),
    "--cv-grid: " + inkAt(dark ? 0.08 : 0.07),
    "--cv-border: " + inkAt(dark ? 0.13 : 0.11),
    "--cv-surface: " + inkAt(dark ? 0.045 : 0.03),
    "--cv-stat-bg: " + (dark ? "rgb(26, 26, 28)" : "rgb(251, 251, 253)"),
    "--cv-tooltip-bg: " + (dark ? "rgba(40, 40, 44, 0.78)" : "rgba(255, 255, 255, 0.82)"),
    "--cv-accent: " + theme.accent,
    "--cv-accent-2: " + theme.accent2,
    "--cv-accent-gradient: linear-gradient(90deg, " + theme.accent + ", " + theme.accent2 + ")",
    "--cv-positive: " + (dark ? "#32D74B" : "#248A3D"),
    "--cv-negative: " + (dark ? "#FF453A" : "#D70015"),
    "--cv-warning: " + (dark ? "#FFD60A" : "#B25000"),
    "--cv-font: -apple-system, BlinkMacSystemFont, \"SF Pro Text\", \"Helvetica Neue\", system-ui, sans-serif",
    "--cv-mono: ui-monospace, \"SF Mono\", SFMono-Regular, Menlo, monospace"
  ];
  theme.series.forEach(function (colour, i) { lines.push("--cv-series-" + (i + 1) + ": " + colour); });
  theme.ramp.forEach(function (colour, i) { lines.push("--cv-ramp-" + (i + 1) + ": " + colour); });
  return ":root {\n  " + lines.join(";\n  ") + ";\n}";
}

// Runs inside the frame, serialised as text: it must not use anything outside itself.
function cvVizRuntime() {
  "use strict";
  var theme = window.__cvVizTheme || { tone: "blue", dark: true, accent: "#3B8AFF", accent2: "#4CC6FF", series: [], ramp: [] };
  var svgNamespace = "http://www.w3.org/2000/svg";
  var svgTags = ["svg", "g", "path", "rect", "circle", "ellipse", "line", "polyline", "polygon", "text", "tspan",
    "defs", "linearGradient", "radialGradient", "stop", "clipPath", "mask", "pattern", "use", "foreignObject"];
  var lastHeight = -1;

  function report() {
    var body = document.body;
    if (!body) return;
    var height = Math.ceil(Math.max(body.scrollHeight, body.getBoundingClientRect().height));
    if (height === lastHeight) return;
    lastHeight = height;
    window.parent.postMessage({ cvVizHeight: height }, "*");
  }

  function hex(colour) {
    var digits = String(colour).replace("#", "");
    return [0, 2, 4].map(function (at) { return parseInt(digits.substr(at, 2), 16) || 0; });
  }

  function el(tag, attrs, parent) {
    var svg = svgTags.indexOf(tag) >= 0 || (tag === "title" && !!parent && parent.namespaceURI === svgNamespace);
    var node = svg ? document.createElementNS(svgNamespace, tag) : document.createElement(tag);
    Object.keys(attrs || {}).forEach(function (key) {
      var value = attrs[key];
      if (value === null || value === undefined || value === false) return;
      if (key === "text") node.textContent = String(value);
      else if (key === "html") node.innerHTML = String(value);
      else if (key === "style" && typeof value === "object") {
        Object.keys(value).forEach(function (name) {
          if (name.indexOf("--") === 0) node.style.setProperty(name, value[name]);
          else node.style[name] = value[name];
        });
      } else if (key.indexOf("on") === 0 && typeof value === "function") node.addEventListener(key.slice(2), value);
      else node.setAttribute(key, String(value));
    });
    if (parent) parent.appendChild(node);
    return node;
  }

  var tip = null;
  var cv = {
    theme: theme,
    colors: theme.series.slice(),
    color: function (index) {
      var count = theme.series.length;
      if (!count) return theme.accent;
      var i = Math.trunc(Number(index) || 0);
      return theme.series[((i % count) + count) % count];
    },
    css: function (name) {
      return window.getComputedStyle(document.documentElement).getPropertyValue(name).trim();
    },
    ramp: function (t) {
      var stops = theme.ramp || [];
      if (stops.length < 2) return theme.accent;
      var value = Number(t);
      if (isNaN(value)) value = 0;
      value = Math.min(1, Math.max(0, value));
      var position = value * (stops.length - 1);
      var i = Math.min(stops.length - 2, Math.floor(position));
      var f = position - i;
      var a = hex(stops[i]);
      var b = hex(stops[i + 1]);
      return "rgb(" + [0, 1, 2].map(function (c) { return Math.round(a[c] + (b[c] - a[c]) * f); }).join(", ") + ")";
    },
    fmt: function (value, options) {
      var o = options || {};
      if (value === null || value === undefined) return "\u2013";
      var number = Number(value);
      if (isNaN(number)) return "\u2013";
      if (o.percent) {
        return new Intl.NumberFormat(undefined, { style: "percent", maximumFractionDigits: o.digits === undefined ? 0 : o.digits }).format(number);
      }
      var compact = o.compact === undefined ? Math.abs(number) >= 10000 : !!o.compact;
      return new Intl.NumberFormat(undefined, {
        maximumFractionDigits: o.digits === undefined ? 1 : o.digits,
        notation: compact ? "compact" : "standard"
      }).format(number);
    },
    scale: function (domain, range) {
      var d0 = Number(domain[0]), d1 = Number(domain[1]), r0 = Number(range[0]), r1 = Number(range[1]);
      var map = function (v) { return d1 === d0 ? (r0 + r1) / 2 : r0 + (Number(v) - d0) * (r1 - r0) / (d1 - d0); };
      map.invert = function (v) { return r1 === r0 ? d0 : d0 + (Number(v) - r0) * (d1 - d0) / (r1 - r0); };
      return map;
    },
    ticks: function (min, max, count) {
      var n = count === undefined ? 5 : count;
      if (!(max > min)) return [min];
      var raw = (max - min) / n;
      var power = Math.pow(10, Math.floor(Math.log10(raw)));
      var ratio = raw / power;
      var step = power * (ratio >= 7.5 ? 10 : ratio >= 3.5 ? 5 : ratio >= 1.5 ? 2 : 1);
      var ticks = [];
      var first = Math.ceil(min / step);
      for (var k = 0; first * step + k * step <= max + step * 1e-9; k++) ticks.push(Number(((first + k) * step).toFixed(10)));
      return ticks;
    },
    el: el,
    tooltip: {
      show: function (html, event) {
        if (!tip) {
          tip = document.createElement("div");
          tip.className = "cv-tooltip";
          document.body.appendChild(tip);
        }
        tip.innerHTML = html;
        tip.classList.add("is-visible");
        var x = event.clientX + 14;
        if (x + tip.offsetWidth > window.innerWidth - 8) x = event.clientX - 14 - tip.offsetWidth;
        var y = event.clientY - 12 - tip.offsetHeight;
        if (y < 8) y = event.clientY + 16;
        tip.style.left = Math.max(8, x) + "px";
        tip.style.top = y + "px";
      },
      hide: function () {
        if (tip) tip.classList.remove("is-visible");
      }
    },
    resize: report
  };
  window.cv = cv;

  var showError = function (message) {
    var box = document.createElement("div");
    box.className = "cv-error";
    box.textContent = "Visualization error: " + (message || "unknown");
    (document.body || document.documentElement).appendChild(box);
    report();
  };
  window.addEventListener("error", function (event) {
    showError(event.error && event.error.message ? event.error.message : event.message);
  });
  window.addEventListener("unhandledrejection", function (event) {
    showError(event.reason && event.reason.message ? event.reason.message : String(event.reason || ""));
  });
  document.addEventListener("click", function (event) {
    var target = event.target;
    if (target && target.closest && target.closest("a")) event.preventDefault();
  }, true);

  var parsed = function () {
    report();
    if (typeof ResizeObserver === "function" && document.body) new ResizeObserver(report).observe(document.body);
    if (document.fonts && document.fonts.ready) document.fonts.ready.then(report);
  };
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", parsed);
  else parsed();
  window.addEventListener("load", report);
  setTimeout(report, 250);
  setTimeout(report, 1200);
}

// QChar::isSpace's set, so the page finds the same tags as the application's own composer.
function cvIsSpaceCharacter(character) {
  var code = character.charCodeAt(0);
  return (code >= 9 && code <= 13) || code === 32 || code === 0x85 || code === 0xA0 || code === 0x1680 ||
    (code >= 0x2000 && code <= 0x200A) || code === 0x2028 || code === 0x2029 || code === 0x202F ||
    code === 0x205F || code === 0x3000;
}

// The position just after the first start tag <name> or <name ...> (any case), or -1.
function cvAfterStartTag(html, name) {
  for (var at = html.indexOf("<"); at >= 0; at = html.indexOf("<", at + 1)) {
    var nameEnd = at + 1 + name.length;
    if (nameEnd > html.length || html.substr(at + 1, name.length).toLowerCase() !== name) continue;
    if (nameEnd < html.length) {
      var next = html.charAt(nameEnd);
      if (next !== ">" && next !== "/" && !cvIsSpaceCharacter(next)) continue;
    }
    var close = html.indexOf(">", nameEnd);
    return close < 0 ? -1 : close + 1;
  }
  return -1;
}

// The frame's document: the content policy before any byte of the agent's source, then the
// page's prelude right after the source's first head (else html) tag.
function cvComposeVisualizationDocument(source, styles, script) {
  var start = "<!DOCTYPE html><meta http-equiv=\"Content-Security-Policy\" content=\"" + cvFrameContentPolicy + "\">";
  var prelude = "<meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><style>" +
    styles + "</style><script>" + script + "</" + "script>";
  var at = cvAfterStartTag(source, "head");
  if (at < 0) at = cvAfterStartTag(source, "html");
  if (at < 0) return start + "<html><head>" + prelude + "</head><body>" + source + "</body></html>";
  return start + source.slice(0, at) + prelude + source.slice(at);
}

function cvDecodeVisualizationSource(encoded) {
  try {
    var binary = window.atob(encoded);
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch (e) {
    return "";
  }
}

function cvVisualizationTone(figure) {
  var row = figure.closest(".row");
  if (!row) return "blue";
  var rows = Array.prototype.slice.call(cvMessageRows());
  for (var i = rows.indexOf(row); i >= 0; i--) {
    if (rows[i].classList.contains("user")) return rows[i].classList.contains("reasoning-purple") ? "purple" : "blue";
  }
  return "blue";
}

// Light text (relative luminance above one half) means a dark page.
function cvIsLightText(colour) {
  var channels = String(colour).match(/[\d.]+/g);
  if (!channels || channels.length < 3) return false;
  var luminance = (0.2126 * Number(channels[0]) + 0.7152 * Number(channels[1]) + 0.0722 * Number(channels[2])) / 255;
  return luminance > 0.5;
}

function cvVisualizationFrame(figure) {
  for (var child = figure.firstElementChild; child; child = child.nextElementSibling) {
    if (child.tagName === "IFRAME") return child;
  }
  return null;
}

function cvHydrateVisualization(figure) {
  var tone = cvVisualizationTone(figure);
  figure.classList.toggle("cv-viz-purple", tone === "purple");
  if (figure.getAttribute("data-cv-viz-open") === "1" && figure.closest("#cv-streaming-msg")) return;
  var source = cvDecodeVisualizationSource(figure.getAttribute("data-cv-viz-src") || "");
  if (!source.trim()) return;
  var dark = cvIsLightText(window.getComputedStyle(figure).color);
  var signature = tone + (dark ? "-dark" : "-light");
  var frame = cvVisualizationFrame(figure);
  if (frame && figure.getAttribute("data-cv-viz-theme") === signature) return;
  figure.setAttribute("data-cv-viz-theme", signature);
  if (!frame) {
    frame = document.createElement("iframe");
    frame.setAttribute("sandbox", "allow-scripts");
    frame.setAttribute("title", "Visualization");
    frame.setAttribute("scrolling", "no");
    figure.insertBefore(frame, figure.firstChild);
  }
  var theme = cvVizTheme(tone, dark);
  var styles = cvVizThemeStyles(theme) + "\n" + cvVizBaseStyles + "\n@media (prefers-reduced-motion: reduce) {\n" +
    cvVizReducedMotionStyles + "\n}" + (cvPrefersReducedMotion() ? "\n" + cvVizReducedMotionStyles : "");
  var script = "window.__cvVizTheme = " + JSON.stringify(theme).replace(/</g, "\\u003c") + ";\n(" +
    cvVizRuntime.toString() + ")();";
  frame.style.colorScheme = dark ? "dark" : "light";
  frame.srcdoc = cvComposeVisualizationDocument(source, styles, script);
}

function cvBindVisualizations(root) {
  cvElementsUnder(root, ".cv-viz", true).forEach(function (figure) {
    if (!cvVisualizationFrame(figure)) cvHydrateVisualization(figure);
  });
}

function cvApplyVisualizationHeight(figure, frame, reported) {
  var height = Math.min(4000, Math.max(40, Math.ceil(reported)));
  if (figure.classList.contains("is-ready")) {
    frame.style.height = height + "px";
    return;
  }
  figure.style.height = figure.getBoundingClientRect().height + "px";
  figure.classList.add("is-settling");
  frame.style.height = height + "px";
  figure.classList.add("is-ready");
  void figure.offsetHeight;
  var style = window.getComputedStyle(figure);
  var border = (parseFloat(style.borderTopWidth) || 0) + (parseFloat(style.borderBottomWidth) || 0);
  figure.style.height = height + border + "px";
  setTimeout(function () {
    figure.style.height = "";
    figure.classList.remove("is-settling");
    cvScheduleSiriBackdropUpdate();
  }, 520);
}

function cvBindVisualizationMessages() {
  window.addEventListener("message", function (event) {
    var data = event.data;
    if (!data || typeof data !== "object" || typeof data.cvVizHeight !== "number" || !isFinite(data.cvVizHeight)) return;
    var frames = document.querySelectorAll(".cv-viz > iframe");
    for (var i = 0; i < frames.length; i++) {
      if (frames[i].contentWindow === event.source) {
        cvApplyVisualizationHeight(frames[i].parentNode, frames[i], data.cvVizHeight);
        return;
      }
    }
  });
  if (window.matchMedia) {
    var scheme = window.matchMedia("(prefers-color-scheme: dark)");
    var rehydrate = function () { document.querySelectorAll(".cv-viz").forEach(cvHydrateVisualization); };
    if (scheme.addEventListener) scheme.addEventListener("change", rehydrate);
    else if (scheme.addListener) scheme.addListener(rehydrate);
  }
}

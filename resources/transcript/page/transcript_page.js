"use strict";
// The transcript page's script: the reading position (follow the bottom, or stay where the user
// reads), the streaming row's patch and the scroll reports. The builder writes values into the
// {{cv:NAME}} slots (each once): restored-scroll-state, composer-inset, auto-scroll-on-load.
var cvRestoredScrollState = {{cv:restored-scroll-state}};
var composerInset = {{cv:composer-inset}};
var cvShouldAutoScrollOnLoad = {{cv:auto-scroll-on-load}};
var cvScrollMode = "bottom-follow";
var cvProgrammaticScroll = false;

function cvPost(name, body) {
  try {
    var handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers[name];
    if (handler) handler.postMessage(body);
  } catch (e) {}
}

function cvScroller() {
  return document.scrollingElement || document.documentElement;
}

function cvIsNearBottom(threshold) {
  var el = cvScroller();
  return el.scrollHeight - el.scrollTop - window.innerHeight <= threshold;
}

function cvReducedMotion() {
  return window.matchMedia && window.matchMedia("(prefers-reduced-motion: reduce)").matches;
}

function cvScrollTo(top, smooth) {
  cvProgrammaticScroll = true;
  window.scrollTo({ top: top, behavior: smooth && !cvReducedMotion() ? "smooth" : "auto" });
  requestAnimationFrame(function () { cvProgrammaticScroll = false; });
}

function cvScrollToBottom(smooth) {
  cvScrollMode = "bottom-follow";
  cvScrollTo(cvScroller().scrollHeight, smooth);
}

function cvRowIntersectsViewport(row) {
  var rect = row.getBoundingClientRect();
  return rect.bottom > 0 && rect.top < window.innerHeight;
}

function cvPostScrollState(isPinnedToBottom) {
  var rows = document.querySelectorAll(".row[data-message-id]");
  var latest = rows.length ? rows[rows.length - 1] : null;
  var visibleAnchor = null;
  if (cvScrollMode === "manual") {
    for (var i = 0; i < rows.length; i++) {
      if (cvRowIntersectsViewport(rows[i])) { visibleAnchor = rows[i]; break; }
    }
  }
  var scrollTop = cvScroller().scrollTop;
  cvPost("cvScrollState", {
    isPinnedToBottom: isPinnedToBottom,
    isLatestMessageVisible: latest ? cvRowIntersectsViewport(latest) : true,
    mode: cvScrollMode,
    scrollTop: scrollTop,
    anchorMessageID: "",
    visibleAnchorMessageID: visibleAnchor ? visibleAnchor.getAttribute("data-message-id") : null,
    visibleAnchorOffset: visibleAnchor ? visibleAnchor.offsetTop - scrollTop : null,
    protectedScrollTop: null
  });
}

function cvNotifyScrollState() {
  cvPostScrollState(cvScrollMode === "bottom-follow" && cvIsNearBottom(120));
}

// The streaming row takes the new row's attributes and content in place: the element stays, so
// what holds on to it (focus, the reader's selection elsewhere, observers) is kept.
function cvPatchStreamingMessage(html) {
  var current = document.getElementById("cv-streaming-msg");
  var template = document.createElement("template");
  template.innerHTML = String(html).trim();
  var next = template.content.firstElementChild;
  if (!current || !next) return;
  Array.prototype.slice.call(current.attributes).forEach(function (attribute) {
    if (!next.hasAttribute(attribute.name)) current.removeAttribute(attribute.name);
  });
  Array.prototype.slice.call(next.attributes).forEach(function (attribute) {
    if (current.getAttribute(attribute.name) !== attribute.value) current.setAttribute(attribute.name, attribute.value);
  });
  if (current.innerHTML !== next.innerHTML) current.innerHTML = next.innerHTML;
}

function cvCaptureStreamingPatchScrollState() {
  return { mode: cvScrollMode, nearBottom: cvIsNearBottom(120) };
}

function cvApplyStreamingPatchScrollPolicy(snapshot) {
  if (snapshot && snapshot.mode === "bottom-follow" && snapshot.nearBottom) cvScrollToBottom(false);
}

(function () {
  var reportQueued = false;
  window.addEventListener("scroll", function () {
    if (!cvProgrammaticScroll) cvScrollMode = cvIsNearBottom(120) ? "bottom-follow" : "manual";
    if (reportQueued) return;
    reportQueued = true;
    requestAnimationFrame(function () {
      reportQueued = false;
      cvNotifyScrollState();
    });
  }, { passive: true });

  var restored = cvRestoredScrollState;
  if (restored && typeof restored.scrollTop === "number" && restored.mode !== "bottom-follow") {
    cvScrollMode = restored.mode;
    cvScrollTo(restored.scrollTop, false);
  } else if (cvShouldAutoScrollOnLoad) {
    cvScrollToBottom(false);
  }
})();

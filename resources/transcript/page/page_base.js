// What every part of the page script uses: the messages to the application, the motion
// preference and the effects the window can draw. Under reduced motion (the desktop's wish, which
// the application writes into the root element as data-cv-reduce-motion, or the engine's own media
// query) the root carries class cv-reduce-motion, and every animation of the page shows its end
// state at once. Where the window draws without a GPU (data-cv-plain-effects) the root carries class
// cv-plain-effects, and the animations of a streaming answer fade without filters or 3D transforms.

function cvPost(name, body) {
  try {
    var handlers = window.webkit && window.webkit.messageHandlers;
    var handler = handlers ? handlers[name] : null;
    if (handler && typeof handler.postMessage === "function") handler.postMessage(body);
  } catch (e) {}
}

var cvReducedMotionQuery = window.matchMedia ? window.matchMedia("(prefers-reduced-motion: reduce)") : null;
var cvApplicationPrefersReducedMotion =
  document.documentElement.getAttribute("data-cv-reduce-motion") === "true";

function cvPrefersReducedMotion() {
  return document.documentElement.classList.contains("cv-reduce-motion");
}

function cvSyncReducedMotion() {
  var reduce = cvApplicationPrefersReducedMotion || !!(cvReducedMotionQuery && cvReducedMotionQuery.matches);
  var changed = reduce !== cvPrefersReducedMotion();
  document.documentElement.classList.toggle("cv-reduce-motion", reduce);
  if (changed && typeof window.cvBindThinkingOrbs === "function") window.cvBindThinkingOrbs(document);
}

// The application's answer changed while the page is shown.
function cvSetReducedMotion(reduce) {
  cvApplicationPrefersReducedMotion = reduce === true;
  cvSyncReducedMotion();
}

function cvUsesPlainEffects() {
  return document.documentElement.classList.contains("cv-plain-effects");
}

// The application's answer changed while the page is shown.
function cvSetPlainEffects(plain) {
  document.documentElement.classList.toggle("cv-plain-effects", plain === true);
}

cvSetPlainEffects(document.documentElement.getAttribute("data-cv-plain-effects") === "true");
cvSyncReducedMotion();
if (cvReducedMotionQuery) {
  if (cvReducedMotionQuery.addEventListener) cvReducedMotionQuery.addEventListener("change", cvSyncReducedMotion);
  else if (cvReducedMotionQuery.addListener) cvReducedMotionQuery.addListener(cvSyncReducedMotion);
}


// The page's work for the next animation frame, done in one callback in two phases: every task's
// reads of the layout first, then the writes they returned, so the frame lays the page out once for
// all of them instead of once for each. A task is named: asked for twice before the frame, it runs
// once. A task asked for while the frame's reads run joins them.
var cvFrameTasks = [];
var cvFrameRequest = 0;

// Runs `read` in the next frame's read phase; a function it returns runs in the write phase.
function cvInNextFrame(name, read) {
  for (var i = 0; i < cvFrameTasks.length; i++) {
    if (cvFrameTasks[i].name === name && !cvFrameTasks[i].done) return;
  }
  cvFrameTasks.push({ name: name, read: read, done: false });
  if (!cvFrameRequest) cvFrameRequest = window.requestAnimationFrame(cvRunFrameTasks);
}

function cvRunFrameTasks() {
  var tasks = cvFrameTasks;
  var writes = [];
  for (var i = 0; i < tasks.length; i++) {
    tasks[i].done = true;
    try {
      var write = tasks[i].read();
      if (typeof write === "function") writes.push(write);
    } catch (e) {}
  }
  cvFrameTasks = [];
  cvFrameRequest = 0;
  for (var w = 0; w < writes.length; w++) {
    try {
      writes[w]();
    } catch (e) {}
  }
}

// The reading position. A small state machine decides for every content change and every gesture
// whether the page follows the newest content, holds the reader's place or leaves the scroll
// alone, so a content change never passes for a gesture: status lines may follow, a streaming
// answer holds still under the reader, and any manual scroll wins at once. Positions are CSS pixels
// of the page's own vertical scroll.
//
//   bottom-follow   follows the end of the content while the reader is near it
//   turn-follow     a new turn sits near the top; content below it comes into view, never upward
//   reading-locked  an answer streams in; the page holds the protected offset
//   manual          the reader scrolled; content changes never move the page
//
// The application keeps the last restorable state (not bottom-follow) and writes it into the next
// render's cvRestoredScrollState.

var cvRestoredScrollState = {{cv:restored-scroll-state}};
var cvShouldAutoScrollOnLoad = {{cv:auto-scroll-on-load}};

var cvNearBottomThreshold = 120;
var cvScrollMode = "bottom-follow";
var cvLastTrackedScrollTop = 0;
var cvTurnAnchor = null; // { messageID, scrollTop }
var cvProtectedReadingScrollTop = null;
var cvScrolledSinceNotify = false;
var cvDidBindScrollStateTracking = false;
var cvStreamingResizeObserver = null;
var cvLastObservedStreamingHeight = 0;
var cvDidStagePendingTurn = false;
var cvDidRestoreScrollState = false;
var cvLastViewportHeight = 0;
var cvReadingPlace = null; // { element, messageID, fraction, atEnd }

function cvFiniteNumber(value) {
  return typeof value === "number" && isFinite(value);
}

function cvCurrentScrollTop() {
  var root = document.documentElement;
  return window.scrollY || window.pageYOffset || (root && root.scrollTop) || 0;
}

function cvViewportHeight() {
  return window.innerHeight || (document.documentElement && document.documentElement.clientHeight) || 0;
}

function cvDocumentHeight() {
  var body = document.body ? document.body.scrollHeight : 0;
  var root = document.documentElement ? document.documentElement.scrollHeight : 0;
  return Math.max(body, root);
}

function cvBodyBottomPadding() {
  if (!document.body) return 0;
  var padding = parseFloat(window.getComputedStyle(document.body).paddingBottom);
  return isFinite(padding) ? padding : 0;
}

function cvElementLayoutTop(element) {
  var top = 0;
  for (var node = element; node; node = node.offsetParent) top += node.offsetTop || 0;
  return top;
}

function cvDistanceFromBottom() {
  return Math.max(0, cvDocumentHeight() - cvCurrentScrollTop() - cvViewportHeight());
}

function cvIsNearBottom(threshold) {
  return cvDistanceFromBottom() <= (cvFiniteNumber(threshold) ? threshold : cvNearBottomThreshold);
}

// The transcript's own children that match `selector`, in order: the rows and the separators between
// them, found without visiting what the rows hold (a long answer holds thousands of elements).
function cvTranscriptChildren(selector) {
  var transcript = document.querySelector(".transcript");
  var found = [];
  for (var node = transcript ? transcript.firstElementChild : null; node; node = node.nextElementSibling) {
    if (node.matches(selector)) found.push(node);
  }
  return found;
}

function cvMessageRows() {
  return cvTranscriptChildren(".row[data-message-id]");
}

function cvLastMessageRow() {
  var transcript = document.querySelector(".transcript");
  for (var node = transcript ? transcript.lastElementChild : null; node; node = node.previousElementSibling) {
    if (node.matches(".row[data-message-id]")) return node;
  }
  return null;
}

function cvIntersectsViewport(element) {
  var rect = element.getBoundingClientRect();
  return rect.bottom > 0 && rect.top < cvViewportHeight();
}

function cvIsLatestMessageVisible() {
  var latest = cvLastMessageRow();
  return !latest || cvIntersectsViewport(latest);
}

function cvTurnSpacer() {
  return document.getElementById("cv-turn-scroll-spacer");
}

function cvRealContentBottom() {
  var spacer = cvTurnSpacer();
  if (spacer) return cvElementLayoutTop(spacer);
  var transcript = document.querySelector(".transcript");
  return transcript ? cvElementLayoutTop(transcript) + transcript.offsetHeight : 0;
}

function cvLatestContentScrollTarget() {
  var target = cvRealContentBottom() + cvBodyBottomPadding() - cvViewportHeight();
  var highest = Math.max(0, cvDocumentHeight() - cvViewportHeight());
  return Math.min(Math.max(target, 0), highest);
}

function cvTurnAnchorInset() {
  return Math.min(138, Math.max(118, cvViewportHeight() * 0.105));
}

function cvFindMessageRow(messageID) {
  if (!messageID) return null;
  var rows = cvMessageRows();
  for (var i = 0; i < rows.length; i++) {
    if (rows[i].getAttribute("data-message-id") === messageID) return rows[i];
  }
  return null;
}

function cvStreamingRowHoldsAnswer() {
  var row = document.getElementById("cv-streaming-msg");
  return !!(row && row.querySelector(".cv-assistant-response"));
}

function cvScrollAtOnce(top) {
  window.scrollTo({ top: Math.max(0, cvFiniteNumber(top) ? top : 0), left: 0, behavior: "auto" });
}

// The first message row that shows in the viewport, with its layout top's distance from the
// scroll offset: a restore puts the same message at the same place after history was prepended.
function cvVisibleReadingAnchor() {
  if (cvScrollMode !== "manual") return null;
  var rows = cvMessageRows();
  for (var i = 0; i < rows.length; i++) {
    if (cvIntersectsViewport(rows[i])) {
      return {
        messageID: rows[i].getAttribute("data-message-id"),
        offset: cvElementLayoutTop(rows[i]) - cvCurrentScrollTop()
      };
    }
  }
  return null;
}

function cvPostScrollState(isPinnedToBottom) {
  var anchor = cvVisibleReadingAnchor();
  cvPost("cvScrollState", {
    isPinnedToBottom: isPinnedToBottom,
    isLatestMessageVisible: cvIsLatestMessageVisible(),
    mode: cvScrollMode,
    scrollTop: cvCurrentScrollTop(),
    anchorMessageID: cvTurnAnchor ? cvTurnAnchor.messageID : "",
    visibleAnchorMessageID: anchor ? anchor.messageID : null,
    visibleAnchorOffset: anchor ? anchor.offset : null,
    atEnd: !!(cvReadingPlace && cvReadingPlace.atEnd),
    protectedScrollTop: cvFiniteNumber(cvProtectedReadingScrollTop) ? cvProtectedReadingScrollTop : null
  });
}

function cvNotifyScrollState() {
  cvCaptureReadingPlace();
  cvPostScrollState(cvScrollMode === "bottom-follow" && cvIsNearBottom(cvNearBottomThreshold));
}

// How far below the view's top the reading place is taken.
var cvReadingPlaceProbe = 12;

// The place the reader reads, in terms of the content rather than of pixels, so it survives the
// lines wrapping anew when the view's width changes: the element at the view's top (inside the
// transcript), how far down into it the view's top lies, and whether the content's end is in view.
function cvCaptureReadingPlace() {
  var top = cvCurrentScrollTop();
  var place = { element: null, messageID: "", fraction: 0, atEnd: cvLatestContentScrollTarget() - top <= 2 };
  var transcript = document.querySelector(".transcript");
  if (transcript) {
    var bounds = transcript.getBoundingClientRect();
    var hit = document.elementFromPoint(bounds.left + bounds.width / 2, cvReadingPlaceProbe);
    var element = hit && transcript.contains(hit) && hit !== transcript ? hit : null;
    // A word's inline element splits over lines as they wrap anew: its block holds the place.
    while (element && element.parentElement !== transcript &&
           window.getComputedStyle(element).display.indexOf("inline") === 0)
      element = element.parentElement;
    var row = element ? element.closest(".row[data-message-id]") : null;
    if (!row) {
      var rows = cvMessageRows();
      for (var i = 0; i < rows.length && !row; i++) {
        var box = rows[i].getBoundingClientRect();
        if (box.bottom > cvReadingPlaceProbe) row = rows[i];
      }
      element = row;
    }
    if (element) {
      var rect = element.getBoundingClientRect();
      place.element = element;
      place.messageID = row ? row.getAttribute("data-message-id") || "" : "";
      place.fraction = rect.height > 0 ? (cvReadingPlaceProbe - rect.top) / rect.height : 0;
    }
  }
  cvReadingPlace = place;
}

// Puts the captured place back at the view's top (its element, or its message row when a patch
// replaced the element), and scrolls further down when the content's end was in view.
function cvRestoreReadingPlace(place) {
  if (!place) return;
  var element = place.element && place.element.isConnected ? place.element : cvFindMessageRow(place.messageID);
  if (element) {
    var rect = element.getBoundingClientRect();
    var fraction = element === place.element ? place.fraction : 0;
    var shift = rect.top + fraction * rect.height - cvReadingPlaceProbe;
    if (Math.abs(shift) >= 1) cvScrollAtOnce(cvCurrentScrollTop() + shift);
  }
  if (place.atEnd) cvScrollLatestContentIntoView(false);
}

// The scroll state is told to the window once a frame at most, in the frame's read phase: a
// streaming patch, the row's growth it sets off and the scroll that follows each ask for it.
function cvRequestScrollStateNotify() {
  cvInNextFrame("scroll-state", cvNotifyFrameScrollState);
}

// A scroll since the last notice: a reader who scrolled back to the newest content follows it again.
function cvScheduleScrollStateNotify() {
  cvScrolledSinceNotify = true;
  cvRequestScrollStateNotify();
}

function cvNotifyFrameScrollState() {
  if (cvScrolledSinceNotify) {
    cvScrolledSinceNotify = false;
    var top = cvCurrentScrollTop();
    if (cvScrollMode === "manual" && top > cvLastTrackedScrollTop) {
      var nearTarget = Math.abs(top - cvLatestContentScrollTarget()) <= 18;
      if (nearTarget || cvDistanceFromBottom() <= 2) {
        if (cvStreamingRowHoldsAnswer()) cvScrollMode = "bottom-follow";
        else if (cvTurnAnchor) cvScrollMode = "turn-follow";
        else cvScrollMode = "bottom-follow";
      }
    }
    cvLastTrackedScrollTop = top;
  }
  cvNotifyScrollState();
}

function cvClearTurnAnchor() {
  cvTurnAnchor = null;
  cvProtectedReadingScrollTop = null;
  var spacer = cvTurnSpacer();
  if (spacer) spacer.style.height = "0px";
}

function cvScrollToBottom(animated) {
  cvScrollMode = "bottom-follow";
  cvClearTurnAnchor();
  var smooth = animated === true && !cvPrefersReducedMotion();
  window.scrollTo({ top: cvDocumentHeight(), left: 0, behavior: smooth ? "smooth" : "auto" });
}

function cvMarkManualScrollIntent(event) {
  if (cvScrollMode === "manual") return;
  var wheelDown = !!event && event.type === "wheel" && event.deltaY > 0;
  if (wheelDown && cvDistanceFromBottom() <= 1) {
    if (cvScrollMode === "reading-locked") {
      cvScrollMode = "bottom-follow";
      cvNotifyScrollState();
    }
    return;
  }
  cvLastTrackedScrollTop = cvCurrentScrollTop();
  cvScrollMode = "manual";
  cvNotifyScrollState();
}

function cvUpdateTurnAnchorGeometry() {
  if (!cvTurnAnchor) return false;
  var row = cvFindMessageRow(cvTurnAnchor.messageID);
  if (!row) return false;
  cvTurnAnchor.scrollTop = Math.max(0, cvElementLayoutTop(row) - cvTurnAnchorInset());
  return true;
}

function cvRefreshTurnSpacer() {
  var spacer = cvTurnSpacer();
  if (!spacer) return;
  var required = 0;
  if (cvTurnAnchor) {
    var viewport = cvViewportHeight();
    var base = Math.max(viewport, cvElementLayoutTop(spacer) + cvBodyBottomPadding());
    var target = cvTurnAnchor.scrollTop;
    if (cvFiniteNumber(cvProtectedReadingScrollTop)) target = Math.max(target, cvProtectedReadingScrollTop);
    required = Math.max(0, Math.ceil(target + viewport + 2 - base));
  }
  var current = parseFloat(spacer.style.height) || 0;
  if (Math.abs(required - current) >= 1) spacer.style.height = required + "px";
}

function cvRestoreProtectedReadingPosition(fallbackScrollTop) {
  if (cvFiniteNumber(cvProtectedReadingScrollTop)) cvScrollAtOnce(cvProtectedReadingScrollTop);
  else if (cvTurnAnchor) cvScrollAtOnce(cvTurnAnchor.scrollTop);
  else cvScrollAtOnce(fallbackScrollTop);
}

function cvScrollLatestContentIntoView(allowUpwardAdjustment) {
  var target = cvLatestContentScrollTarget();
  var current = cvCurrentScrollTop();
  if (target - current > 1 || (allowUpwardAdjustment && Math.abs(target - current) > 1)) cvScrollAtOnce(target);
}

function cvContentBoxHeight(element) {
  var height = element.getBoundingClientRect().height;
  if (height > 0 || !element.firstChild) return height;
  // An element displayed as contents has no box of its own: measure what it holds.
  var range = document.createRange();
  range.selectNodeContents(element);
  return range.getBoundingClientRect().height;
}

// The streaming row's measures. The patch policy needs only whether an answer is present: with
// `withTextAndHeights` false the text lengths and heights (a pass over a long answer) stay 0.
function cvStreamingContentMetrics(withTextAndHeights) {
  var measure = withTextAndHeights !== false;
  var metrics = { rowHeight: 0, rowTextLength: 0, responsePresent: false, responseHeight: 0, responseTextLength: 0 };
  var row = document.getElementById("cv-streaming-msg");
  if (!row) return metrics;
  var response = row.querySelector(".cv-assistant-response");
  metrics.responsePresent = !!response;
  if (!measure) return metrics;
  metrics.rowHeight = row.getBoundingClientRect().height;
  metrics.rowTextLength = (row.textContent || "").trim().length;
  if (response) {
    metrics.responseHeight = cvContentBoxHeight(response);
    metrics.responseTextLength = (response.textContent || "").trim().length;
  }
  return metrics;
}

function cvCaptureStreamingPatchScrollState() {
  var snapshot = cvStreamingContentMetrics(false);
  snapshot.scrollTop = cvCurrentScrollTop();
  snapshot.wasNearBottom = cvIsNearBottom(cvNearBottomThreshold);
  snapshot.scrollMode = cvScrollMode;
  return snapshot;
}

function cvLockReadingAt(scrollTop) {
  cvScrollMode = "reading-locked";
  cvProtectedReadingScrollTop = Math.max(0, scrollTop);
  cvRefreshTurnSpacer();
  cvRestoreProtectedReadingPosition(scrollTop);
}

function cvApplyStreamingPatchScrollPolicy(snapshot) {
  var before = snapshot || cvCaptureStreamingPatchScrollState();
  var after = cvStreamingContentMetrics(false);
  cvRefreshTurnSpacer();
  if (cvScrollMode === "manual") {
    cvRequestScrollStateNotify();
    return;
  }
  if (cvScrollMode === "reading-locked") {
    cvRestoreProtectedReadingPosition(before.scrollTop);
    cvRequestScrollStateNotify();
    return;
  }
  var answerAppeared = !before.responsePresent && after.responsePresent;
  if (answerAppeared || (cvScrollMode === "turn-follow" && after.responsePresent)) {
    cvLockReadingAt(before.scrollTop);
    cvRequestScrollStateNotify();
    return;
  }
  if (cvScrollMode === "turn-follow") cvScrollLatestContentIntoView(false);
  else if (cvScrollMode === "bottom-follow" && before.wasNearBottom) cvScrollLatestContentIntoView(true);
  cvRequestScrollStateNotify();
}

function cvHandleStreamingResize() {
  var row = document.getElementById("cv-streaming-msg");
  var height = row ? row.getBoundingClientRect().height : 0;
  var growth = height - cvLastObservedStreamingHeight;
  cvLastObservedStreamingHeight = height;
  cvRefreshTurnSpacer();
  if (cvScrollMode === "manual") {
    cvRequestScrollStateNotify();
    return;
  }
  if (cvScrollMode === "reading-locked") {
    cvRestoreProtectedReadingPosition(cvCurrentScrollTop());
  } else if (cvScrollMode === "turn-follow") {
    if (cvStreamingRowHoldsAnswer()) cvLockReadingAt(cvCurrentScrollTop());
    else if (growth > 1) cvScrollLatestContentIntoView(false);
  } else if (cvScrollMode === "bottom-follow" && growth > 1) {
    cvScrollLatestContentIntoView(true);
  }
  cvRequestScrollStateNotify();
}

function cvBindStreamingResizeObserver() {
  var row = document.getElementById("cv-streaming-msg");
  if (!row || typeof window.ResizeObserver !== "function") return;
  if (cvStreamingResizeObserver) cvStreamingResizeObserver.disconnect();
  cvLastObservedStreamingHeight = row.getBoundingClientRect().height;
  cvStreamingResizeObserver = new ResizeObserver(function () {
    cvInNextFrame("streaming-resize", cvHandleStreamingResize);
  });
  cvStreamingResizeObserver.observe(row);
}

function cvIsEditableTarget(target) {
  return !!(target && target.closest &&
    target.closest('input, textarea, select, [contenteditable="true"]'));
}

var cvScrollingKeys = { ArrowUp: true, ArrowDown: true, PageUp: true, PageDown: true, Home: true, End: true, " ": true };

function cvBindScrollStateTracking() {
  if (cvDidBindScrollStateTracking) return;
  cvDidBindScrollStateTracking = true;
  window.addEventListener("scroll", cvScheduleScrollStateNotify, { passive: true });
  window.addEventListener("wheel", cvMarkManualScrollIntent, { passive: true });
  window.addEventListener("touchstart", cvMarkManualScrollIntent, { passive: true });
  window.addEventListener("pointerdown", function (event) {
    var width = (document.documentElement && document.documentElement.clientWidth) || window.innerWidth;
    if (event.clientX >= width - 18) cvMarkManualScrollIntent(event);
  }, { passive: true });
  document.addEventListener("keydown", function (event) {
    if (cvScrollingKeys[event.key] && !cvIsEditableTarget(event.target)) cvMarkManualScrollIntent(event);
  }, true);
  cvLastViewportHeight = cvViewportHeight();
  window.addEventListener("resize", function () {
    // The browser keeps the scroll offset as the view changes, while the content under it moves:
    // shorter (a terminal docked under the chat, a smaller window), the last lines would lie under
    // the composer; narrower or wider (a panel opened beside the chat), the lines wrap anew and
    // the offset shows other text. The reader keeps the place read before: at the end, the end;
    // elsewhere, the same text at the view's top. A locked reading position moves with it.
    var shrunkBy = Math.max(0, cvLastViewportHeight - cvViewportHeight());
    cvLastViewportHeight = cvViewportHeight();
    var place = cvReadingPlace;
    if (cvTurnAnchor) {
      cvUpdateTurnAnchorGeometry();
      cvRefreshTurnSpacer();
    }
    if (place) {
      cvRestoreReadingPlace(place);
    } else if (!cvTurnAnchor && cvScrollMode === "bottom-follow" && cvDistanceFromBottom() <= shrunkBy + 2) {
      cvScrollAtOnce(cvDocumentHeight());
    }
    if (cvScrollMode === "reading-locked") {
      cvProtectedReadingScrollTop = cvCurrentScrollTop();
      cvRefreshTurnSpacer();
    }
    cvLastTrackedScrollTop = cvCurrentScrollTop();
    cvCaptureReadingPlace();
    cvScheduleScrollStateNotify();
  });
}

function cvStagePendingTurn() {
  var transcript = document.querySelector(".transcript");
  var messageID = transcript ? transcript.getAttribute("data-cv-turn-anchor-message-id") || "" : "";
  if (!cvFindMessageRow(messageID)) return false;
  cvTurnAnchor = { messageID: messageID, scrollTop: 0 };
  cvUpdateTurnAnchorGeometry();
  cvScrollMode = cvStreamingRowHoldsAnswer() ? "reading-locked" : "turn-follow";
  cvProtectedReadingScrollTop = cvTurnAnchor.scrollTop;
  cvRefreshTurnSpacer();
  cvRestoreProtectedReadingPosition(cvCurrentScrollTop());
  return true;
}

function cvRestoreSavedScrollState(state) {
  if (!state || typeof state !== "object") return false;
  var mode = state.mode;
  if (mode !== "turn-follow" && mode !== "reading-locked" && mode !== "manual") return false;
  if (state.scrollTop === null || typeof state.scrollTop === "boolean") return false;
  var offset = Number(state.scrollTop);
  if (!isFinite(offset)) return false;

  cvTurnAnchor = null;
  if (typeof state.anchorMessageID === "string" && cvFindMessageRow(state.anchorMessageID)) {
    cvTurnAnchor = { messageID: state.anchorMessageID, scrollTop: 0 };
    cvUpdateTurnAnchorGeometry();
  }
  if (mode === "manual" && typeof state.visibleAnchorMessageID === "string" &&
      cvFiniteNumber(state.visibleAnchorOffset)) {
    var visible = cvFindMessageRow(state.visibleAnchorMessageID);
    if (visible) offset = Math.max(0, cvElementLayoutTop(visible) - state.visibleAnchorOffset);
  }
  // A reader who had the content's end in view sees the end again: the pixels above it are another
  // page's when the width changed in between (a panel opened beside the chat while the page reloaded).
  var atEnd = state.atEnd === true;
  offset = atEnd ? cvLatestContentScrollTarget() : Math.max(0, offset);
  if (mode === "reading-locked")
    cvProtectedReadingScrollTop = !atEnd && cvFiniteNumber(state.protectedScrollTop) ? state.protectedScrollTop : offset;
  else if (mode === "turn-follow") cvProtectedReadingScrollTop = offset;
  else cvProtectedReadingScrollTop = null;
  cvScrollMode = mode;
  cvLastTrackedScrollTop = offset;
  cvRefreshTurnSpacer();
  cvScrollAtOnce(offset);
  return true;
}

// The end of the page's start: the reading position of a new page (after the bindings and the
// entry animation are set up). `afterTwoFrames` runs once the turn geometry has settled.
function cvStartScrollModel(afterTwoFrames) {
  cvBindScrollStateTracking();
  cvDidStagePendingTurn = cvStagePendingTurn();
  if (!cvDidStagePendingTurn) cvDidRestoreScrollState = cvRestoreSavedScrollState(cvRestoredScrollState);
  cvBindStreamingResizeObserver();
  if (cvShouldAutoScrollOnLoad === true && !cvDidStagePendingTurn && !cvDidRestoreScrollState) cvScrollToBottom(false);
  var settle = function () {
    if ((cvDidStagePendingTurn || cvDidRestoreScrollState) && cvTurnAnchor && cvScrollMode !== "manual") {
      cvUpdateTurnAnchorGeometry();
      cvRefreshTurnSpacer();
      cvRestoreProtectedReadingPosition(cvCurrentScrollTop());
    }
  };
  window.requestAnimationFrame(function () {
    settle();
    window.requestAnimationFrame(function () {
      settle();
      if (afterTwoFrames) afterTwoFrames();
    });
  });
  cvNotifyScrollState();
}

// The page's widgets and what it asks the application to draw over it: attachment images and the
// lightbox, long-message cards, subagent chips, the reasoning and changes pills with their
// outside dismissal, the live worked timers, the height of the response backdrop, and the two
// presentation effects the application orders (the seismic first message and the presentation
// entrance). Every binder may run twice over the same elements: each element is bound once.

window.cvReasoningPopoverPresented = false;
window.cvChangesPopoverPresented = false;
var cvLastReportedBackdropHeight = -1;
var cvBackdropFrame = 0;
var cvPresentationReleased = false;

function cvElementsUnder(root, selector, includeRoot) {
  if (!root || !root.querySelectorAll) return [];
  var found = Array.prototype.slice.call(root.querySelectorAll(selector));
  if (includeRoot && cvIsElement(root) && root.matches(selector)) found.unshift(root);
  return found;
}

// Binds `bind` to every matching element not bound before; `flag` is the element's own mark.
function cvBindEach(root, selector, includeRoot, flag, bind) {
  cvElementsUnder(root, selector, includeRoot).forEach(function (element) {
    if (element[flag]) return;
    element[flag] = true;
    bind(element);
  });
}

function cvIsActivationKey(event) {
  return event.key === "Enter" || event.key === " " || event.key === "Spacebar";
}

// Click, Enter and space on an element, with the default action and propagation stopped.
function cvOnActivate(element, action) {
  element.addEventListener("click", function (event) {
    event.preventDefault();
    event.stopPropagation();
    action(event);
  });
  element.addEventListener("keydown", function (event) {
    if (!cvIsActivationKey(event)) return;
    event.preventDefault();
    event.stopPropagation();
    action(event);
  });
}

// Lightbox.

// The lightbox shows the picture as large as the view lets it (a small picture is enlarged): the
// larger preview is never smaller than its card in the transcript.
function cvFitLightboxImage(image) {
  var width = image.naturalWidth;
  var height = image.naturalHeight;
  if (!width || !height) return;
  var scale = Math.min(0.92 * window.innerWidth / width, 0.92 * window.innerHeight / height);
  image.style.width = Math.max(1, Math.floor(width * scale)) + "px";
  image.style.height = Math.max(1, Math.floor(height * scale)) + "px";
}

function cvOpenLightbox(source) {
  var box = document.getElementById("lightbox");
  var image = document.getElementById("lightbox-img");
  if (image) {
    if (!image.__cvFitsOnLoad) {
      image.__cvFitsOnLoad = true;
      image.addEventListener("load", function () { cvFitLightboxImage(image); });
    }
    image.style.width = "";
    image.style.height = "";
    image.setAttribute("src", source || "");
    if (image.complete) cvFitLightboxImage(image);
  }
  if (box) box.classList.add("open");
  cvPost("cvLightbox", true);
}

function cvCloseLightbox() {
  var box = document.getElementById("lightbox");
  var image = document.getElementById("lightbox-img");
  if (box) box.classList.remove("open");
  if (image) image.setAttribute("src", "");
  cvPost("cvLightbox", false);
  cvClearSubagentHover();
}

function cvBindImageClicks(root) {
  cvBindEach(root, ".attachment-image", true, "__cvImageBound", function (image) {
    image.addEventListener("click", function (event) {
      event.stopPropagation();
      cvOpenLightbox(image.getAttribute("src"));
    });
  });
}

// Long-message cards.

function cvBindLongMessageCards(root) {
  cvBindEach(root, '[data-cv-long-message="1"]', true, "__cvLongMessageBound", function (card) {
    // The card is the bubble: the body around it draws none of its own.
    var body = card.parentElement && card.parentElement.closest(".message-body, .content");
    if (body) body.classList.add("cv-holds-long-card");
    cvOnActivate(card, function () {
      cvPost("cvLongMessage", { messageID: card.getAttribute("data-message-id") || "" });
    });
  });
}

// Subagent chips.

function cvClearSubagentHover() {
  cvPost("cvSubagentHover", { isHovering: false });
}

function cvPostSubagentHover(chip) {
  var rect = chip.getBoundingClientRect();
  cvPost("cvSubagentHover", {
    isHovering: true,
    nickname: chip.getAttribute("data-subagent-nickname") || "",
    agentType: chip.getAttribute("data-subagent-agent-type") || "",
    modelDisplayName: chip.getAttribute("data-subagent-model") || "",
    agentDescription: chip.getAttribute("data-subagent-description") || "",
    color: chip.getAttribute("data-subagent-color") || "#0A84FF",
    anchorX: rect.left + rect.width / 2,
    anchorY: rect.top
  });
}

function cvBindSubagentHover(root) {
  cvBindEach(root, '[data-cv-subagent="1"]', true, "__cvSubagentBound", function (chip) {
    chip.addEventListener("mouseenter", function () { cvPostSubagentHover(chip); });
    chip.addEventListener("mousemove", function () { cvPostSubagentHover(chip); });
    chip.addEventListener("mouseleave", cvClearSubagentHover);
    cvOnActivate(chip, function () {
      cvClearSubagentHover();
      cvPost("cvSubagentOpen", { threadID: chip.getAttribute("data-subagent-thread-id") || "" });
    });
  });
}

// Reasoning and changes pills: one pill of a kind is expanded at a time, and a mouse-down anywhere
// else in the page dismisses the kind's card.

var cvPillKinds = {
  reasoning: { attribute: "data-cv-reasoning", flag: "cvReasoningPopoverPresented", message: "cvReasoningPopover" },
  changes: { attribute: "data-cv-changes", flag: "cvChangesPopoverPresented", message: "cvChangesPopover" }
};

function cvPillSelector(kind) {
  return "[" + cvPillKinds[kind].attribute + '="1"]';
}

function cvResetPillKind(kind) {
  window[cvPillKinds[kind].flag] = false;
  document.querySelectorAll(cvPillSelector(kind) + '[aria-expanded="true"]').forEach(function (pill) {
    pill.setAttribute("aria-expanded", "false");
  });
}

function cvDismissPillKind(kind) {
  if (!window[cvPillKinds[kind].flag]) return;
  cvResetPillKind(kind);
  cvPost(cvPillKinds[kind].message, { isPresented: false });
}

function cvPresentPill(kind, pill) {
  document.querySelectorAll(cvPillSelector(kind) + '[aria-expanded="true"]').forEach(function (other) {
    if (other !== pill) other.setAttribute("aria-expanded", "false");
  });
  pill.setAttribute("aria-expanded", "true");
  window[cvPillKinds[kind].flag] = true;
  var rect = pill.getBoundingClientRect();
  cvPost(cvPillKinds[kind].message, {
    isPresented: true,
    runID: pill.getAttribute("data-run-id") || "",
    anchorX: rect.left + rect.width / 2,
    anchorY: rect.top + rect.height / 2
  });
}

function cvBindPills(root, kind) {
  cvBindEach(root, cvPillSelector(kind), true, "__cvPillBound", function (pill) {
    cvOnActivate(pill, function () { cvPresentPill(kind, pill); });
  });
}

function cvBindReasoningPopover(root) {
  cvBindPills(root, "reasoning");
}

function cvBindChangesPopover(root) {
  cvBindPills(root, "changes");
}

function cvResetReasoningPopoverPresentation() {
  cvResetPillKind("reasoning");
}

function cvResetChangesPopoverPresentation() {
  cvResetPillKind("changes");
}

function cvTargetInside(event, selector) {
  var target = event.target;
  if (target && target.nodeType !== 1) target = target.parentElement;
  return !!(target && target.closest && target.closest(selector));
}

// Live worked timers.

function cvWorkedDurationText(seconds) {
  var whole = Math.max(0, Math.floor(seconds));
  return Math.floor(whole / 60) + "m " + (whole % 60) + "s";
}

function cvGlyph(character, role) {
  var span = document.createElement("span");
  span.className = "worked-numeric-glyph worked-numeric-" + role;
  if (/\d/.test(character)) span.classList.add("worked-numeric-digit");
  span.textContent = character;
  return span;
}

// The old and new texts as aligned pairs of characters: minutes and seconds each aligned on their
// last digit when both texts read "<digits>m <digits>s", else from the left.
function cvAlignDurationGlyphs(before, after) {
  var form = /^(\d+)m (\d+)s$/;
  var a = form.exec(before);
  var b = form.exec(after);
  var pad = function (left, right) {
    var width = Math.max(left.length, right.length);
    var pairs = [];
    for (var i = 0; i < width; i++) {
      pairs.push([left.charAt(i - (width - left.length)), right.charAt(i - (width - right.length))]);
    }
    return pairs;
  };
  if (a && b) return pad(a[1], b[1]).concat([["m", "m"], [" ", " "]], pad(a[2], b[2]), [["s", "s"]]);
  var pairs = [];
  for (var i = 0; i < Math.max(before.length, after.length); i++) pairs.push([before.charAt(i), after.charAt(i)]);
  return pairs;
}

function cvSetWorkedDuration(label, text) {
  var stored = label.dataset.value;
  var before = stored !== undefined ? stored : label.textContent;
  if (before === text) {
    label.dataset.value = text;
    label.setAttribute("aria-label", text);
    return;
  }
  if (label.__cvWorkedCleanup) {
    clearTimeout(label.__cvWorkedCleanup);
    label.__cvWorkedCleanup = 0;
  }
  if (stored === undefined || cvPrefersReducedMotion()) {
    label.textContent = text;
    label.dataset.value = text;
    label.setAttribute("aria-label", text);
    return;
  }
  label.setAttribute("aria-label", text);
  label.textContent = "";
  cvAlignDurationGlyphs(before, text).forEach(function (pair) {
    if (pair[0] === pair[1]) {
      var still = document.createElement("span");
      still.className = "worked-numeric-static";
      if (/\d/.test(pair[1])) still.classList.add("worked-numeric-digit");
      still.textContent = pair[1];
      label.appendChild(still);
      return;
    }
    var slot = document.createElement("span");
    slot.className = "worked-numeric-slot";
    if (/\d/.test(pair[0] + pair[1])) slot.classList.add("worked-numeric-digit");
    if (pair[0]) slot.appendChild(cvGlyph(pair[0], "old"));
    if (pair[1]) slot.appendChild(cvGlyph(pair[1], "new"));
    label.appendChild(slot);
  });
  label.dataset.value = text;
  label.__cvWorkedCleanup = setTimeout(function () {
    label.__cvWorkedCleanup = 0;
    if (label.isConnected && label.dataset.value === text) label.textContent = text;
  }, 380);
}

function cvUpdateWorkedTimers() {
  var now = Date.now();
  cvTranscriptChildren('.worked-separator[data-live="1"]').forEach(function (separator) {
    var startedAt = Number(separator.getAttribute("data-started-at"));
    var label = separator.querySelector(".worked-duration");
    if (!(startedAt > 0) || !label) return;
    cvSetWorkedDuration(label, cvWorkedDurationText((now - startedAt) / 1000));
  });
}

// The response backdrop: a layer behind the newest answer text, as high as that text reaches.

// The text of the newest answer, system or progress row that shows any, or null. The rows are read
// from the newest, and each row's text is the first in it: the page runs this on every frame of a
// stream, where searching the whole document would visit every word of a long answer.
function cvNewestResponseText() {
  var rows = cvMessageRows();
  for (var i = rows.length - 1; i >= 0; i--) {
    if (!rows[i].matches(".assistant, .system, .progress")) continue;
    var text = rows[i].querySelector(".message-text");
    // An element child settles it without building the text of a long answer on every frame.
    if (text && (text.children.length > 0 || (text.textContent || "").trim() !== "")) return text;
  }
  return null;
}

// Measures in the frame's read phase and sets the layer's height in its write phase.
function cvUpdateSiriBackdrop() {
  cvBackdropFrame = 0;
  var backdrop = document.getElementById("siri-response-backdrop");
  var newest = cvNewestResponseText();
  var height = 0;
  if (newest) height = Math.max(0, Math.ceil(newest.getBoundingClientRect().bottom + cvCurrentScrollTop() + 64));
  // The layer itself never reaches past the content, so it never lengthens the page.
  var reach = backdrop ? Math.ceil(cvRealContentBottom() + cvBodyBottomPadding()) : 0;
  var reported = Math.max(0, Math.ceil(height));
  if (reported !== cvLastReportedBackdropHeight) {
    cvLastReportedBackdropHeight = reported;
    cvPost("cvSiriBackdrop", reported);
  }
  return function () {
    if (!backdrop) return;
    var shown = Math.min(height, reach) + "px";
    if (backdrop.style.height !== shown) backdrop.style.height = shown;
    var opacity = newest ? "1" : "0";
    if (backdrop.style.opacity !== opacity) backdrop.style.opacity = opacity;
  };
}

function cvScheduleSiriBackdropUpdate() {
  if (cvBackdropFrame) return;
  cvBackdropFrame = 1;
  cvInNextFrame("backdrop", cvUpdateSiriBackdrop);
}

// Seismic presentation: the first sent bubble, flown natively, and the rest held until released.

function cvFadeIn(element, duration) {
  if (cvPrefersReducedMotion() || typeof element.animate !== "function") return;
  element.animate([{ opacity: 0 }, { opacity: 1 }], { duration: duration, easing: "ease-out" });
}

function cvSetSeismicPresentation(messageID, holdsReplies, veiled) {
  var transcript = document.querySelector(".transcript");
  if (!transcript) return;
  var row = cvFindMessageRow(typeof messageID === "string" ? messageID : "");
  var wasHolding = transcript.classList.contains("cv-seismic-holding");
  var holding = !!row && holdsReplies === true;
  transcript.classList.toggle("cv-seismic-holding", holding);
  cvMessageRows().forEach(function (other) {
    if (other !== row) other.classList.remove("cv-seismic-first", "cv-seismic-veiled");
  });
  if (!row) {
    Array.prototype.forEach.call(transcript.children, function (child) { child.inert = false; });
    return;
  }
  var wasVeiled = row.classList.contains("cv-seismic-veiled");
  row.classList.add("cv-seismic-first");
  row.classList.toggle("cv-seismic-veiled", veiled === true);
  if (wasVeiled && veiled !== true) {
    Array.prototype.forEach.call(row.children, function (child) { cvFadeIn(child, 200); });
  }
  Array.prototype.forEach.call(transcript.children, function (child) {
    if (child === row) return;
    // An answer already shown while the hold lasted stays as it is.
    var answering = child.classList.contains("cv-seismic-answering");
    child.inert = holding && !answering;
    if (!holding) child.classList.remove("cv-seismic-answering");
    if (wasHolding && !holding && !answering) cvFadeIn(child, 240);
  });
}

// Presentation entrance: the rows on screen land one after another, the newest first.

function cvPlayPresentationEntrance(force) {
  cvPresentationReleased = true;
  var rows = Array.prototype.slice.call(document.querySelectorAll(".transcript .row"));
  if (!rows.length) return;
  if (force !== true && !rows.some(function (row) { return row.classList.contains("cv-present-pending"); })) return;
  var top = -48;
  var bottom = cvViewportHeight() + 48;
  var performers = [];
  rows.forEach(function (row) {
    row.classList.remove("cv-present-pending", "cv-present-in");
    row.style.animationDelay = "";
    row.style.removeProperty("--cv-present-delay");
    if (row.classList.contains("cv-send-flight") || row.classList.contains("cv-send-pending")) return;
    var rect = row.getBoundingClientRect();
    if (rect.bottom > top && rect.top < bottom) {
      row.classList.remove("no-animate");
      performers.push(row);
    }
  });
  var transcript = document.querySelector(".transcript");
  if (transcript) void transcript.offsetHeight;
  var step = Math.round(Math.min(32, 170 / Math.max(1, performers.length - 1)));
  performers.forEach(function (row, index) {
    row.style.setProperty("--cv-present-delay", (performers.length - 1 - index) * step + "ms");
    row.classList.add("cv-present-in");
    if (row.__cvPresentBound) return;
    row.__cvPresentBound = true;
    row.addEventListener("animationend", function (event) {
      if (event.target !== row || !row.classList.contains("cv-present-in")) return;
      row.classList.remove("cv-present-in");
      row.style.removeProperty("--cv-present-delay");
    });
  });
}

// Page-wide listeners, bound once when the page starts.
function cvBindPageInteractions() {
  document.addEventListener("keydown", function (event) {
    if (event.key === "Escape" || event.key === "Esc") cvCloseLightbox();
  });
  var box = document.getElementById("lightbox");
  if (box) box.addEventListener("click", cvCloseLightbox);
  window.addEventListener("blur", cvClearSubagentHover);
  window.addEventListener("scroll", cvClearSubagentHover, { passive: true });
  document.addEventListener("mousedown", function (event) {
    if (cvTargetInside(event, cvPillSelector("reasoning"))) return;
    cvDismissPillKind("reasoning");
    if (!cvTargetInside(event, cvPillSelector("changes"))) cvDismissPillKind("changes");
  }, true);
  window.addEventListener("resize", cvScheduleSiriBackdropUpdate);
  var transcript = document.querySelector(".transcript");
  if (transcript && typeof window.ResizeObserver === "function") {
    new ResizeObserver(cvScheduleSiriBackdropUpdate).observe(transcript);
  }
  setInterval(cvUpdateWorkedTimers, 1000);
}

function cvBindWidgets(root) {
  cvBindImageClicks(root);
  cvBindLongMessageCards(root);
  cvBindSubagentHover(root);
  cvBindReasoningPopover(root);
  cvBindChangesPopover(root);
  cvBindVisualizations(root);
}

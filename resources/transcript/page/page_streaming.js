// The streaming row and the entrances. While an answer streams the application sends the new HTML
// of the newest row; the page morphs the row it shows into it node by node, so only what changed is
// touched, text that grew is revealed, and widgets that did not change keep their state. Animation
// spans are always turned back into plain text later, so the page converges on the DOM a full
// render would give. The same script animates rows when a page is first shown and flies a just-sent
// message up from the composer into its place.

var composerInset = {{cv:composer-inset}};

var cvRevealExclusion = "pre, code, table, .math-display, .cv-viz, button, summary, input, textarea, select, " +
  'option, [data-cv-text-fragment="1"], .selected-skill-chip';
var cvRevealBlockSelector = "pre, table, .cv-viz, .math-display, hr, img";
var cvWaveProperties = ["--cv-assistant-wave-delay", "--cv-assistant-wave-start-y", "--cv-assistant-wave-start-tilt"];

// Classes the page's own scripts put on elements; a patch keeps them, since the application's HTML
// never carries them.
var cvPageStateClasses = ["entry-animate", "no-animate", "cv-assistant-response-enter", "cv-present-pending",
  "cv-present-in", "cv-send-flight", "cv-seismic-first", "cv-seismic-veiled", "cv-viz-purple", "is-ready",
  "is-settling", "cv-fade-fragment", "cv-assistant-reveal-block", "cv-assistant-reveal-active",
  "cv-exit-collapse", "cv-assistant-response-reduced-enter", "cv-holds-long-card", "cv-seismic-answering"];

function cvIsElement(node) {
  return !!node && node.nodeType === 1;
}

function cvHasClass(node, name) {
  return cvIsElement(node) && node.classList.contains(name);
}

function cvIsResponse(node) {
  return cvHasClass(node, "cv-assistant-response");
}

function cvInRevealExclusion(node) {
  var element = cvIsElement(node) ? node : node && node.parentElement;
  return !!(element && element.closest(cvRevealExclusion));
}

// While a patch runs: the elements that received animation fragments, so that the next patch and
// the reveal's cleanup visit just those instead of the whole row (null outside a patch).
var cvFragmentHostSink = null;

function cvNoteFragmentHost(element) {
  if (!cvIsElement(element)) return;
  var row = cvFragmentHostSink ? null : element.closest("#cv-streaming-msg");
  var sink = cvFragmentHostSink || (row && row.__cvFragmentHosts);
  if (sink) sink.push(element);
}

function cvEscapeMarkup(text) {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}

// Where the reveal only fades (the window draws without a GPU, or under reduced motion, where it
// simply shows) the text a patch brings to one text node is revealed as one unit, a band of lines
// fading in together: the engine then styles and animates a few elements a patch instead of one
// for each word, which is what its frames went on. Where words tilt in, each needs a box of its own.
function cvRevealsWholeRuns() {
  return cvUsesPlainEffects() || cvPrefersReducedMotion();
}

// The words are written as mark-up and parsed once: one parse builds a patch's hundreds of spans
// faster than creating and filling each.
function cvCreateAssistantTextFragment(text) {
  if (cvRevealsWholeRuns()) {
    var value = String(text);
    var lead = /^\s*/.exec(value)[0];
    var run = document.createDocumentFragment();
    if (lead) run.appendChild(document.createTextNode(lead));
    if (lead.length < value.length) {
      var span = document.createElement("span");
      span.className = "cv-assistant-reveal-run";
      span.setAttribute("data-cv-text-fragment", "1");
      span.textContent = value.slice(lead.length);
      run.appendChild(span);
    }
    return run;
  }
  var markup = String(text).replace(/\s+|\S+/g, function (run) {
    var escaped = cvEscapeMarkup(run);
    if (/^\s/.test(run)) return escaped;
    return '<span class="cv-assistant-reveal-word" data-cv-text-fragment="1" data-cv-reveal-text="' + escaped +
      '">' + escaped + "</span>";
  });
  var template = document.createElement("template");
  template.innerHTML = markup;
  return template.content;
}

function cvCreateAnimatedTextFragment(text) {
  var span = document.createElement("span");
  span.className = "cv-fade-text-fragment";
  span.setAttribute("data-cv-text-fragment", "1");
  span.textContent = text;
  var settle = function (event) {
    if (event.target !== span) return;
    span.removeEventListener("animationend", settle);
    if (span.parentNode) span.parentNode.replaceChild(document.createTextNode(span.textContent), span);
  };
  span.addEventListener("animationend", settle);
  return span;
}

function cvWrapAssistantText(root) {
  var texts = [];
  if (root.nodeType === 3) {
    texts.push(root);
  } else {
    var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    for (var node = walker.nextNode(); node; node = walker.nextNode()) texts.push(node);
  }
  var wrapped = false;
  for (var i = 0; i < texts.length; i++) {
    var text = texts[i];
    if (!text.nodeValue.trim() || !text.parentElement || text.parentElement.closest(cvRevealExclusion)) continue;
    cvNoteFragmentHost(text.parentElement);
    text.parentNode.replaceChild(cvCreateAssistantTextFragment(text.nodeValue), text);
    wrapped = true;
  }
  var hasBlock = false;
  if (cvIsElement(root)) {
    var blocks = Array.prototype.slice.call(root.querySelectorAll(cvRevealBlockSelector));
    if (root.matches(cvRevealBlockSelector)) blocks.unshift(root);
    for (var b = 0; b < blocks.length; b++) {
      if (blocks[b].closest('[data-cv-text-fragment="1"]')) continue;
      blocks[b].classList.add("cv-assistant-reveal-block");
      cvNoteFragmentHost(blocks[b]);
      hasBlock = true;
    }
  }
  return wrapped || hasBlock;
}

// A CSS time as milliseconds: "120ms", "0.26s", or a bare number of milliseconds.
function cvParseCssTime(value) {
  var text = String(value || "").trim();
  var number = parseFloat(text);
  if (!isFinite(number)) return 0;
  if (/ms$/.test(text)) return number;
  if (/s$/.test(text)) return number * 1000;
  return number;
}

// The reveal units not yet started under each of `scopes`, once each, in document order.
function cvPendingRevealUnits(scopes) {
  var pending = ".cv-assistant-reveal-word:not(.cv-assistant-reveal-active), " +
    ".cv-assistant-reveal-run:not(.cv-assistant-reveal-active), " +
    ".cv-assistant-reveal-block:not(.cv-assistant-reveal-active)";
  var seen = new Set();
  var units = [];
  scopes.forEach(function (scope) {
    if (!scope.isConnected && scopes.length > 1) return;
    var found = Array.prototype.slice.call(scope.querySelectorAll(pending));
    if (scope.matches(pending)) found.unshift(scope);
    found.forEach(function (unit) {
      if (seen.has(unit)) return;
      seen.add(unit);
      units.push(unit);
    });
  });
  if (scopes.length > 1) {
    units.sort(function (a, b) {
      return a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1;
    });
  }
  return units;
}

// A word or run more than half a screen above or below the viewport shows at its end state at
// once: starting a word's fade costs the engine about three times styling the word, and nobody
// would see it (a patch that brings several screens at once starts hundreds of fades otherwise). It
// keeps its place in the ripple, so the words in view fade as they would.
var cvRevealedAtOnce = ";animation:none;opacity:1";

function cvFarFromView(rect, viewport) {
  return rect.bottom < -viewport / 2 || rect.top > viewport * 1.5;
}

// Starts the reveal of the words and blocks under `root` (or, given `scopes`, under just those
// elements of it).
function cvActivateAssistantLineReveal(root, scopes) {
  if (!cvIsElement(root)) return false;
  var units = cvPendingRevealUnits(scopes || [root]);
  if (!units.length) return false;

  // Read every unit's place and the entry delay first, then write: one layout and one style
  // pass for the whole reveal. Under reduced motion nothing ripples, and nothing is read.
  var reduced = cvPrefersReducedMotion();
  var rects = units.map(function (unit) { return reduced ? null : unit.getBoundingClientRect(); });
  var tops = rects.map(function (rect) { return rect ? rect.top : 0; });
  var viewport = cvViewportHeight();
  var entryDelay = reduced ? 0 :
    cvParseCssTime(window.getComputedStyle(units[0]).getPropertyValue("--cv-assistant-entry-delay"));
  var lineOf = [];
  var positionInLine = [];
  var lineTop = null;
  var lineCount = 0;
  var position = 0;
  for (var i = 0; i < units.length; i++) {
    if (lineTop === null || Math.abs(tops[i] - lineTop) > 3) {
      lineTop = tops[i];
      lineCount += 1;
      position = 0;
    } else {
      position += 1;
    }
    lineOf.push(lineCount - 1);
    positionInLine.push(position);
  }
  var linesPerBand = lineCount >= 7 ? 3 : 2;
  var bandCount = Math.max(1, Math.ceil(lineCount / linesPerBand));
  var bandStep = bandCount === 1 ? 0 : Math.min(64, 950 / (bandCount - 1));
  var lineStep = lineCount > 1 ? 12 : 0;
  var longest = 0;
  for (var u = 0; u < units.length; u++) {
    var phase = Math.min(positionInLine[u], 12);
    var wave = Math.sin(phase * 0.82);
    var line = lineOf[u];
    var delay = reduced ? 0 :
      Math.floor(line / linesPerBand) * bandStep + (line % linesPerBand) * lineStep + phase * 2;
    longest = Math.max(longest, delay);
    // The three properties in one write: one parse of the unit's style instead of three.
    var waves = "--cv-assistant-wave-delay:" + delay.toFixed(1) + "ms;--cv-assistant-wave-start-y:" +
      (-8 - wave * 1.8).toFixed(2) + "px;--cv-assistant-wave-start-tilt:" + (-10 - wave * 3.2).toFixed(2) + "deg";
    if (rects[u] && cvFarFromView(rects[u], viewport) && !cvHasClass(units[u], "cv-assistant-reveal-block")) {
      waves += cvRevealedAtOnce;
    }
    var own = units[u].getAttribute("style");
    units[u].setAttribute("style", own ? own + ";" + waves : waves);
    units[u].classList.add("cv-assistant-reveal-active");
  }

  if (root.__cvAssistantRevealCleanupTimer) clearTimeout(root.__cvAssistantRevealCleanupTimer);
  root.__cvAssistantRevealCleanupTimer = setTimeout(function () {
    root.__cvAssistantRevealCleanupTimer = 0;
    cvNormalizeStreamingFragments(root, null);
  }, entryDelay + longest + (reduced ? 160 : 400));
  return true;
}

function cvQueryIncludingSelf(element, selector) {
  var found = Array.prototype.slice.call(element.querySelectorAll(selector));
  if (element.matches(selector)) found.unshift(element);
  return found;
}

// Puts a fragment's text into the text before it, with the text after it, so a patch's words become
// one text node again without a node made for each; a fragment with no text before it becomes one.
function cvSettleTextFragment(fragment) {
  var before = fragment.previousSibling;
  if (!before || before.nodeType !== 3) {
    fragment.parentNode.replaceChild(document.createTextNode(fragment.textContent), fragment);
    return;
  }
  var text = fragment.textContent;
  var after = fragment.nextSibling;
  fragment.parentNode.removeChild(fragment);
  if (after && after.nodeType === 3) {
    text += after.nodeValue;
    after.parentNode.removeChild(after);
  }
  before.appendData(text);
}

// Turns animation fragments back into plain text and reveal blocks into plain blocks. A root whose
// patches kept a list of the elements that received fragments is visited only there; the elements
// inside `preservedAssistantResponse` keep theirs (and stay listed).
function cvNormalizeStreamingFragments(root, preservedAssistantResponse) {
  if (!cvIsElement(root)) return;
  var preserved = preservedAssistantResponse || null;
  var spared = function (node) { return !!preserved && preserved.contains(node); };
  if (!(preserved && root.contains(preserved)) && root.__cvAssistantRevealCleanupTimer) {
    clearTimeout(root.__cvAssistantRevealCleanupTimer);
    root.__cvAssistantRevealCleanupTimer = 0;
  }
  var hosts = root.__cvFragmentHosts ? root.__cvFragmentHosts : [root];
  var kept = [];
  hosts.forEach(function (host) {
    if (!host.isConnected || !root.contains(host)) return;
    if (spared(host)) {
      kept.push(host);
      return;
    }
    var fragments = cvQueryIncludingSelf(host, '[data-cv-text-fragment="1"]');
    for (var i = 0; i < fragments.length; i++) {
      var fragment = fragments[i];
      if (spared(fragment) || !fragment.parentNode) continue;
      cvSettleTextFragment(fragment);
    }
    var blocks = cvQueryIncludingSelf(host, ".cv-assistant-reveal-block");
    for (var b = 0; b < blocks.length; b++) {
      if (spared(blocks[b])) continue;
      blocks[b].classList.remove("cv-assistant-reveal-block", "cv-assistant-reveal-active");
      for (var p = 0; p < cvWaveProperties.length; p++) blocks[b].style.removeProperty(cvWaveProperties[p]);
      if (!blocks[b].getAttribute("style")) blocks[b].removeAttribute("style");
      if (!blocks[b].getAttribute("class")) blocks[b].removeAttribute("class");
    }
    host.normalize();
  });
  if (root.__cvFragmentHosts) root.__cvFragmentHosts = kept;
}

function cvCanMorphNode(current, incoming) {
  if (!current || !incoming || current.nodeType !== incoming.nodeType) return false;
  if (!cvIsElement(current)) return true;
  if (cvHasClass(current, "cv-viz") || cvHasClass(incoming, "cv-viz")) return false;
  if (cvIsResponse(current) !== cvIsResponse(incoming)) return false;
  return current.tagName === incoming.tagName;
}

// While a patch morphs the row: the answer elements that entered, to be wrapped into reveal words
// once the morph is done and only where the reader can see them (null outside a patch).
var cvEnteringAnswerElements = null;

// A copy of an incoming node as it enters the page: answer text as reveal words, anything else
// fading in.
function cvCloneAnimatedNode(node, assistantReveal, parent) {
  var clone = node.cloneNode(true);
  var reveal = assistantReveal && !cvInRevealExclusion(parent);
  if (reveal) {
    if (clone.nodeType === 3) {
      // Space between elements stays plain text.
      if (!clone.nodeValue.trim()) return clone;
      cvNoteFragmentHost(parent);
      return cvCreateAssistantTextFragment(clone.nodeValue);
    }
    if (cvIsElement(clone)) {
      if (cvEnteringAnswerElements) cvEnteringAnswerElements.push(clone);
      else cvWrapAssistantText(clone);
    }
    return clone;
  }
  if (cvIsElement(clone)) clone.classList.add("cv-fade-fragment");
  return clone;
}

function cvBindInsertedWidgets(node) {
  if (!cvIsElement(node)) return;
  cvBindImageClicks(node);
  cvBindLongMessageCards(node);
  cvBindVisualizations(node);
}

function cvAnimateNodeRemoval(node) {
  if (!node || !node.parentNode) return;
  if (!cvIsElement(node) || cvPrefersReducedMotion()) {
    node.parentNode.removeChild(node);
    cvScheduleSiriBackdropUpdate();
    return;
  }
  node.setAttribute("data-cv-exiting", "1");
  node.style.maxHeight = node.scrollHeight + "px";
  node.style.pointerEvents = "none";
  void node.offsetHeight;
  node.classList.add("cv-exit-collapse");
  node.style.maxHeight = "0px";
  var finished = false;
  var timer = 0;
  var finish = function (event) {
    if (event && (event.target !== node || event.propertyName !== "max-height")) return;
    if (finished) return;
    finished = true;
    clearTimeout(timer);
    node.removeEventListener("transitionend", finish);
    if (node.parentNode) node.parentNode.removeChild(node);
    cvScheduleSiriBackdropUpdate();
  };
  node.addEventListener("transitionend", finish);
  timer = setTimeout(function () { finish(null); }, 520);
}

function cvSyncAttributes(current, incoming) {
  var keepExpanded = current.hasAttribute("data-cv-reasoning") || current.hasAttribute("data-cv-changes");
  var names = [];
  for (var i = 0; i < current.attributes.length; i++) names.push(current.attributes[i].name);
  for (var n = 0; n < names.length; n++) {
    if (incoming.hasAttribute(names[n]) || names[n] === "inert") continue;
    current.removeAttribute(names[n]);
  }
  for (var a = 0; a < incoming.attributes.length; a++) {
    var attribute = incoming.attributes[a];
    var value = attribute.value;
    if (attribute.name === "aria-expanded" && keepExpanded && current.hasAttribute("aria-expanded")) continue;
    if (attribute.name === "class") {
      var kept = cvPageStateClasses.filter(function (name) { return current.classList.contains(name); });
      if (kept.length) value = value + " " + kept.join(" ");
    }
    if (current.getAttribute(attribute.name) !== value) current.setAttribute(attribute.name, value);
  }
}

var cvFewEnteringElements = 24;

// Wraps the answer elements that entered during a patch, where they can be seen: in the viewport,
// or within a screen of the content's end (where a following page scrolls to). What enters
// elsewhere is shown as it is: a long answer arriving in one patch never turns into thousands of
// animated words that nobody sees.
function cvWrapEnteringAnswerElements(entering) {
  var boxes = [];
  var expand = function (element) {
    if (!element.isConnected) return;
    if (!cvIsResponse(element)) {
      boxes.push(element);
      return;
    }
    // An answer adds no box of its own: its text is wrapped, its blocks are measured.
    for (var child = element.firstChild; child; child = child.nextSibling) {
      if (child.nodeType === 3) cvWrapAssistantText(child);
      else if (cvIsElement(child)) expand(child);
    }
  };
  entering.forEach(expand);
  if (!boxes.length) return;
  // A few elements that entered at the row's end are where the reader follows the stream: they are
  // wrapped without reading the page's geometry.
  if (boxes.length <= cvFewEnteringElements) {
    boxes.forEach(function (box) { cvWrapAssistantText(box); });
    return;
  }
  var viewport = cvViewportHeight();
  var scrollTop = cvCurrentScrollTop();
  var contentEnd = cvRealContentBottom() - scrollTop;
  var near = boxes.filter(function (box) {
    var rect = box.getBoundingClientRect();
    var inView = rect.bottom > 0 && rect.top < viewport;
    var atEnd = rect.bottom > contentEnd - viewport;
    return inView || atEnd;
  });
  near.forEach(function (box) { cvWrapAssistantText(box); });
}

function cvMorphNode(currentNode, incomingNode, assistantReveal, preservedAssistantResponse) {
  var reveal = assistantReveal === true || cvIsResponse(currentNode) || cvIsResponse(incomingNode);
  var preserved = preservedAssistantResponse || null;
  var keptAnswer = !!cvKeptAnswerElements && cvKeptAnswerElements.answer === currentNode;
  if (preserved && currentNode === preserved && cvIsResponse(incomingNode) && !keptAnswer &&
      currentNode.textContent === incomingNode.textContent) return currentNode;
  if (cvHasClass(currentNode, "cv-viz") && cvHasClass(incomingNode, "cv-viz") &&
      currentNode.getAttribute("data-cv-viz-key") === incomingNode.getAttribute("data-cv-viz-key")) {
    currentNode.setAttribute("data-cv-viz-src", incomingNode.getAttribute("data-cv-viz-src") || "");
    return currentNode;
  }
  var parent = currentNode.parentNode;
  if (!cvCanMorphNode(currentNode, incomingNode)) {
    var clone = cvCloneAnimatedNode(incomingNode, reveal, parent);
    var standing = clone.nodeType === 11 ? clone.firstChild : clone;
    if (cvIsElement(currentNode) && currentNode.getAttribute("data-cv-soft-exit") === "1") {
      parent.insertBefore(clone, currentNode.nextSibling);
      cvAnimateNodeRemoval(currentNode);
    } else {
      parent.replaceChild(clone, currentNode);
    }
    cvBindInsertedWidgets(standing);
    return standing;
  }

  if (currentNode.nodeType === 3) {
    var now = currentNode.nodeValue;
    var next = incomingNode.nodeValue;
    if (now === next) return currentNode;
    var words = reveal && !cvInRevealExclusion(parent);
    if (next.indexOf(now) === 0) {
      var rest = next.slice(now.length);
      if (words && !rest.trim()) {
        // Space the answer grew by has nothing to reveal.
        currentNode.nodeValue = next;
      } else if (rest) {
        cvNoteFragmentHost(parent);
        var added = words ? cvCreateAssistantTextFragment(rest) : cvCreateAnimatedTextFragment(rest);
        parent.insertBefore(added, currentNode.nextSibling);
      }
      return currentNode;
    }
    if (words) {
      cvNoteFragmentHost(parent);
      var replacement = cvCreateAssistantTextFragment(next);
      var first = replacement.firstChild;
      parent.replaceChild(replacement, currentNode);
      return first;
    }
    currentNode.nodeValue = next;
    return currentNode;
  }
  if (!cvIsElement(currentNode)) {
    if (currentNode.nodeValue !== incomingNode.nodeValue) currentNode.nodeValue = incomingNode.nodeValue;
    return currentNode;
  }
  // Most of a long row is unchanged: the engine compares a subtree far faster than a walk would.
  if (currentNode.isEqualNode(incomingNode)) return currentNode;

  cvSyncAttributes(currentNode, incomingNode);
  var currentChildren = [];
  for (var c = keptAnswer ? cvKeptAnswerElements.last.nextSibling : currentNode.firstChild; c; c = c.nextSibling) {
    if (!(cvIsElement(c) && c.hasAttribute("data-cv-exiting"))) currentChildren.push(c);
  }
  var incomingChildren = Array.prototype.slice.call(incomingNode.childNodes);
  var count = Math.max(currentChildren.length, incomingChildren.length);
  for (var i = 0; i < count; i++) {
    var mine = currentChildren[i];
    var theirs = incomingChildren[i];
    if (!theirs) {
      if (cvIsElement(mine) && mine.getAttribute("data-cv-soft-exit") === "1") cvAnimateNodeRemoval(mine);
      else currentNode.removeChild(mine);
    } else if (!mine) {
      var entering = cvCloneAnimatedNode(theirs, reveal || cvIsResponse(theirs), currentNode);
      var enteringElement = entering.nodeType === 11 ? null : entering;
      currentNode.appendChild(entering);
      cvBindInsertedWidgets(enteringElement);
    } else {
      cvMorphNode(mine, theirs, reveal, preserved);
    }
  }
  return currentNode;
}

// The streaming row's last HTML and where, in it, its answer's top-level elements end: a patch
// whose HTML repeats the start of the last one parses only what follows the answer elements that
// did not change, and leaves those elements alone, so its cost follows what arrived, not the
// length of the answer so far.
var cvAnswerOpenTag = '<div class="cv-assistant-response">';
var cvVoidTags = { area: 1, base: 1, br: 1, col: 1, embed: 1, hr: 1, img: 1, input: 1, link: 1, meta: 1,
  source: 1, track: 1, wbr: 1 };

// The ends of the top-level elements in html from `from` (between two of them) to the element that
// closes around them: { ends, close } with close the offset of that closing tag, or null when the
// mark-up cannot be followed.
function cvScanAnswerElements(html, from) {
  var tags = /<!--[\s\S]*?-->|<(\/?)([a-zA-Z][a-zA-Z0-9-]*)(?:[^>"']|"[^"]*"|'[^']*')*?(\/?)>/g;
  tags.lastIndex = from;
  var depth = 0;
  var ends = [];
  for (var match = tags.exec(html); match; match = tags.exec(html)) {
    if (!match[2]) continue;
    var name = match[2].toLowerCase();
    if (match[1]) {
      depth -= 1;
      if (depth < 0) return { ends: ends, close: match.index };
      if (depth === 0) ends.push(tags.lastIndex);
    } else if (cvVoidTags[name] || match[3]) {
      if (depth === 0) ends.push(tags.lastIndex);
    } else {
      depth += 1;
    }
  }
  return null;
}

// The length of the start two strings share, by halving (each comparison runs in the engine).
function cvCommonPrefixLength(a, b) {
  var low = 0;
  var high = Math.min(a.length, b.length);
  while (low < high) {
    var middle = Math.ceil((low + high) / 2);
    if (a.substring(low, middle) === b.substring(low, middle)) low = middle;
    else high = middle - 1;
  }
  return low;
}

// A long answer keeps the elements that no longer change in groups of their own (class
// cv-settled-blocks), always first in the answer, so laying out the answer's changing end visits a
// few dozen children instead of thousands, and the engine skips styling, laying out and drawing a
// group away from the view (content-visibility). An element settles once a patch keeps it and it
// lies more than a live tail before the end, with its reveal done; the groups dissolve again when a
// patch changes what they hold.
var cvSettledGroupSize = 32;
var cvLiveTailLength = 16;
var cvUnsettled = '[data-cv-text-fragment="1"], .cv-assistant-reveal-block, [data-cv-exiting], .cv-viz, iframe';

function cvIsSettledGroup(node) {
  return cvHasClass(node, "cv-settled-blocks");
}

// The answer's settled groups and the number of elements they hold.
function cvSettledGroups(answer) {
  var settled = { groups: [], count: 0 };
  for (var child = answer.firstElementChild; child && cvIsSettledGroup(child); child = child.nextElementSibling) {
    settled.groups.push(child);
    settled.count += child.childElementCount;
  }
  return settled;
}

function cvAnswerElementCount(answer) {
  var settled = cvSettledGroups(answer);
  return settled.count + answer.childElementCount - settled.groups.length;
}

// What a patch of `row` can have changed: the row, less its answer's settled groups when it has any
// (a patch that changes what a group holds dissolves the groups first), as the elements to visit.
function cvPatchedScopes(row) {
  var source = row.__cvAnswerSource;
  var answer = source && source.answer;
  if (!answer || !row.contains(answer) || !cvIsSettledGroup(answer.firstElementChild)) return [row];
  var scopes = [];
  for (var child = answer.firstElementChild; child; child = child.nextElementSibling) {
    if (!cvIsSettledGroup(child)) scopes.push(child);
  }
  for (var node = answer; node !== row; node = node.parentElement) {
    for (var sibling = node.parentElement.firstElementChild; sibling; sibling = sibling.nextElementSibling) {
      if (sibling !== node) scopes.push(sibling);
    }
  }
  return scopes;
}

// Puts every settled element under root back in its answer's own list, as a full render has it.
function cvDissolveSettledGroups(root) {
  var groups = root.querySelectorAll(".cv-settled-blocks");
  for (var i = 0; i < groups.length; i++) {
    var group = groups[i];
    while (group.firstChild) group.parentNode.insertBefore(group.firstChild, group);
    group.parentNode.removeChild(group);
  }
}

// A group's measured size holds for the width it was measured at: when the window changes size the
// streaming row's groups dissolve, and the next patches group the elements again.
function cvBindSettledGroupsResize() {
  window.addEventListener("resize", function () {
    var row = document.getElementById("cv-streaming-msg");
    if (row) cvDissolveSettledGroups(row);
  });
}

// A group lays its elements out on its own, so what crossed its edges is given to it: the margin
// between its last element and the next one collapsed to the larger of the two, which the group's
// negative bottom margin takes back, and the height its elements take is its size while the engine
// skips it before it has laid it out once (after that the engine keeps the size it last laid out).
// Both are read from the layout the page already has (the patch has changed nothing yet).
function cvSettledGroupStyle(firstElement, lastElement, width) {
  var margin = function (element, side) {
    return element ? parseFloat(window.getComputedStyle(element)[side]) || 0 : 0;
  };
  var top = margin(firstElement, "marginTop");
  var bottom = margin(lastElement, "marginBottom");
  var height = top + lastElement.getBoundingClientRect().bottom - firstElement.getBoundingClientRect().top + bottom;
  var overlap = Math.min(bottom, margin(lastElement.nextElementSibling, "marginTop"));
  return "margin-bottom:" + -overlap + "px;contain-intrinsic-size:auto " + width + "px auto " + height + "px";
}

// Groups the answer's elements before its live tail (of the first `kept`, which the patch leaves
// alone), a group at a time, up to the first that is still revealing or holds a frame (moving a
// frame would reload it). Runs before the patch changes the row, while the layout is clean.
function cvSettleAnswerElements(answer, kept) {
  var settled = cvSettledGroups(answer);
  var settling = kept - cvLiveTailLength - settled.count;
  var first = settled.groups.length ? settled.groups[settled.groups.length - 1].nextSibling : answer.firstChild;
  var width = 0;
  while (settling >= cvSettledGroupSize) {
    var elements = 0;
    var firstElement = null;
    var lastElement = null;
    var end = first;
    for (; end && elements < cvSettledGroupSize; end = end.nextSibling) {
      if (!cvIsElement(end)) continue;
      if (end.matches(cvUnsettled) || end.querySelector(cvUnsettled)) return;
      firstElement = firstElement || end;
      lastElement = end;
      elements += 1;
    }
    if (elements < cvSettledGroupSize) return;
    width = width || answer.parentElement.getBoundingClientRect().width;
    var group = document.createElement("div");
    group.className = "cv-settled-blocks";
    group.setAttribute("style", cvSettledGroupStyle(firstElement, lastElement, width));
    answer.insertBefore(group, first);
    while (first !== end) {
      var next = first.nextSibling;
      group.appendChild(first);
      first = next;
    }
    settling -= elements;
  }
}

function cvLastAnswer(row) {
  var answers = row.querySelectorAll(".cv-assistant-response");
  return answers.length ? answers[answers.length - 1] : null;
}

// A long row kept as the pieces it arrived in. Taking its start and adding a tail copies nothing;
// held as one string, the row would be copied whole (flattened) by the first search or slice after
// every patch, a copy of the whole answer that cost milliseconds and, now and then, a collection
// of tens of milliseconds. The pieces are joined once there are many of them.
var cvRowPieceLimit = 64;

function cvRowOf(pieces) {
  var length = 0;
  for (var i = 0; i < pieces.length; i++) length += pieces[i].length;
  if (pieces.length > cvRowPieceLimit) pieces = [pieces.join("")];
  return { pieces: pieces, length: length };
}

// Units [from, to) of the row, as one string.
function cvRowSlice(row, from, to) {
  var parts = [];
  var start = 0;
  for (var i = 0; i < row.pieces.length && start < to; i++) {
    var piece = row.pieces[i];
    var end = start + piece.length;
    if (end > from) parts.push(piece.slice(Math.max(0, from - start), Math.min(piece.length, to - start)));
    start = end;
  }
  return parts.length === 1 ? parts[0] : parts.join("");
}

// The row's first `kept` units followed by `tail`.
function cvRowWithTail(row, kept, tail) {
  var pieces = [];
  var start = 0;
  for (var i = 0; i < row.pieces.length && start < kept; i++) {
    var piece = row.pieces[i];
    pieces.push(start + piece.length <= kept ? piece : piece.slice(0, kept - start));
    start += piece.length;
  }
  pieces.push(tail);
  return cvRowOf(pieces);
}

function cvRowText(row) {
  if (row.pieces.length > 1) row.pieces = [row.pieces.join("")];
  return row.pieces[0] || "";
}

// The source of a row's answer: where its elements start, end and close, or null.
function cvAnswerSource(row) {
  var html = cvRowText(row);
  var at = html.lastIndexOf(cvAnswerOpenTag);
  if (at < 0) return null;
  var open = at + cvAnswerOpenTag.length;
  var scan = cvScanAnswerElements(html, open);
  return scan ? { row: row, open: open, ends: scan.ends, close: scan.close, patch: null, answer: null } : null;
}

// The part of a patch that changed: { html, answer, kept, source } where html is the row without
// the answer elements it shares with the row shown (the first `kept` of them), or null when the
// whole row has to be parsed.
function cvChangedPart(current, row) {
  var last = current.__cvAnswerSource;
  var answer = last && last.answer && current.contains(last.answer) ? last.answer : null;
  if (!answer || cvAnswerElementCount(answer) !== last.ends.length) return null;
  var shared = cvMeasuredSharedStart(last, row);
  if (shared < 0) shared = cvCommonPrefixLength(cvRowText(last.row), cvRowText(row));
  if (shared < last.open) return null;
  // The start both share holds no later answer than the shown one; what follows it must not either.
  var searchFrom = Math.max(last.open, shared) - cvAnswerOpenTag.length + 1;
  if (cvRowSlice(row, searchFrom, row.length).indexOf(cvAnswerOpenTag) >= 0) return null;
  var kept = 0;
  while (kept < last.ends.length && last.ends[kept] <= shared) kept += 1;
  var cut = kept ? last.ends[kept - 1] : last.open;
  var rest = cvRowSlice(row, cut, row.length);
  var scan = cvScanAnswerElements(rest, 0);
  if (!scan) return null;
  var ends = last.ends.slice(0, kept);
  for (var i = 0; i < scan.ends.length; i++) ends.push(cut + scan.ends[i]);
  var close = cut + scan.close;
  return {
    html: cvRowSlice(row, 0, last.open) + rest,
    answer: answer,
    kept: kept,
    source: { row: row, open: last.open, ends: ends, close: close, patch: null, answer: answer },
    unchanged: kept === last.ends.length && scan.ends.length === 0 && shared >= close
  };
}

// During a patch that parsed only the changed part: the answer and its last element that stays.
var cvKeptAnswerElements = null;

function cvParseRow(html) {
  var template = document.createElement("template");
  template.innerHTML = html;
  return template.content.firstElementChild;
}

// Patches the streaming row into `html`: the row's HTML, or a row the page keeps (cvStreamingRowFrom).
function cvPatchStreamingMessage(html) {
  var current = document.getElementById("cv-streaming-msg");
  if (!current) return;
  var row = html && html.pieces ? html : cvRowOf([String(html)]);
  var part = cvChangedPart(current, row);
  var incoming = null;
  if (part) {
    // What was parsed must hold exactly the answer elements the scan found, or the whole row is.
    incoming = cvParseRow(part.html);
    var incomingAnswer = incoming && cvLastAnswer(incoming);
    if (!incomingAnswer || incomingAnswer.childElementCount !== part.source.ends.length - part.kept) part = null;
  }
  if (!part) incoming = cvParseRow(cvRowText(row));
  if (!incoming) return;

  var preserved = null;
  if (part) {
    if (part.unchanged && current.__cvAssistantRevealCleanupTimer) preserved = part.answer;
  } else {
    var currentResponse = current.querySelector(".cv-assistant-response");
    var incomingResponse = incoming.querySelector(".cv-assistant-response");
    if (currentResponse && incomingResponse && currentResponse.querySelector(".cv-assistant-reveal-active") &&
        currentResponse.textContent === incomingResponse.textContent) preserved = currentResponse;
  }
  // The morph pairs the answer's elements with the incoming ones: those it goes through stand in the
  // answer itself.
  if (part ? part.kept <= cvSettledGroups(part.answer).count : !preserved) cvDissolveSettledGroups(current);
  else if (part) cvSettleAnswerElements(part.answer, part.kept);
  cvNormalizeStreamingFragments(current, preserved);
  if (!current.__cvFragmentHosts) current.__cvFragmentHosts = [];
  cvFragmentHostSink = current.__cvFragmentHosts;
  cvEnteringAnswerElements = [];
  if (part && part.kept) {
    // The last element kept stands in the answer itself, after its groups.
    var settled = cvSettledGroups(part.answer);
    var lastKept = part.answer.children[settled.groups.length + part.kept - 1 - settled.count];
    cvKeptAnswerElements = { answer: part.answer, last: lastKept };
  }
  try {
    cvMorphNode(current, incoming, false, preserved);
    var entering = cvEnteringAnswerElements;
    cvEnteringAnswerElements = null;
    cvWrapEnteringAnswerElements(entering);
  } finally {
    cvEnteringAnswerElements = null;
    cvKeptAnswerElements = null;
    cvFragmentHostSink = null;
  }
  var source = part ? part.source : cvAnswerSource(row);
  if (source) {
    source.answer = source.answer || cvLastAnswer(current);
    source.patch = cvStreamingRow && cvStreamingRow.row === row ? cvStreamingRow.patch : null;
  }
  current.__cvAnswerSource = source;
  if (source && source.answer) cvShowAnswerAtOnce(current, source.answer);
  // The reveal reads where its words landed. It starts once the patch's script is done, before the
  // page draws: the scroll policy after the patch has laid the page out by then, so the patch costs
  // one layout, not one for the reveal and another for the policy.
  queueMicrotask(function () {
    if (current.isConnected) cvActivateAssistantLineReveal(current, current.__cvFragmentHosts);
  });
  cvPatchedScopes(current).forEach(function (scope) {
    cvBindImageClicks(scope);
    cvBindLongMessageCards(scope);
    cvBindVisualizations(scope);
    cvBindSubagentHover(scope);
    cvBindReasoningPopover(scope);
    cvBindChangesPopover(scope);
    if (typeof window.cvBindThinkingOrbs === "function") window.cvBindThinkingOrbs(scope);
  });
  cvUpdateWorkedTimers();
  cvScheduleSiriBackdropUpdate();
}

// The first words of an answer are readable as they arrive: a row still in its entrance, or held
// while a new chat's first message flies in, shows as it rests once its answer holds text (an
// entrance that ran before the text arrived has held nothing back). Once a row.
function cvShowAnswerAtOnce(row, answer) {
  if (row.__cvShowsAnswer || !answer.firstChild || !/\S/.test(answer.textContent.slice(0, 256))) return;
  row.__cvShowsAnswer = true;
  row.classList.remove("entry-animate", "cv-assistant-response-enter", "cv-present-pending");
  row.style.removeProperty("--cv-assistant-entry-delay");
  row.style.animationDelay = "";
  row.getAnimations().forEach(function (animation) {
    if (animation.effect && animation.effect.target === row) animation.finish();
  });
  var transcript = row.parentElement;
  if (transcript && transcript.classList.contains("cv-seismic-holding")) {
    row.classList.add("cv-seismic-answering");
    row.inert = false;
  }
}

// The row of the last patch the application sent, by the patch's number: a patch of a long answer
// brings only what follows the start it shares with that row. A row built that way knows the patch
// it came from (`base`) and how many leading units the two share, which the application measured.
var cvStreamingRow = null;

// Keeps `html` as patch `patch`'s row and returns it as the patch script hands it on.
function cvKeepStreamingRow(patch, html) {
  cvStreamingRow = { patch: patch, row: cvRowOf([String(html)]), base: null, shared: 0 };
  return cvStreamingRow.row;
}

// The row of patch `patch`: the first `kept` units of patch `base`'s row and `tail`; null when this
// page does not hold that row (the application then sends the whole row).
function cvStreamingRowFrom(base, kept, tail, patch) {
  if (!cvStreamingRow || cvStreamingRow.patch !== base || kept > cvStreamingRow.row.length) return null;
  cvStreamingRow = { patch: patch, row: cvRowWithTail(cvStreamingRow.row, kept, String(tail)), base: base, shared: kept };
  return cvStreamingRow.row;
}

// How many leading units `row` shares with the source of the row shown, when the application
// measured it (`row` is the last patch's, built from the row shown), or -1: comparing two long
// rows in the page costs milliseconds per patch.
function cvMeasuredSharedStart(source, row) {
  var kept = cvStreamingRow;
  if (!kept || kept.row !== row || kept.base === null || source.patch === null) return -1;
  return kept.base === source.patch ? kept.shared : -1;
}

// The application sends the next streaming patch once the page has drawn this one: the report
// leaves after the rendering of the frame that follows the patch.
function cvReportPatchDrawn(patch) {
  window.requestAnimationFrame(function () {
    var afterFrame = new MessageChannel();
    afterFrame.port1.onmessage = function () { cvPost("cvPatchPainted", patch); };
    afterFrame.port2.postMessage(0);
  });
}

function cvPrepareAssistantResponse(root) {
  if (!cvIsElement(root)) return false;
  var responses = Array.prototype.slice.call(root.querySelectorAll(".cv-assistant-response"));
  if (cvIsResponse(root)) responses.unshift(root);
  if (cvPrefersReducedMotion()) {
    var row = root.closest(".row");
    if (row && row.classList.contains("cv-assistant-response-enter")) return responses.length > 0;
    var children = [];
    responses.forEach(function (response) {
      Array.prototype.forEach.call(response.children, function (child) { children.push(child); });
    });
    children.forEach(function (child) { child.classList.add("cv-assistant-response-reduced-enter"); });
    if (children.length) {
      setTimeout(function () {
        children.forEach(function (child) { child.classList.remove("cv-assistant-response-reduced-enter"); });
      }, 220);
    }
    return responses.length > 0;
  }
  var wrapped = false;
  responses.forEach(function (response) { wrapped = cvWrapAssistantText(response) || wrapped; });
  if (wrapped) cvActivateAssistantLineReveal(root);
  return wrapped;
}

function cvSetRowDelay(row, seconds) {
  row.style.animationDelay = seconds === 0 ? "0s" : seconds + "s";
}

function cvApplyEntryAnimationMode() {
  var transcript = document.querySelector(".transcript");
  if (!transcript) return;
  var rows = Array.prototype.slice.call(transcript.querySelectorAll(".row"));
  if (!rows.length) return;
  rows.forEach(function (row) {
    row.classList.remove("entry-animate", "cv-assistant-response-enter");
    row.style.removeProperty("--cv-assistant-entry-delay");
  });
  var mode = transcript.getAttribute("data-entry-animation") || "opening-history";

  if (mode === "deck-presentation") {
    rows.forEach(function (row) {
      row.classList.remove("no-animate", "cv-present-in");
      row.classList.add("cv-present-pending");
      row.style.animationDelay = "";
    });
    // A release that never arrives must not leave the transcript blank.
    setTimeout(function () {
      if (!cvPresentationReleased) cvPlayPresentationEntrance(true);
    }, 900);
    return;
  }
  if (mode !== "latest-only") {
    rows.forEach(function (row) {
      row.classList.remove("no-animate");
      row.classList.add("entry-animate");
      cvSetRowDelay(row, 0);
    });
    return;
  }

  var latest = parseInt(transcript.getAttribute("data-latest-row-count"), 10);
  if (!isFinite(latest) || latest < 0) latest = 0;
  var firstAnimated = Math.max(0, rows.length - latest);
  var animatedCount = Math.max(1, rows.length - firstAnimated);
  var step = animatedCount > 1 ? Math.min(0.055, 0.32 / (animatedCount - 1)) : 0;
  var flying = rows.slice(firstAnimated).some(function (row) { return row.classList.contains("cv-send-pending"); });
  rows.forEach(function (row, index) {
    if (index < firstAnimated) {
      row.classList.remove("entry-animate", "cv-assistant-response-enter");
      row.classList.add("no-animate");
      cvSetRowDelay(row, 0);
      return;
    }
    if (row.classList.contains("user") && row.classList.contains("cv-send-pending")) {
      row.classList.remove("entry-animate", "no-animate");
      cvSetRowDelay(row, 0);
      return;
    }
    row.classList.remove("no-animate");
    row.classList.add("entry-animate");
    var delay = flying ? 0.26 : Number(((rows.length - 1 - index) * step).toFixed(4));
    cvSetRowDelay(row, delay);
    if (row.classList.contains("assistant") && row.querySelector(".cv-assistant-response")) {
      if (row.classList.contains("kind-agentRun")) {
        // The run's timeline and change controls are already on screen: only its answer enters.
        row.classList.remove("entry-animate");
        row.style.setProperty("--cv-assistant-entry-delay", "0s");
      } else {
        row.style.setProperty("--cv-assistant-entry-delay", delay + "s");
        row.classList.add("cv-assistant-response-enter");
      }
      cvPrepareAssistantResponse(row);
    }
  });
}

// The spring that carries a just-sent message from the composer to its place.
var cvSendSpring = (function () {
  var damping = 0.84;
  var angular = 2 * Math.PI / 0.46;
  return { damping: damping, angular: angular, damped: angular * Math.sqrt(1 - damping * damping) };
})();

function cvClearSendFlight(row) {
  row.style.transform = "";
  row.style.opacity = "";
  row.style.filter = "";
  row.style.removeProperty("--cv-send-shimmer-opacity");
  row.style.removeProperty("--cv-send-shimmer-position");
  row.removeAttribute("data-cv-send-started-at");
  row.classList.remove("cv-send-flight");
  row.__cvSendFlightFrame = 0;
}

function cvStartSendFlight(row) {
  var inset = Number(composerInset) || 0;
  var rect = row.getBoundingClientRect();
  var startY = Math.max(36, cvViewportHeight() - inset + 34 - rect.top);
  var startX = Math.min(14, Math.max(6, rect.width * 0.035));
  var stamp = Number(row.getAttribute("data-cv-send-started-at"));
  var startedAt = isFinite(stamp) && stamp > 0 ? stamp : Date.now();
  var spring = cvSendSpring;
  var blurs = !cvUsesPlainEffects();
  row.classList.add("cv-send-flight");

  var frame = function () {
    var t = Math.max(0, (Date.now() - startedAt) / 1000);
    var envelope = Math.exp(-spring.damping * spring.angular * t);
    if (!(t < 0.72 && envelope > 0.0025)) {
      cvClearSendFlight(row);
      return;
    }
    var remaining = envelope * (Math.cos(spring.damped * t) +
      (spring.damping * spring.angular / spring.damped) * Math.sin(spring.damped * t));
    var reveal = 1 - Math.pow(1 - Math.min(1, t / 0.18), 3);
    var blur = 6 * Math.pow(1 - Math.min(1, t / 0.24), 1.6);
    var progress = Math.min(1, Math.max(0, (t - 0.05) / 0.38));
    row.style.transform = "translate(" + (startX * remaining) + "px, " + (startY * remaining) + "px) scale(" +
      (1 - 0.075 * remaining) + ", " + (1 - 0.105 * remaining) + ")";
    row.style.opacity = String(0.28 + 0.72 * reveal);
    row.style.filter = blurs && blur > 0.05 ? "blur(" + blur + "px)" : "";
    row.style.setProperty("--cv-send-shimmer-opacity", String(Math.sin(Math.PI * progress) * 0.16));
    row.style.setProperty("--cv-send-shimmer-position", (135 - 215 * progress) + "%");
    row.__cvSendFlightFrame = window.requestAnimationFrame(frame);
  };
  // The first frame before the page paints: the settled bubble is never seen before it is pulled
  // back to the composer.
  row.__cvSendFlightFrame = -1;
  frame();
}

function cvRunPendingSendFlights() {
  var rows = document.querySelectorAll(".row.cv-send-pending");
  for (var i = 0; i < rows.length; i++) {
    var row = rows[i];
    if (row.__cvSendFlightStarted) continue;
    row.__cvSendFlightStarted = true;
    row.classList.remove("cv-send-pending");
    if (cvPrefersReducedMotion() || row.classList.contains("cv-seismic-first")) {
      row.style.opacity = "1";
      row.removeAttribute("data-cv-send-started-at");
      continue;
    }
    cvStartSendFlight(row);
  }
}

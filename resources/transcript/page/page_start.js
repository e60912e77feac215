// The page's start: the page-wide listeners bound once, then the transcript started.

// The start of the transcript the page shows: widgets bound, the entrance prepared, the seismic
// state the application wrote into the root element applied, and last the reading position; two
// frames later the just-sent message takes off. A new page runs it once; a render fed into the page
// (cvRenderTranscript) runs it again over the rows it brings.
function cvStartTranscript() {
  var root = document.documentElement;
  cvBindWidgets(document);
  if (typeof window.cvBindThinkingOrbs === "function") window.cvBindThinkingOrbs(document);
  cvSetSeismicPresentation(root.getAttribute("data-cv-seismic-message-id") || "",
    root.getAttribute("data-cv-seismic-holding") === "true", root.getAttribute("data-cv-seismic-veiled") === "true");
  cvApplyEntryAnimationMode();
  cvUpdateWorkedTimers();
  cvScheduleSiriBackdropUpdate();
  cvStartScrollModel(cvRunPendingSendFlights);
}

// Reports the render `token` drawn, two frames on.
function cvReportRenderReady(token) {
  window.requestAnimationFrame(function () {
    window.requestAnimationFrame(function () { cvPost("cvRenderReady", token); });
  });
}

// A render of the same page fed into the page already loaded, instead of loading the page anew:
// `transcript` is the transcript element's HTML, `load` the values a new page would read from its
// document (the root's seismic and motion attributes, the reading position to restore, whether to
// scroll to the bottom, the render's token). The page starts over as a new page of that document
// would: nothing of the rows it showed, of their streaming or of their reading position is kept.
function cvRenderTranscript(transcript, load) {
  var current = document.querySelector(".transcript");
  var template = document.createElement("template");
  template.innerHTML = transcript;
  var incoming = template.content.firstElementChild;
  if (!current || !incoming) return false;
  var root = document.documentElement;
  root.setAttribute("data-cv-seismic-message-id", load.seismicMessageID || "");
  root.setAttribute("data-cv-seismic-holding", load.holdsSeismicReplies ? "true" : "false");
  root.setAttribute("data-cv-seismic-veiled", load.veilsSeismicMessage ? "true" : "false");
  cvSetPlainEffects(load.plainEffects === true);
  cvSetReducedMotion(load.reduceMotion === true);

  var lightbox = document.getElementById("lightbox");
  if (lightbox && lightbox.classList.contains("open")) cvCloseLightbox();
  cvClearSubagentHover();
  if (cvStreamingResizeObserver) cvStreamingResizeObserver.disconnect();
  cvStreamingResizeObserver = null;
  cvStreamingRow = null;
  cvScrollMode = "bottom-follow";
  cvLastTrackedScrollTop = 0;
  cvTurnAnchor = null;
  cvProtectedReadingScrollTop = null;
  cvLastObservedStreamingHeight = 0;
  cvDidStagePendingTurn = false;
  cvDidRestoreScrollState = false;
  cvPresentationReleased = false;
  cvLastReportedBackdropHeight = -1;
  cvRestoredScrollState = load.restoredScrollState || null;
  cvShouldAutoScrollOnLoad = load.autoScrollOnLoad === true;

  Array.prototype.slice.call(current.attributes).forEach(function (attribute) {
    if (!incoming.hasAttribute(attribute.name)) current.removeAttribute(attribute.name);
  });
  Array.prototype.forEach.call(incoming.attributes, function (attribute) {
    current.setAttribute(attribute.name, attribute.value);
  });
  current.replaceChildren.apply(current, Array.prototype.slice.call(incoming.childNodes));
  // A new page starts at its top; the reading position follows from the scroll model.
  cvScrollAtOnce(0);
  cvStartTranscript();
  cvReportRenderReady(load.token);
  return true;
}

(function () {
  cvBindPageInteractions();
  cvBindVisualizationMessages();
  cvBindSettledGroupsResize();
  cvStartTranscript();
})();

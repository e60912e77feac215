// The page's start: widgets bound, the entrance prepared, the seismic state the application wrote
// into the root element applied, and last the reading position; two frames later the just-sent
// message takes off.
(function () {
  var root = document.documentElement;
  cvBindPageInteractions();
  cvBindVisualizationMessages();
  cvBindSettledGroupsResize();
  cvBindWidgets(document);
  if (typeof window.cvBindThinkingOrbs === "function") window.cvBindThinkingOrbs(document);
  cvSetSeismicPresentation(root.getAttribute("data-cv-seismic-message-id") || "",
    root.getAttribute("data-cv-seismic-holding") === "true", root.getAttribute("data-cv-seismic-veiled") === "true");
  cvApplyEntryAnimationMode();
  cvUpdateWorkedTimers();
  cvScheduleSiriBackdropUpdate();
  cvStartScrollModel(cvRunPendingSendFlights);
})();

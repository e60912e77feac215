// The page's messages to the application. Each name is a handler with postMessage(body), as the
// page scripts expect; bodies travel over the web channel to the one bridge object, in order, once
// the channel has connected. Without a channel the messages are dropped.
//
// A link the user clicks is handed to the application, which opens a web or mail address outside
// and shows a file in the file manager: the page itself never navigates.
(function () {
  var names = ["cvLightbox", "cvScrollState", "cvSiriBackdrop", "cvRenderReady", "cvPatchPainted", "cvSubagentHover",
    "cvSubagentOpen", "cvReasoningPopover", "cvChangesPopover", "cvLongMessage", "cvOpenLink"];
  var bridge = null;
  var queued = [];
  function deliver(name, body) {
    try {
      bridge[name](body === undefined ? null : body);
    } catch (e) {}
  }
  var handlers = {};
  names.forEach(function (name) {
    handlers[name] = Object.freeze({
      postMessage: function (body) {
        if (bridge) deliver(name, body);
        else if (queued !== null) queued.push([name, body]);
      }
    });
  });
  Object.defineProperty(window, "webkit", {
    value: Object.freeze({ messageHandlers: Object.freeze(handlers) }),
    writable: false,
    configurable: false
  });
  document.addEventListener("click", function (event) {
    var link = event.target && event.target.closest ? event.target.closest("a[href]") : null;
    if (!event.isTrusted || !link) return;
    // A link to a place in this page scrolls there.
    if (link.origin === location.origin && link.pathname === location.pathname && link.hash) return;
    event.preventDefault();
    if (/^(https?|mailto|file):$/.test(link.protocol)) handlers.cvOpenLink.postMessage({ href: link.href });
  }, true);
  if (typeof qt === "undefined" || !qt.webChannelTransport || typeof QWebChannel === "undefined") {
    queued = null;
    return;
  }
  var webChannel = new QWebChannel(qt.webChannelTransport, function (channel) {
    bridge = channel.objects.cvBridge || null;
    var pending = queued || [];
    queued = null;
    if (bridge) pending.forEach(function (entry) { deliver(entry[0], entry[1]); });
  });
  // The host answers every call; an answer to a call of the document this one replaced finds no
  // callback here and is dropped.
  var handleResponse = webChannel.handleResponse;
  webChannel.handleResponse = function (message) {
    if (typeof webChannel.execCallbacks[message.id] === "function") handleResponse(message);
  };
})();

// Posts an event to the test page server: record("clicked", {...}). Synchronous, so events
// reach the server in the order the page made them (separate fetches may overtake each other).
function record(name, data) {
  try {
    const x = new XMLHttpRequest();
    x.open('POST', '/__event/' + encodeURIComponent(name), false);
    x.setRequestHeader('Content-Type', 'application/json');
    x.send(JSON.stringify(data === undefined ? null : data));
  } catch (e) {
    // the page goes on; the test sees the event missing
  }
}

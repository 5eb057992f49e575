// Posts an event to the test page server: record("clicked", {...}).
function record(name, data) {
  return fetch('/__event/' + encodeURIComponent(name), {
    method: 'POST',
    headers: {'Content-Type': 'application/json'},
    body: JSON.stringify(data === undefined ? null : data),
    keepalive: true,
  });
}

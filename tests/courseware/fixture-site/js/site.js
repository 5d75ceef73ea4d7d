// Marks the page as fully scripted, so a test can tell the script ran.
document.getElementById('title').dataset.ready = 'yes';
window.fixtureReady = true;

#pragma once

namespace engine {
class Engine;
}

namespace orv {

// The services of the browser build: store links open in a new tab (a store
// link as the store's web page), analytics go to the page's console as JSON
// lines, and every settings save is copied to the page's IndexedDB (the page
// loads it back before the game starts). Built only for the browser.
void installBrowserServices(engine::Engine& engine);

}  // namespace orv
